#include "cli/progress.h"

#include "cleanup/log.h"
#include "cleanup/present.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vantorel::cli {

bool ErrorIsTerminal()
{
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

namespace {

// Code points, not bytes: what the line takes on the screen, near enough for one line.
std::size_t Width(std::string_view utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The text cut to `width` code points, its end replaced by "..." when cut.
std::string Fit(std::string_view utf8, std::size_t width)
{
    if (Width(utf8) <= width) return std::string(utf8);
    std::size_t keep = width - 3, n = 0, at = 0;
    for (; at < utf8.size(); ++at) {
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && n++ == keep) break;
    }
    return std::string(utf8.substr(0, at)) + "...";
}

}  // namespace

ProgressLine::ProgressLine(bool enabled, Writer write) : enabled_(enabled && write), write_(std::move(write)) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(std::string_view text)
{
    if (!enabled_) return;
    // A name may hold control characters; on a terminal they would move the cursor or worse. They
    // read as in the log and the text output, so one name looks the same everywhere.
    const std::string fitted = Fit(EscapeControls(text), kWidth);
    const std::size_t width = Width(fitted);
    // Blanks over the rest of the longer text before, then back to the line's end of text.
    std::string out = "\r";
    out += fitted;
    if (width < shown_) {
        out.append(shown_ - width, ' ');
        out += '\r';
        out += fitted;
    }
    shown_ = width;
    write_(out);
}

void ProgressLine::Clear()
{
    if (!enabled_ || shown_ == 0) return;
    std::string out = "\r";
    out.append(shown_, ' ');
    out += '\r';
    write_(out);
    shown_ = 0;
}

void CleanProgress::PassStarted(Format format, int pass, std::size_t items)
{
    pass_ = FormatDisplayName(format) + ", pass " + std::to_string(pass);
    items_ = items;
}

void CleanProgress::ItemStarted(const PlannedItem& item, std::size_t index)
{
    line_.Show(pass_ + ": " + std::to_string(index + 1) + " of " + std::to_string(items_) + "  " + item.fileKey);
}

void RestoreProgress::ItemStarted(const RestoredItem& item, std::size_t index, std::size_t count)
{
    line_.Show("Restoring " + std::to_string(index + 1) + " of " + std::to_string(count) + "  " + item.name);
}

}  // namespace vantorel::cli
