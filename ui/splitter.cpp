/*
 * Draws a bar that takes the mouse on a button press and, while it holds the capture, reports each
 * pointer move to the owner's DragHandler in the parent's client coordinates. The bar only reports
 * where the pointer is; moving it and the panes is left to the handler.
 */
#include "ui/splitter.h"

#include "ui/theme.h"

namespace vantorel {

namespace {
constexpr wchar_t kClassName[] = L"TVantorelSplitter";
}  // namespace

bool TSplitter::Create(HWND parent, int id, DragHandler onDrag)
{
    onDrag_ = std::move(onDrag);
    RegisterOnce(kClassName, nullptr);
    return CreateOf(kClassName, 0, WS_CHILD | WS_VISIBLE, L"", 0, 0, 10, 10, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))) != nullptr;
}

LRESULT TSplitter::HandleMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // Shows the east-west sizing cursor over the whole bar.
    case WM_SETCURSOR: SetCursor(LoadCursorW(nullptr, IDC_SIZEWE)); return TRUE;
    case WM_LBUTTONDOWN: SetCapture(hwnd_); return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd_ && onDrag_) {
            // The casts keep the sign, so a pointer dragged left of the bar gives negative x
            // instead of a large value.
            POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            // Maps the point to the parent's coordinates, which is what the handler expects.
            MapWindowPoints(hwnd_, GetParent(hwnd_), &pt, 1);
            onDrag_(pt.x);
        }
        return 0;
    // Ends the drag; later moves are not reported because the capture is gone.
    case WM_LBUTTONUP: ReleaseCapture(); return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd_, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, theme::Brush(theme::kWindow));
        return 1;
    }
    default: return Default(msg, wp, lp);
    }
}

}  // namespace vantorel
