// Shared by the fuzz targets. A property that does not hold ends the run like a crash, so that
// libFuzzer keeps the input and the corpus replay of the ordinary build fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) ::vantorel::fuzz::Fail(#condition, __FILE__, __LINE__);              \
    } while (false)

namespace vantorel::fuzz {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}

// Well-formed UTF-8, written here from the standard's table rather than taken from the code
// under test: no overlong forms, no surrogates, nothing past U+10FFFF.
inline bool IsValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
        const unsigned char lead = b(0);
        std::size_t n = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            n = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (s.size() - i < n) return false;
        if (n > 1 && (b(1) < low || b(1) > high)) return false;
        for (std::size_t k = 2; k < n; ++k) {
            if (b(k) < 0x80 || b(k) > 0xBF) return false;
        }
        i += n;
    }
    return true;
}

}  // namespace vantorel::fuzz
