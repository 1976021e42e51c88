// The calendar arithmetic behind the time stamps, shared by win32.cpp and posix.cpp. Not part of
// the platform interface.
#pragma once

#include "platform/platform.h"

namespace vantorel::platform::detail {

// Exact midnight: the regional stamp then shows the date alone.
bool IsMidnight(const LocalTime& t);
// 0 = Sunday, for date formats that name the weekday.
int DayOfWeek(int year, int month, int day);

}  // namespace vantorel::platform::detail
