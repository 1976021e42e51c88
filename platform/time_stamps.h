// Portable pieces shared by win32.cpp and posix.cpp. Not part of the platform interface.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel::platform::detail {

// ReadWholeFile's failures, worded alike on every system: "Cannot read "<path>": <reason>",
// with the reason also on its own.
[[noreturn]] void FailRead(const fs::path& file, int code, const std::string& reason);
[[noreturn]] void FailRead(const fs::path& file, int code);  // the system's text for code
inline constexpr const char* kNotRegularFile = "Not a regular file";
std::string TooLargeReason(std::uint64_t maxBytes);  // "Larger than 64 MiB"

// Exact midnight: the regional stamp then shows the date alone.
bool IsMidnight(const LocalTime& t);
// 0 = Sunday, for date formats that name the weekday.
int DayOfWeek(int year, int month, int day);

}  // namespace vantorel::platform::detail
