// One object per window: the class is registered once, `this` travels in the creation
// parameters and is kept in GWLP_USERDATA, and every later message goes to the derived class's
// HandleMessage. No exception crosses the window procedure: it goes to the application's error
// box, and the program goes on.
#pragma once

#include <windows.h>

#include <exception>

#include "ui/prompts.h"

namespace vantorel {

template <class Derived>
class BaseWindow {
public:
    BaseWindow() = default;
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;
    virtual ~BaseWindow()
    {
        if (!hwnd_) return;
        // The derived object is gone by now: its window's last messages go to the default procedure.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }

    [[nodiscard]] HWND Handle() const noexcept { return hwnd_; }

protected:
    static void RegisterOnce(const wchar_t* className, HBRUSH background, HICON icon = nullptr)
    {
        WNDCLASSEXW existing{sizeof(existing)};
        HINSTANCE instance = GetModuleHandleW(nullptr);
        if (GetClassInfoExW(instance, className, &existing)) return;
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = &BaseWindow::WindowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = background;
        wc.lpszClassName = className;
        wc.hIcon = icon;
        wc.hIconSm = icon;
        RegisterClassExW(&wc);
    }

    // menu: a child window's id.
    HWND CreateOf(const wchar_t* className, DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int w,
                  int h, HWND parent, HMENU menu = nullptr)
    {
        return CreateWindowExW(exStyle, className, title, style, x, y, w, h, parent, menu,
                               GetModuleHandleW(nullptr), this);
    }

    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }

    HWND hwnd_ = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        Derived* self = nullptr;
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            self = static_cast<Derived*>(static_cast<BaseWindow*>(cs->lpCreateParams));
            self->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<Derived*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        }
        if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
        if (msg == WM_NCDESTROY) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
            return DefWindowProcW(hwnd, msg, wp, lp);
        }
        try {
            return self->HandleMessage(msg, wp, lp);
        } catch (const std::exception& e) {
            ReportHandlerError(hwnd, e.what());
        } catch (...) {
            ReportHandlerError(hwnd, "Unexpected error");
        }
        return 0;
    }
};

}  // namespace vantorel
