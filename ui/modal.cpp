/*
 * Runs a nested message loop for a window shown over a disabled owner. closing is read by
 * reference on every pass, so the window's own handlers end the loop by setting it.
 */
#include "ui/modal.h"

namespace vantorel {

void RunModal(HWND window, HWND owner, const bool& closing, const std::function<HWND()>& shown)
{
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    HWND focus = shown ? shown() : nullptr;
    SetForegroundWindow(window);
    if (!focus) focus = GetNextDlgTabItem(window, nullptr, FALSE);
    if (focus) SetFocus(focus);
    MSG msg;
    while (!closing) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT, whose wParam carries the exit code posted again.
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0) break;
        if (!IsDialogMessageW(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The owner first, so that activation returns to it when the window hides.
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(window, SW_HIDE);
    if (owner) SetActiveWindow(owner);
}

}  // namespace vantorel
