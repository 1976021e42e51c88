// Small text helpers shared by the core and the platform layer. Pure functions: nothing here
// calls the operating system.
#pragma once

#include <string>
#include <string_view>

namespace vantorel::text {

// Only A to Z are folded; every other byte, UTF-8 included, stays as it is.
char FoldAscii(char c);
std::string FoldAscii(std::string_view s);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringAsciiCase(std::string_view s, std::string_view ending);

// UTF-8 to code points; each ill-formed sequence (its maximal invalid part) becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
// A surrogate or a value past U+10FFFF is appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);
// The same text with every ill-formed sequence replaced by U+FFFD, as DecodeUtf8 reads it.
// Valid stretches are copied whole, so clean text costs one scan and one copy.
std::string ValidUtf8(std::string_view utf8);
// UTF-16 code units (already in host order) to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace vantorel::text
