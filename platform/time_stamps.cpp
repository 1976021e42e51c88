#include "platform/time_stamps.h"

#include "text/text.h"

#include <cstdio>

namespace vantorel::platform {
namespace detail {

void FailRead(const fs::path& file, int code, const std::string& reason)
{
    throw SystemError("Cannot read \"" + PathToUtf8(file) + "\": " + reason, code, reason);
}

void FailRead(const fs::path& file, int code)
{
    FailRead(file, code, SystemErrorText(code));
}

std::string TooLargeReason(std::uint64_t maxBytes)
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    if (maxBytes % kMiB == 0 && maxBytes != 0) return "Larger than " + std::to_string(maxBytes / kMiB) + " MiB";
    return "Larger than " + std::to_string(maxBytes) + (maxBytes == 1 ? " byte" : " bytes");
}

bool IsMidnight(const LocalTime& t)
{
    return t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0;
}

int DayOfWeek(int year, int month, int day)
{
    // Sakamoto's method.
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    if (month < 3) year -= 1;
    const int dow = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    return dow < 0 ? dow + 7 : dow;
}

}  // namespace detail

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        char32_t cp = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            ++i;
        }
        text::AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

std::string CompactStamp(const LocalTime& t)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buffer;
}

}  // namespace vantorel::platform
