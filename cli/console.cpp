/*
 * Writes UTF-8 text to standard output or error and reads one line from standard input. On Windows
 * a console handle gets the text widened and written with WriteConsoleW, while a pipe or file gets
 * the bytes unchanged through WriteFile. Elsewhere the bytes go through fwrite and are flushed at
 * once.
 */
#include "cli/console.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>

#include "platform/platform.h"
#else
#include <unistd.h>
#endif

namespace vantorel::cli {

namespace {

#ifdef _WIN32
void Write(DWORD which, std::string_view utf8)
{
    HANDLE h = GetStdHandle(which);
    // A missing handle or empty text returns without writing anything.
    if (h == nullptr || h == INVALID_HANDLE_VALUE || utf8.empty())
        return;
    DWORD mode = 0, written = 0;
    // GetConsoleMode succeeds only for a console, so this choice tells a console apart from a
    // redirected handle.
    if (GetConsoleMode(h, &mode)) {
        const std::wstring wide = platform::Widen(utf8);
        WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!utf8.empty()) {
        // At most 1u << 20 (1,048,576) bytes per call, so the count always fits a DWORD; the loop
        // drops what was written and stops on failure or a zero count, so it cannot spin forever.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(utf8.size(), 1u << 20));
        if (!WriteFile(h, utf8.data(), chunk, &written, nullptr) || written == 0)
            return;
        utf8.remove_prefix(written);
    }
}
#else
void Write(std::FILE* stream, std::string_view utf8)
{
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}
#endif

}  // namespace

#ifdef _WIN32
void WriteOut(std::string_view utf8) { Write(STD_OUTPUT_HANDLE, utf8); }
void WriteErr(std::string_view utf8) { Write(STD_ERROR_HANDLE, utf8); }

bool InputIsTerminal()
{
    // GetFileType would also call the NUL device a character device; only a console has a mode.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
}
#else
void WriteOut(std::string_view utf8) { Write(stdout, utf8); }
void WriteErr(std::string_view utf8) { Write(stderr, utf8); }

bool InputIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}
#endif

std::optional<std::string> ReadInputLine()
{
    std::string line;
    // End of input gives nothing, while an empty line gives an empty string.
    if (!std::getline(std::cin, line))
        return std::nullopt;
    // getline drops only the '\n', so a line ending "\r\n" would otherwise keep its '\r'.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace vantorel::cli
