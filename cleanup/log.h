// The record of one clean-up run: one time-stamped line per step, kept in memory while the
// run goes on (as the file's text, not line by line: a run may log a hundred thousand lines)
// and written as one file into the removal folder at its end.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vantorel {

// A text as one line of a log or of the console: every control character is shown as an
// escape, so a file name with a line break in it cannot make a line of its own. CR, LF and
// tab become \r, \n and \t; the other C0 controls and DEL become \x and two upper-case hex
// digits (\x00, \x1B, \x7F); the C1 controls U+0080 to U+009F become \u and four hex digits
// (\u0085). Every other character, a backslash and all non-ASCII text included, stays as it is,
// and so does a byte that is not valid UTF-8.
std::string EscapeControls(std::string_view text);

// The local clock; tests put a fixed or scripted one in its place.
using Clock = std::function<platform::LocalTime()>;

class CleanupLog {
public:
    explicit CleanupLog(Clock clock = &platform::Now);

    // Appends the regional time stamp of this moment, " - " and text with its control
    // characters escaped (EscapeControls).
    void AddLog(std::string_view text);
    void Clear() noexcept
    {
        text_.clear();
        count_ = 0;
    }
    [[nodiscard]] std::vector<std::string> Lines() const;
    [[nodiscard]] std::size_t LineCount() const noexcept { return count_; }
    [[nodiscard]] const Clock& GetClock() const noexcept { return clock_; }

    // Writes every line followed by CR LF in the ANSI code page, without a byte-order mark,
    // replacing an existing file. Throws when the file cannot be written.
    void Save(const std::filesystem::path& file) const;

private:
    Clock clock_;
    std::string text_;  // every line followed by CR LF, in UTF-8
    std::size_t count_ = 0;
    // A run logs thousands of lines a second; the stamp is formatted once per second.
    platform::LocalTime stampedAt_{-1};
    std::string stamp_;
};

// dir, a separator unless dir already ends in one, and name. An empty dir gives a separator
// followed by name: a path from the root of the current drive.
std::filesystem::path AppendName(const std::filesystem::path& dir, std::string_view name);

// removalDir + "Vantorel_yyyymmdd_hhnnss.log".
std::filesystem::path LogFileName(const std::filesystem::path& removalDir, const platform::LocalTime& time);

}  // namespace vantorel
