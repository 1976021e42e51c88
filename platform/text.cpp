/*
 * Text helpers for the platform layer. DecodeUtf8 replaces each malformed or cut-short sequence
 * with U+FFFD, and AppendUtf8 does the same for surrogates and values above U+10FFFF. SanitizeUtf8
 * runs the two in turn, so any bytes come back as valid UTF-8. UTF-16 is converted through the
 * same encoder. The smaller helpers word read failures and size limits, test and format times, and
 * compute weekdays.
 */
#include "platform/text.h"

#include <cstdio>

namespace vantorel::platform {
namespace detail {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

std::u32string DecodeUtf8(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t cp = 0;
        // Only the first continuation byte gets a narrowed range: E0 and F0 reject overlong forms,
        // ED rejects surrogates, and F4 rejects anything above U+10FFFF. After one byte the range
        // widens back to 80–BF.
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the next byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0Fu;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07u;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // n counts the lead byte too. A bad continuation byte is not consumed, so it is decoded
        // again as a lead. For example, E2 82 41 gives U+FFFD and then 'A'.
        size_t n = 1;
        for (; n < length && i + n < utf8.size(); ++n) {
            const auto b = static_cast<unsigned char>(utf8[i + n]);
            if (b < low || b > high) break;
            cp = (cp << 6) | (b & 0x3Fu);
            low = 0x80;
            high = 0xBF;
        }
        out.push_back(n == length ? cp : kReplacement);
        i += n;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Values that UTF-8 cannot carry are written as U+FFFD rather than as invalid bytes.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string SanitizeUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char32_t cp : DecodeUtf8(utf8)) AppendUtf8(out, cp);
    return out;
}

bool EndsWithIgnoringAsciiCase(std::string_view name, std::string_view ending)
{
    if (name.size() < ending.size()) return false;
    // Lowers ASCII letters only, so the bytes of multibyte sequences must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const std::string_view tail = name.substr(name.size() - ending.size());
    for (size_t i = 0; i < ending.size(); ++i) {
        if (lower(tail[i]) != lower(ending[i])) return false;
    }
    return true;
}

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
    // Whole mebibytes are shown in MiB, e.g. 2097152 gives "Larger than 2 MiB". Zero falls through
    // to "Larger than 0 bytes".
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
    // The result runs 0–6 with 0 for Sunday. An out-of-range month also returns 0.
    if (month < 1 || month > 12) return 0;
    // January and February count as months of the previous year, so a leap day falls at the end of
    // the counted year.
    if (month < 3) year -= 1;
    const int dow = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    // A negative year leaves a negative remainder, which is brought back into 0–6.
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
            // A high surrogate joins the following low one: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = U+1F600.
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            ++i;
        }
        detail::AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

std::string CompactStamp(const LocalTime& t)
{
    char buffer[64];
    // The layout is yyyymmdd_hhmmss, with no separators within the date or the time.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buffer;
}

}  // namespace vantorel::platform
