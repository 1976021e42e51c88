/*
 * Converts between UTF-8, UTF-16 and code points, and folds ASCII case. ReadSequence is the one
 * UTF-8 reader: it checks the bytes at an offset against the well-formed ranges and reports a
 * length, a code point and validity. When the bytes are invalid, the length is that of the part
 * one U+FFFD replaces. DecodeUtf8 and ValidUtf8 both step by that length, so they agree on
 * replacements. AppendUtf8 encodes a code point back and turns surrogates and values past U+10FFFF
 * into U+FFFD, which is how Utf16ToUtf8 handles lone surrogates.
 */
#include "text/text.h"

namespace vantorel::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The well-formed sequence at utf8[i]: its length and code point. When there is none, length is
// the maximal invalid part (at least 1) that one U+FFFD replaces, and valid is false.
struct Sequence {
    std::size_t length;
    char32_t codePoint;
    bool valid;
};

// Precondition: i < utf8.size(). The lead byte fixes the length and the top bits of the code
// point, and each accepted continuation byte adds six more.
Sequence ReadSequence(std::string_view utf8, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) return {1, lead, true};
    std::size_t length = 0;
    char32_t cp = 0;
    // Only the first continuation byte can have a narrower range; the loop resets it to 80..BF
    // after that byte.
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the next byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        // E0 with a second byte below A0 would encode a value that fits in two bytes, and ED with
        // one above 9F would land in U+D800..U+DFFF; F0 and F4 narrow the range the same way for
        // four bytes.
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        // Bytes 80..C1 and F5..FF start nothing: one byte, one replacement.
        return {1, kReplacement, false};
    }
    std::size_t n = 1;
    // Stops at the first out-of-range byte or at the end of the input, so a truncated sequence is
    // one part. E.g. E2 82 41: 82 is accepted and 41 is below 80, so n stays 2 of 3, two bytes
    // become one U+FFFD, and 41 is read next.
    for (; n < length && i + n < utf8.size(); ++n) {
        const auto b = static_cast<unsigned char>(utf8[i + n]);
        if (b < low || b > high) break;
        cp = (cp << 6) | (b & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    if (n == length) return {n, cp, true};
    return {n, kReplacement, false};
}

}  // namespace

char FoldAscii(char c)
{
    // Works on single bytes, so any byte of a multi-byte UTF-8 sequence is outside A..Z and stays
    // as it is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = FoldAscii(c);
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Different lengths never match, and checking them first keeps the loop inside b.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool EndsWithIgnoringAsciiCase(std::string_view s, std::string_view ending)
{
    // The size check comes first so substr never starts past the end; an empty ending always
    // matches.
    return s.size() >= ending.size() && EqualsIgnoringAsciiCase(s.substr(s.size() - ending.size()), ending);
}

std::u32string DecodeUtf8(std::string_view utf8)
{
    std::u32string out;
    // There is at most one code point per byte, so this reserve covers any input.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Sequence s = ReadSequence(utf8, i);
        out.push_back(s.codePoint);
        // The length is at least 1, so the loop always advances.
        i += s.length;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Replaced before encoding, so the four-byte branch only sees U+10000..U+10FFFF.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // E.g. U+20AC: E0|2, 80|02 and 80|2C give E2 82 AC.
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

std::string ValidUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t copied = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        // ASCII bytes stay in the pending stretch without a call to ReadSequence.
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        const Sequence s = ReadSequence(utf8, i);
        if (!s.valid) {
            // Copies the valid stretch since the last replacement, then one U+FFFD for the whole
            // invalid part; copied then moves past that part.
            out.append(utf8, copied, i - copied);
            AppendUtf8(out, kReplacement);
            copied = i + s.length;
        }
        i += s.length;
    }
    // The tail after the last replacement, or the whole input when nothing was replaced.
    out.append(utf8, copied, utf8.size() - copied);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        char32_t cp = unit;
        // A high surrogate joins only a following low one. E.g. D83C DFB9 gives 0x10000 + (0x3C <<
        // 10) + 0x3B9 = 0x1F3B9.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            // Skips the low half just consumed.
            ++i;
        }
        AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

}  // namespace vantorel::text
