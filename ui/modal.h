// The program's one modal loop, for the small windows and the preview.
#pragma once

#include <windows.h>

#include <functional>

namespace vantorel {

// Shows window over owner, which takes no input meanwhile, and runs the thread's messages as a
// dialog does (Tab moves, Enter arrives as IDOK, Esc as IDCANCEL) until closing turns true; then
// gives the owner its input back, hides the window and activates the owner. shown runs once the
// window is on screen, places it where it needs to and returns the control that takes the focus
// (nullptr: the first one in Tab order). A WM_QUIT met meanwhile is posted again, so that the
// outer loop ends the program too.
void RunModal(HWND window, HWND owner, const bool& closing, const std::function<HWND()>& shown);

}  // namespace vantorel
