// The record of one clean-up run: one time-stamped line per step, kept in memory while the
// run goes on and written as one file into the removal folder at its end.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vantorel {

// The local clock; tests put a fixed or scripted one in its place.
using Clock = std::function<platform::LocalTime()>;

class CleanupLog {
public:
    explicit CleanupLog(Clock clock = &platform::Now);

    // Appends the regional time stamp of this moment, " - " and text.
    void AddLog(std::string_view text);
    void Clear() noexcept { lines_.clear(); }
    [[nodiscard]] const std::vector<std::string>& Lines() const noexcept { return lines_; }
    [[nodiscard]] const Clock& GetClock() const noexcept { return clock_; }

    // Writes every line followed by CR LF in the ANSI code page, without a byte-order mark,
    // replacing an existing file. Throws when the file cannot be written.
    void Save(const std::filesystem::path& file) const;

private:
    Clock clock_;
    std::vector<std::string> lines_;
};

// dir, a separator unless dir already ends in one, and name. An empty dir gives a separator
// followed by name: a path from the root of the current drive.
std::filesystem::path AppendName(const std::filesystem::path& dir, std::string_view name);

// removalDir + "Vantorel_yyyymmdd_hhnnss.log".
std::filesystem::path LogFileName(const std::filesystem::path& removalDir, const platform::LocalTime& time);

}  // namespace vantorel
