// The platform layer on Linux (the native build, its tests and the command-line front end):
// the user's locale and its emulation of the Windows text functions, and the clock. Shell and
// user folders are in posix_shell.cpp, the file system's primitives in posix_files.cpp.
#include "platform/platform.h"
#include "platform/time_stamps.h"
#include "text/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

namespace vantorel::platform {

namespace {

// The user's locale, read once from the environment. It is kept in its own locale object
// rather than installed with setlocale, so that number formatting elsewhere in the process
// stays in the "C" locale.
struct UserLocale {
    locale_t all = nullptr;
    // Texts are Unicode whatever the locale's byte encoding; under "C" or "POSIX" case mapping
    // comes from C.UTF-8 so that Ä and Σ still have lower-case forms.
    locale_t casing = nullptr;
    std::string codeset;
    bool utf8 = false;
};

bool IsUtf8Name(std::string_view name)
{
    std::string folded;
    for (char c : name) {
        if (c != '-' && c != '_') folded.push_back(text::FoldAscii(c));
    }
    return folded == "utf8";
}

const UserLocale& User()
{
    static const UserLocale user = [] {
        UserLocale u;
        u.all = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
        // An environment naming a locale that is not installed leaves the C locale, as setlocale would.
        if (u.all == nullptr) u.all = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        u.codeset = u.all != nullptr ? nl_langinfo_l(CODESET, u.all) : "ANSI_X3.4-1968";
        u.utf8 = IsUtf8Name(u.codeset);
        u.casing = u.all;
        if (!u.utf8) {
            if (locale_t c = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) u.casing = c;
        }
        return u;
    }();
    return user;
}

// Runs iconv over the whole input; at a sequence it cannot convert it appends replacement and
// skips skipLength(position) bytes.
template <class SkipLength>
std::string Iconv(const char* to, const char* from, std::string_view input, std::string_view replacement,
                  SkipLength skipLength)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text::ValidUtf8(input);
    std::string out;
    char buffer[1024];
    auto* in = const_cast<char*>(input.data());  // iconv's signature; it does not write there
    size_t inLeft = input.size();
    bool flushed = false;
    while (!flushed) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = 0;
        if (inLeft > 0) {
            result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        } else {
            result = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // the shift back to the initial state
            flushed = result != static_cast<size_t>(-1);
        }
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (error != 0 && error != E2BIG) {
            if (inLeft == 0) break;
            out.append(replacement);
            const size_t skip = std::min(inLeft, skipLength(in, inLeft));
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}


}  // namespace

std::string SystemErrorText(int code)
{
    std::string text = AnsiToUtf8(::strerror_l(code, User().all));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// --- Texts --------------------------------------------------------------------------------

std::wstring Widen(std::string_view utf8)
{
    const std::u32string cps = text::DecodeUtf8(utf8);
    return std::wstring(cps.begin(), cps.end());
}

std::string Narrow(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) text::AppendUtf8(out, static_cast<char32_t>(c));  // invalid values become U+FFFD
    return out;
}

std::string AnsiToUtf8(std::string_view ansi)
{
    const UserLocale& user = User();
    if (user.utf8) return text::ValidUtf8(ansi);
    return Iconv("UTF-8", user.codeset.c_str(), ansi, "\xEF\xBF\xBD", [](const char*, size_t) { return size_t{1}; });
}

std::string Utf8ToAnsi(std::string_view utf8)
{
    const UserLocale& user = User();
    const std::string valid = text::ValidUtf8(utf8);
    if (user.utf8) return valid;
    // A character the character set lacks becomes "?", as the C library's own conversions do.
    return Iconv(user.codeset.c_str(), "UTF-8", valid, "?", [](const char* p, size_t) {
        const auto lead = static_cast<unsigned char>(*p);
        return size_t{lead < 0x80 ? 1u : lead < 0xE0 ? 2u : lead < 0xF0 ? 3u : 4u};
    });
}

std::string PathToUtf8(const fs::path& p)
{
    return text::ValidUtf8(p.native());
}

fs::path PathFromUtf8(std::string_view utf8)
{
    return fs::path(std::string(utf8));
}

// --- Locale -------------------------------------------------------------------------------

namespace {

// What a code point weighs in the first comparison: punctuation and blanks before digits,
// digits before letters, and a Latin-1 letter with a diacritic as its base letter.
char32_t PrimaryWeight(char32_t lower)
{
    // U+00C0..U+00FF after lower-casing; '*' keeps the code point.
    static constexpr std::string_view latin1 = "aaaaaa*ceeeeiiiidnooooo*ouuuuy**aaaaaa*ceeeeiiiidnooooo*ouuuuy*y";
    if (lower >= 0xC0 && lower <= 0xFF && latin1[lower - 0xC0] != '*') lower = static_cast<char32_t>(latin1[lower - 0xC0]);
    if (lower >= '0' && lower <= '9') return 0x100 + lower;
    if (lower >= 'a' && lower <= 'z') return 0x200 + lower;
    if (lower < 0x80) return lower;
    return 0x200 + lower;
}

// towlower_l, with the ASCII answers asked once (they depend on the locale: a Turkish one
// lowers 'I' to a dotless i).
char32_t Lower(char32_t cp)
{
    static const std::array<char32_t, 0x80> ascii = [] {
        std::array<char32_t, 0x80> table{};
        for (wint_t c = 0; c < 0x80; ++c) table[c] = static_cast<char32_t>(::towlower_l(c, User().casing));
        return table;
    }();
    if (cp < 0x80) return ascii[cp];
    return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), User().casing));
}

struct Weights {
    std::u32string primary;  // without hyphens and apostrophes, diacritics folded
    std::u32string accents;  // without hyphens and apostrophes
    std::u32string full;     // everything, lower-cased
    size_t setAside = 0;     // hyphens and apostrophes
};

Weights MakeWeights(std::string_view text)
{
    Weights w;
    for (char32_t cp : text::DecodeUtf8(text)) {
        const char32_t lower = Lower(cp);
        w.full.push_back(lower);
        if (cp == '-' || cp == '\'') {
            ++w.setAside;
            continue;
        }
        w.primary.push_back(PrimaryWeight(lower));
        w.accents.push_back(lower);
    }
    return w;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// One weight, plus one, in UTF-8's order-preserving form (extended to 21 bits, as the weights
// go a little past U+10FFFF): byte strings of such weights sort as the weight lists do, and a
// zero byte after a list sorts before any weight, so a list that is a prefix of another sorts
// first.
void AppendWeight(std::string& key, char32_t weight)
{
    const auto v = static_cast<uint32_t>(weight) + 1;
    if (v < 0x80) {
        key += static_cast<char>(v);
    } else if (v < 0x800) {
        key += static_cast<char>(0xC0 | (v >> 6));
        key += static_cast<char>(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        key += static_cast<char>(0xE0 | (v >> 12));
        key += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        key += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        key += static_cast<char>(0xF0 | (v >> 18));
        key += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
        key += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        key += static_cast<char>(0x80 | (v & 0x3F));
    }
}

}  // namespace

int CompareIgnoreCase(std::string_view a, std::string_view b)
{
    const Weights wa = MakeWeights(a), wb = MakeWeights(b);
    if (const int c = wa.primary.compare(wb.primary)) return Sign(c);
    if (const int c = wa.accents.compare(wb.accents)) return Sign(c);
    if (wa.setAside != wb.setAside) return wa.setAside < wb.setAside ? -1 : 1;
    return Sign(wa.full.compare(wb.full));
}

std::string SortKey(std::string_view text)
{
    // The weights of CompareIgnoreCase's four steps, one after the other, each list ended.
    std::string primary, accents, full;
    size_t setAside = 0;
    for (char32_t cp : text::DecodeUtf8(text)) {
        const char32_t lower = Lower(cp);
        AppendWeight(full, lower);
        if (cp == '-' || cp == '\'') {
            ++setAside;
            continue;
        }
        AppendWeight(primary, PrimaryWeight(lower));
        AppendWeight(accents, lower);
    }
    std::string key;
    key.reserve(primary.size() + accents.size() + full.size() + 11);
    (key += primary) += '\0';
    (key += accents) += '\0';
    for (int shift = 56; shift >= 0; shift -= 8) key += static_cast<char>((uint64_t{setAside} >> shift) & 0xFF);
    (key += full) += '\0';
    return key;
}

std::string LocaleLower(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text::DecodeUtf8(text)) {
        text::AppendUtf8(out, static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), User().casing)));
    }
    return out;
}

// --- Clock --------------------------------------------------------------------------------

LocalTime Now()
{
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm {};
    ::localtime_r(&ts.tv_sec, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     static_cast<int>(ts.tv_nsec / 1000000)};
}

std::string RegionalStamp(const LocalTime& t)
{
    struct tm tm {};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_wday = detail::DayOfWeek(t.year, t.month, t.day);
    tm.tm_isdst = -1;
    char buffer[256];
    const size_t n = ::strftime_l(buffer, sizeof buffer, detail::IsMidnight(t) ? "%x" : "%x %X", &tm, User().all);
    return AnsiToUtf8(std::string_view(buffer, n));
}

}  // namespace vantorel::platform
