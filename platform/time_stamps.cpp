/*
 * Calendar helpers shared by the platform layers: an exact-midnight test, a weekday number with
 * Sunday as 0, and a fixed-width, sortable date-time stamp built with snprintf.
 */
#include "platform/time_stamps.h"

#include <cstdio>

namespace vantorel::platform {
namespace detail {

bool IsMidnight(const LocalTime& t)
{
    return t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0;
}

int DayOfWeek(int year, int month, int day)
{
    // Sakamoto's method.
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    // January and February count as months of the year before, so a leap day falls at the end of
    // the counted year.
    if (month < 3) year -= 1;
    const int dow = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    return dow < 0 ? dow + 7 : dow;
}

}  // namespace detail

std::string CompactStamp(const LocalTime& t)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buffer;
}

}  // namespace vantorel::platform
