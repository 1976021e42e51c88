/*
 * Checks the text helpers against fixed inputs: ASCII-only case folding and comparison, UTF-16 to
 * UTF-8 with surrogate handling, and UTF-8 cleaning. Each table case must come out the same from
 * ValidUtf8 and from DecodeUtf8 followed by AppendUtf8, so the two paths agree on where
 * replacements go.
 */
#include "text/text.h"

#include <gtest/gtest.h>

namespace vantorel::text {
namespace {

TEST(Ascii, OnlyAToZFold)
{
    // The bytes just outside A..Z and a..z stay as they are, and so do the UTF-8 bytes.
    EXPECT_EQ(FoldAscii("TRUE @[`{ Ä \xC3\x84"), "true @[`{ Ä \xC3\x84");
    EXPECT_TRUE(EqualsIgnoringAsciiCase("TrUe", "true"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("true ", "true"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\x84", "\xC3\xA4"));  // Ä and ä are not ASCII
    EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));                // one apart from A and a
    EXPECT_TRUE(EndsWithIgnoringAsciiCase("Plug.VST3", ".vst3"));
    EXPECT_FALSE(EndsWithIgnoringAsciiCase("st3", ".vst3"));
    // An empty ending always matches, even on an empty string.
    EXPECT_TRUE(EndsWithIgnoringAsciiCase("", ""));
}

TEST(Utf16, PairsJoinAndLoneSurrogatesBecomeReplacements)
{
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16ToUtf8(u"Ä\U0001F3B9"), "Ä\xF0\x9F\x8E\xB9");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD83C}), "a" + fffd);                 // lone high surrogate
    // A low surrogate first is not a pair: each half becomes its own replacement, and the b after
    // them survives.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDFB9, 0xD83C, u'b'}), fffd + fffd + "b");  // reversed pair
}

TEST(Utf8, IllFormedPartsBecomeOneReplacementEach)
{
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"valid text unchanged", "a\xC3\x84\xE2\x82\xAC\xF0\x9F\x8E\xB9", "a\xC3\x84\xE2\x82\xAC\xF0\x9F\x8E\xB9"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"stray continuation and invalid lead", "a\x80" "b\xFF", "a" + r + "b" + r},
        {"truncated sequence is one part", "\xE2\x82" "A", r + "A"},
        {"cut short at the end", "x\xF0\x9F\x8E", "x" + r},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", r + r + r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
    };
    // The counts come from ReadSequence. In the overlong case, C0 is no lead and AF is a stray, so
    // each is one part. E0 then 80 fails, because after E0 the next byte must be at least A0, so
    // E0 alone is a part, and 80 and AF are strays: five replacements.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ValidUtf8(c.in), c.out);
        std::string encoded;
        // Decoding and re-encoding must give exactly what ValidUtf8 gives.
        for (char32_t cp : DecodeUtf8(c.in)) AppendUtf8(encoded, cp);
        EXPECT_EQ(encoded, c.out);
    }
    std::string out;
    // A surrogate and a value past U+10FFFF are each written as one replacement.
    AppendUtf8(out, 0xD800);
    AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, r + r);
}

}  // namespace
}  // namespace vantorel::text
