// The main window's safety net around a clean-up, in its system menu (the window icon's menu,
// also opened with Alt+Space) below a separator: a preview of what a clean-up would do now, and
// putting the items of a removal folder back.
#pragma once

#include <windows.h>

namespace vantorel {

enum class CleanupTool { None, Preview, Restore };

// Adds "Preview clean-up..." and "Restore removed plug-ins..." to the window's system menu.
void AddCleanupToolsToSystemMenu(HWND window);
// The tool that a WM_SYSCOMMAND's wParam chooses, if any.
[[nodiscard]] CleanupTool CleanupToolOf(WPARAM command) noexcept;

}  // namespace vantorel
