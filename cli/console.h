// The terminal side of vantorel-cli: UTF-8 text out, a yes-or-no answer in. On Windows a
// console gets wide text (so every character shows, whatever the console's code page), while
// a pipe or file gets the UTF-8 bytes unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel::cli {

void WriteOut(std::string_view utf8);
void WriteErr(std::string_view utf8);

// True when standard input is an interactive terminal (a console on Windows).
bool InputIsTerminal();
// One line from standard input, without its line end; nothing at end of input.
std::optional<std::string> ReadInputLine();

}  // namespace vantorel::cli
