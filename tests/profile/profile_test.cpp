/*
 * Tests how profile text is split into lines, cut into plugin names, sorted into licensed and demo
 * lists, and loaded from disk into two grids. The tests cover line ends, status words,
 * locale-aware case-insensitive order, BOM-based decoding, damaged bytes, missing or non-regular
 * files, and large or random input. IsValidUtf8 checks every name that comes out of broken input,
 * and Utf16Bytes builds UTF-16 samples from UTF-8 literals. The fixture gives each test a
 * temporary folder, writes files into it byte for byte, and keeps the grids and name lists that
 * LoadSystemProfile fills.
 */
#include "profile/profile.h"

#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Strict UTF-8 check. The lead byte sets the sequence length (C0, C1 and F5 or above are
// rejected), and each continuation byte adds 6 bits. For example, C3 A9 gives (0xC3 & 0x1F) << 6 |
// 0x29 = 0xE9, which is at least 0x80 and so valid.
bool IsValidUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A length of 0 marks a byte that can never start a sequence, including a stray
        // continuation byte.
        std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // 0x7F >> n masks off the length prefix of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The smallest code point each length may encode. E0 80 80 decodes to 0, which is below
        // 0x800, so this overlong form is rejected.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // Values above U+10FFFF and UTF-16 surrogates, such as ED A0 80 giving 0xD800, are not
        // valid scalar values.
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// UTF-8 text (BMP and beyond) to UTF-16 bytes with a byte-order mark.
std::string Utf16Bytes(const std::string& utf8, bool bigEndian)
{
    // Expects well-formed UTF-8, because lead bytes are classified only by range and continuation
    // bytes are not checked.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const auto put = [&](std::uint32_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        // Little-endian puts the low byte first, so 'A' becomes 41 00 and big-endian gives 00 41.
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            // Worked example: U+1F39B minus 0x10000 is 0xF39B. Its top bits 0x3C give 0xD83C, and
            // its low ten bits 0x39B give 0xDF9B.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

TEST(SplitProfileLines, LineEnds)
{
    const struct {
        const char* text;
        Names lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo\rthree\r\nfour", {"one", "two", "three", "four"}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},  // LF then a lone CR: two empty lines, not one CR LF
        {"a\r\r\nb", {"a", "", "b"}},
        {"\r\n\r\nlast", {"", "", "last"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(SplitProfileLines(c.text), c.lines);
    }
}

TEST(CutPluginName, BeforeTheFirstColonUntrimmed)
{
    // The name is the text before the first colon, with no trimming. A line without a colon gives
    // an empty name.
    EXPECT_EQ(CutPluginName("UAD Pultec Passive EQ Collection: Authorized"), "UAD Pultec Passive EQ Collection");
    EXPECT_EQ(CutPluginName("  UAD A: B: Demo"), "  UAD A");
    EXPECT_EQ(CutPluginName("UAD A \t: Demo"), "UAD A \t");
    EXPECT_EQ(CutPluginName(":Demo"), "");
    EXPECT_EQ(CutPluginName("no colon Demo"), "");
    EXPECT_EQ(CutPluginName(""), "");
}

// One profile text per case and the names it must give, in sorted order.
TEST(ParseProfile, MarkedLines)
{
    const struct {
        const char* what;
        std::string text;
        Names licensed, demo;
    } cases[] = {
        {"licensed line", "UAD Pultec Passive EQ Collection: Authorized\r\n", {"UAD Pultec Passive EQ Collection"}, {}},
        {"demo line", "UAD Neve 1073 Preamp and EQ Collection: Demo\r\n", {}, {"UAD Neve 1073 Preamp and EQ Collection"}},
        {"status text around the word", "UAD Oxide Tape Recorder: Authorized for 2 devices\r\n"
                                        "UAD EMT 140 Plate Reverb: Demo expired\r\n",
         {"UAD Oxide Tape Recorder"}, {"UAD EMT 140 Plate Reverb"}},
        {"name with a colon", "UAD Odd: Name: Authorized", {"UAD Odd"}, {}},
        {"no colon", "Authorized\r\nDemo only here\r\n", {""}, {""}},
        {"other letter cases", "UAD A: authorized\r\nUAD B: AUTHORIZED\r\nUAD C: demo\r\nUAD D: DEMO\r\n", {}, {}},
        {"both words", "UAD Both: Demo, now Authorized\r\nUAD Other: Authorized Demo\r\n", {"UAD Both", "UAD Other"}, {}},
        {"word in the name part", "UAD Authorized Pack: Demo\r\n", {"UAD Authorized Pack"}, {}},
        {"word inside a longer word", "Mode: Demonstration\r\nUnauthorized: no\r\n", {}, {"Mode"}},
        {"leading blanks and tab stay", "   UAD Indented\t: Authorized\r\n", {"   UAD Indented\t"}, {}},
        {"duplicates stay", "UAD Twice: Authorized\r\nUAD Twice: Authorized\r\n", {"UAD Twice", "UAD Twice"}, {}},
        {"unmarked lines", "System Profile\r\nSerial Number: 1234\r\n\r\n---\r\n", {}, {}},
        {"every line end", "UAD C: Authorized\rUAD A: Demo\nUAD B: Authorized\r\nUAD D: Demo", {"UAD B", "UAD C"}, {"UAD A", "UAD D"}},
        {"empty text", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileNames names = ParseProfile(c.text);
        EXPECT_EQ(names.licensed, c.licensed);
        EXPECT_EQ(names.demo, c.demo);
    }
}

// The order must be the same under Windows' word sort and its native approximation.
TEST(ParseProfile, SortsByLocaleIgnoringCase)
{
    const ProfileNames names = ParseProfile(
        "UAD Zeta: Authorized\r\n"
        "UAD Avalon VT-737sp Channel Strip: Authorized\r\n"
        "UAD pultec x: Authorized\r\n"
        "UAD A-Type Multiband Enhancer: Authorized\r\n"
        "UAD Neve 88RS Channel Strip Collection: Authorized\r\n"
        "UAD API 2500 Bus Compressor: Authorized\r\n"
        "UAD Pultec X: Authorized\r\n"
        "UAD Neve 1073 Preamp and EQ Collection: Authorized\r\n"
        "UAD Ampex ATR-102 Tape Recorder: Authorized\r\n");
    // The size is asserted before slicing, so building head cannot run past the end.
    ASSERT_EQ(names.licensed.size(), 9u);
    // A hyphen inside a word weighs less than letters: "A-Type" sorts as "AType".
    const Names head(names.licensed.begin(), names.licensed.begin() + 6);
    EXPECT_EQ(head, (Names{"UAD Ampex ATR-102 Tape Recorder", "UAD API 2500 Bus Compressor",
                           "UAD A-Type Multiband Enhancer", "UAD Avalon VT-737sp Channel Strip",
                           "UAD Neve 1073 Preamp and EQ Collection", "UAD Neve 88RS Channel Strip Collection"}));
    // Names that differ only in case end up next to each other, before "Zeta" (unlike byte order).
    EXPECT_EQ(platform::CompareIgnoreCase(names.licensed[6], "UAD Pultec X"), 0);
    EXPECT_EQ(platform::CompareIgnoreCase(names.licensed[7], "UAD Pultec X"), 0);
    EXPECT_EQ(names.licensed[6], "UAD pultec x");  // names that compare equal keep their file order
    EXPECT_EQ(names.licensed[7], "UAD Pultec X");
    EXPECT_EQ(names.licensed[8], "UAD Zeta");
}

TEST(ParseProfile, SameRowsFromEveryEncoding)
{
    // Non-ASCII letters that every Western ANSI code page has, and one beyond the BMP for UTF-16.
    const std::string common = "Detailed System Profile\r\n"
                               "UAD Caf\xC3\xA9 Reverb: Authorized\r\n"
                               "UAD 1176 Gr\xC3\xB6\xC3\x9F" "e: Demo\r\n"
                               "UAD Pultec Passive EQ Collection: Authorized\r\n";
    // The first, unmarked header line adds no name in any encoding.
    const ProfileNames expected{{"UAD Caf\xC3\xA9 Reverb", "UAD Pultec Passive EQ Collection"},
                                {"UAD 1176 Gr\xC3\xB6\xC3\x9F" "e"}};

    const std::string ansi = platform::Utf8ToAnsi(common);
    // Stops the test when the active code page cannot hold these letters, since the ANSI form
    // would then not carry the same text.
    ASSERT_EQ(platform::AnsiToUtf8(ansi), common) << "the ANSI code page lacks a letter of the sample";
    const struct {
        const char* what;
        std::string bytes;
    } forms[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + common},
        {"UTF-16LE with BOM", Utf16Bytes(common, false)},
        {"UTF-16BE with BOM", Utf16Bytes(common, true)},
        {"ANSI without BOM", ansi},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        // ParseProfile picks the decoding from the BOM, and bytes without one are read as ANSI.
        const ProfileNames names = ParseProfile(form.bytes);
        EXPECT_EQ(names.licensed, expected.licensed);
        EXPECT_EQ(names.demo, expected.demo);
    }

    const std::string wide = "UAD \xF0\x9F\x8E\x9B Desk: Demo\r\n";  // U+1F39B, a surrogate pair
    // Both surrogate halves must rejoin into one four-byte UTF-8 sequence in the name.
    EXPECT_EQ(ParseProfile(Utf16Bytes(wide, false)).demo, Names{"UAD \xF0\x9F\x8E\x9B Desk"});
    EXPECT_EQ(ParseProfile(Utf16Bytes(wide, true)).demo, Names{"UAD \xF0\x9F\x8E\x9B Desk"});
}

TEST(DecodeProfileText, DamagedInputBecomesValidText)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"BOM only, UTF-8", "\xEF\xBB\xBF", ""},
        {"BOM only, UTF-16LE", "\xFF\xFE", ""},
        {"BOM only, UTF-16BE", "\xFE\xFF", ""},
        {"UTF-16LE cut in a code unit", std::string("\xFF\xFE" "A\0B", 5), "A" + replacement},
        {"UTF-16BE cut in a code unit", std::string("\xFE\xFF\0A\0", 5), "A" + replacement},
        {"UTF-16 lone surrogate", std::string("\xFF\xFE\x00\xD8" "A\0", 6), replacement + "A"},
        {"UTF-8 with BOM, stray bytes", "\xEF\xBB\xBF" "a\xFF" "b\xC3", "a" + replacement + "b" + replacement},
        {"UTF-8 with BOM, overlong and surrogate", "\xEF\xBB\xBF\xC0\xAF\xED\xA0\x80",
         replacement + replacement + replacement + replacement + replacement},
        {"UTF-8 with BOM, NUL kept", std::string("\xEF\xBB\xBF" "a\0b", 6), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeProfileText(c.bytes), c.text);
    }
}

TEST(ParseProfile, InvalidUtf8WithoutBomStillGivesRows)
{
    // Without a BOM this is read as ANSI; whatever the code page makes of it must be valid text.
    const std::string bytes = "UAD Caf\xE9 \xFF\x80\xC3: Authorized\r\nUAD \xED\xA0\x80 x: Demo\r\n";
    const ProfileNames names = ParseProfile(bytes);
    ASSERT_EQ(names.licensed.size(), 1u);
    ASSERT_EQ(names.demo.size(), 1u);
    // A starts-with check: only the ASCII prefix is fixed, because the rest depends on the code
    // page.
    EXPECT_EQ(names.licensed[0].rfind("UAD Caf", 0), 0u);
    EXPECT_TRUE(IsValidUtf8(names.licensed[0]));
    EXPECT_TRUE(IsValidUtf8(names.demo[0]));
}

class LoadSystemProfileTest : public testing::Test {
protected:
    // Binary mode keeps CR LF and every other byte exactly as given. The file is overwritten when
    // the same name is written again.
    fs::path Write(const std::string& name, const std::string& bytes)
    {
        const fs::path file = dir_ / name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good());
        return file;
    }

    // Passes the fixture's grids and name lists as the outputs, so state from one load is visible
    // to the next.
    bool Load(const fs::path& file) { return LoadSystemProfile(file, lic_, demo_, licNames_, demoNames_); }

    static std::vector<GridRow> Rows(const Grid& grid) { return grid.rows; }

    // Declared before dir_ because members initialize in declaration order and dir_ reads
    // folder_'s root.
    test::TempFolder folder_{"profile"};
    const fs::path dir_ = folder_.Root();
    Grid lic_, demo_;
    Names licNames_, demoNames_;
};

TEST_F(LoadSystemProfileTest, FillsBothGrids)
{
    const fs::path file = Write("UADSystemProfile.txt",
                                "UAD System Profile\r\n"
                                "UAD Teletronix LA-2A Leveler Collection: Authorized\r\n"
                                "UAD EMT 140 Plate Reverb: Demo\r\n"
                                "UAD Ampex ATR-102 Tape Recorder: Authorized\r\n"
                                "UAD Oxide Tape Recorder: Demo\r\n");
    EXPECT_TRUE(Load(file));
    // Licensed rows start with "True" in the keep column, and both grids come out sorted by name,
    // not in file order.
    EXPECT_EQ(Rows(lic_), (std::vector<GridRow>{{"True", "UAD Ampex ATR-102 Tape Recorder"},
                                                {"True", "UAD Teletronix LA-2A Leveler Collection"}}));
    EXPECT_EQ(Rows(demo_), (std::vector<GridRow>{{"False", "UAD EMT 140 Plate Reverb"}, {"False", "UAD Oxide Tape Recorder"}}));
    EXPECT_EQ(licNames_, (Names{"UAD Ampex ATR-102 Tape Recorder", "UAD Teletronix LA-2A Leveler Collection"}));
    EXPECT_EQ(demoNames_, (Names{"UAD EMT 140 Plate Reverb", "UAD Oxide Tape Recorder"}));
}

TEST_F(LoadSystemProfileTest, OnlyDemoLinesReportNoLicensedRow)
{
    // The result is false when no licensed row was found, even though the demo grid was filled.
    EXPECT_FALSE(Load(Write("demo.txt", "UAD EMT 140 Plate Reverb: Demo\r\n")));
    EXPECT_EQ(lic_.RowCount(), 0u);
    EXPECT_EQ(Rows(demo_), (std::vector<GridRow>{{"False", "UAD EMT 140 Plate Reverb"}}));
}

TEST_F(LoadSystemProfileTest, ASecondLoadReplacesTheFirst)
{
    const fs::path first = Write("first.txt", "UAD A: Authorized\r\nUAD B: Authorized\r\nUAD C: Demo\r\nUAD D: Demo\r\n");
    const fs::path second = Write("second.txt", "UAD E: Authorized\r\nUAD F: Demo\r\n");
    ASSERT_TRUE(Load(first));
    // Changes the keep column so the test can show that the next load rebuilds the rows instead of
    // merging into them.
    lic_.SetCell(kKeepColumn, 0, "False");  // the user's choice does not survive a new load
    demo_.SetCell(kKeepColumn, 1, "True");

    ASSERT_TRUE(Load(second));
    const std::vector<GridRow> licOnce = Rows(lic_), demoOnce = Rows(demo_);
    EXPECT_EQ(licOnce, (std::vector<GridRow>{{"True", "UAD E"}}));
    EXPECT_EQ(demoOnce, (std::vector<GridRow>{{"False", "UAD F"}}));
    EXPECT_EQ(licNames_, Names{"UAD E"});
    EXPECT_EQ(demoNames_, Names{"UAD F"});

    // Loading the same file again must give identical rows, with nothing appended.
    ASSERT_TRUE(Load(second));
    EXPECT_EQ(Rows(lic_), licOnce);
    EXPECT_EQ(Rows(demo_), demoOnce);
    EXPECT_EQ(licNames_, Names{"UAD E"});
}

TEST_F(LoadSystemProfileTest, MissingFileEmptiesTheGridsAndNamesThePath)
{
    ASSERT_TRUE(Load(Write("first.txt", "UAD A: Authorized\r\nUAD B: Demo\r\n")));
    const fs::path missing = dir_ / "no such folder" / "UADSystemProfile.txt";
    try {
        // A failed open throws a SystemError and still clears both grids and both name lists that
        // the earlier load filled.
        Load(missing);
        FAIL() << "loading a missing file succeeded";
    } catch (const platform::SystemError& e) {
        EXPECT_NE(e.code(), 0);
        const std::string reason = platform::SystemErrorText(e.code());
        EXPECT_FALSE(reason.empty());
        // The message quotes the UTF-8 form of the path and then appends the system's own error
        // text.
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + platform::PathToUtf8(missing) + "\". " + reason);
    }
    EXPECT_EQ(lic_.RowCount(), 0u);
    EXPECT_EQ(demo_.RowCount(), 0u);
    EXPECT_TRUE(licNames_.empty());
    EXPECT_TRUE(demoNames_.empty());
}

// What is not a profile at all (a pipe that would hold the window, a device or a file that
// would fill the memory) fails like a file that cannot be opened, with the reason named.
TEST_F(LoadSystemProfileTest, NoRegularFileOrTooLargeFailsToOpen)
{
    const fs::path huge = Write("huge.txt", "UAD A: Authorized\r\n");
    // One byte past the read limit, so the size check must refuse the file before reading it.
    fs::resize_file(huge, platform::kMaxReadBytes + 1);  // sparse: costs no disk
    std::vector<std::pair<fs::path, std::string>> cases = {{huge, "Larger than 64 MiB"}};
#ifdef _WIN32
    cases.emplace_back(L"NUL", "Not a regular file");
#else
    const fs::path fifo = dir_ / "UADSystemProfile.txt";
    // A FIFO with no writer, opened for reading, would block, so the load has to reject it before
    // opening it as a file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.emplace_back(fifo, "Not a regular file");
    cases.emplace_back("/dev/zero", "Not a regular file");
#endif
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(platform::PathToUtf8(file));
        // Refills the grids on every pass so that the clearing done by each failed load can be
        // seen.
        ASSERT_TRUE(Load(Write("first.txt", "UAD A: Authorized\r\nUAD B: Demo\r\n")));
        try {
            Load(file);
            ADD_FAILURE() << "loaded";
        } catch (const platform::SystemError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + platform::PathToUtf8(file) + "\". " + reason);
        }
        EXPECT_EQ(lic_.RowCount(), 0u);
        EXPECT_EQ(demo_.RowCount(), 0u);
        EXPECT_TRUE(licNames_.empty());
        EXPECT_TRUE(demoNames_.empty());
    }
}

// Input no profile export would hold: it must load without crashing or hanging, and every
// name must be valid text.
TEST_F(LoadSystemProfileTest, HostileFiles)
{
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 random(20240305);
    std::string binary(1 << 20, '\0');
    for (char& byte : binary) byte = static_cast<char>(random() & 0xFF);
    binary[0] = 'x';  // no byte-order mark by chance
    // Each inserted text starts with a line feed, so a marked line begins there whatever random
    // bytes come before it.
    binary.replace(1000, 14, "\nA: Authorized");
    binary.replace(5000, 8, "\nB: Demo");
    std::string utf16Binary = "\xFF\xFE" + binary;
    // After the BOM the random bytes become UTF-16 units and the ASCII markers are lost. The
    // buffer length 2 + 1 MiB is even, so this real UTF-16 line stays aligned and gives the one
    // licensed row. substr drops its own BOM.
    utf16Binary += Utf16Bytes("\r\nC: Authorized\r\n", false).substr(2);

    std::string bigFile;
    std::size_t bigMarked = 0;
    // Grows the file to just over 50 MiB, with every hundredth line marked, and counts those lines
    // so the test can demand that all of them load.
    for (std::size_t i = 0; bigFile.size() < (50u << 20); ++i) {
        if (i % 100 == 0) {
            // The name numbers may repeat, and duplicate names are kept, so the count of marked
            // lines is still the minimum.
            bigFile += "UAD Plug-in " + std::to_string(i * 7919 % 100003) + ": Authorized\r\n";
            ++bigMarked;
        } else {
            bigFile += "Unmarked line " + std::to_string(i) + " with a little padding to make it longer\r\n";
        }
    }

    const std::string longName(1 << 20, 'n');
    // The second line has no colon, so its demo name is empty, which the final check relies on.
    const std::string longLines = longName + ": Authorized\r\n" + std::string(1 << 20, 'd') + " Demo";

    const struct {
        const char* what;
        std::string bytes;
        std::size_t minLicensed, minDemo;
    } cases[] = {
        {"binary", binary, 1, 1},
        {"binary after a UTF-16 BOM", utf16Binary, 1, 0},
        {"odd-length UTF-16", Utf16Bytes("UAD A: Authorized\r\nUAD B: Demo", false) + "\x41", 1, 1},
        {"50 MB", std::move(bigFile), bigMarked, 0},
        {"1 MB lines", longLines, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write("hostile.txt", c.bytes);
        Load(file);
        EXPECT_GE(lic_.RowCount(), c.minLicensed);
        EXPECT_GE(demo_.RowCount(), c.minDemo);
        for (const Grid* grid : {&lic_, &demo_}) {
            // ASSERT stops at the first bad name, instead of reporting every row of the large
            // file.
            for (const GridRow& row : grid->rows) ASSERT_TRUE(IsValidUtf8(row[kNameColumn]));
        }
        EXPECT_TRUE(std::is_sorted(licNames_.begin(), licNames_.end(), [](const std::string& a, const std::string& b) {
            return platform::CompareIgnoreCase(a, b) < 0;
        }));
        fs::remove(file);
    }
    // The loop leaves the last case loaded: one licensed row whose 1 MiB name is kept whole.
    EXPECT_EQ(lic_.RowCount(), 1u);  // the last case: the long name survives whole
    EXPECT_EQ(lic_.Cell(kNameColumn, 0), longName);
    EXPECT_EQ(demo_.Cell(kNameColumn, 0), "");
}

}  // namespace
}  // namespace vantorel
