#pragma once

#include <windows.h>

#include <string>

namespace vantorel {

inline constexpr int kInputBoxEditId = 1001;
inline constexpr int kInputBoxPromptId = 1002;

// A small modal window with a prompt, a one-line text box holding preset, and OK and Cancel.
// Returns the box's text after OK (or Enter) and preset after Cancel (or Esc).
std::string RunInputBox(HWND owner, const std::string& caption, const std::string& prompt, const std::string& preset);

}  // namespace vantorel
