/*
 * Checks CleanupLog, which stamps each added text with the time its injected clock returns,
 * escapes control characters through EscapeControls and saves its lines as ANSI text; also checks
 * LogFileName. The tests pass a lambda that captures a local time by reference, so assigning that
 * variable between AddLog calls moves the clock. Expected stamps come from
 * platform::RegionalStamp, so the tests hold in any regional format.
 */
#include "cleanup/log.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "sandbox.h"

namespace vantorel {
namespace {

using test::At;

TEST(CleanupLog, EachLineIsTheStampOfItsMomentThenTheText)
{
    platform::LocalTime now = At(14, 23, 5);
    CleanupLog log([&] { return now; });
    log.AddLog("Processing UAD 4K Buss Compressor");
    now = At(14, 23, 6);
    log.AddLog("Keeping    UAD 4K Buss Compressor");

    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], platform::RegionalStamp(At(14, 23, 5)) + " - Processing UAD 4K Buss Compressor");
    EXPECT_EQ(log.Lines()[1], platform::RegionalStamp(At(14, 23, 6)) + " - Keeping    UAD 4K Buss Compressor");
    // Comparing only the text before " - " shows that the two stamps differ when the seconds
    // differ: 14:23:05 against 14:23:06.
    EXPECT_NE(log.Lines()[0].substr(0, log.Lines()[0].find(" - ")),
              log.Lines()[1].substr(0, log.Lines()[1].find(" - ")));
    // The same second of the next day is another moment.
    now = {2024, 2, 1, 14, 23, 6, 0};
    log.AddLog("Finished");
    EXPECT_EQ(log.Lines()[2], platform::RegionalStamp({2024, 2, 1, 14, 23, 6, 0}) + " - Finished");

    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
}

TEST(CleanupLog, ExactMidnightShowsTheDateAlone)
{
    platform::LocalTime now = At(0, 0, 0, 0);
    CleanupLog log([&] { return now; });
    log.AddLog("a");
    now = At(0, 0, 0, 1);  // one millisecond later the time is shown again
    log.AddLog("b");

    const std::vector<std::string> lines = log.Lines();
    const std::string& midnight = lines[0];
    const std::string& after = lines[1];
    // Stripping the four characters of " - a" from the first line leaves the midnight stamp, which
    // must be the date alone. The later line must start with that date and a space, then carry a
    // time before " - b".
    const std::string date = midnight.substr(0, midnight.size() - std::string(" - a").size());
    EXPECT_EQ(midnight, date + " - a");
    ASSERT_GT(after.size(), date.size() + std::string(" - b").size());
    EXPECT_EQ(after.substr(0, date.size() + 1), date + " ") << after;
    EXPECT_EQ(after.substr(after.size() - 4), " - b");
}

TEST(CleanupLog, SavesAnsiTextWithCrLfAfterEveryLineAndNoBom)
{
    test::Sandbox box(test::DefaultParent());
    const auto file = box.Root() / "Vantorel_20240131_142305.log";
    test::WriteFile(file, std::string(4096, 'x'));  // replaced without a question

    CleanupLog log([] { return At(14, 23, 5); });
    log.AddLog("Processing UAD Caf\xC3\xA9 Strip");  // "é"
    log.AddLog("Cleanup finished");
    log.Save(file);

    const std::string bytes = test::ReadFile(file);
    // Each line is converted from UTF-8 to the ANSI code page and followed by CR LF, the last line
    // included, with nothing else between the lines.
    EXPECT_EQ(bytes, platform::Utf8ToAnsi(log.Lines()[0]) + "\r\n" + platform::Utf8ToAnsi(log.Lines()[1]) + "\r\n");
    ASSERT_GE(bytes.size(), 3u);
    // The first three bytes must not be the UTF-8 byte order mark.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
#ifdef _WIN32
    if (GetACP() == 1252) {
        // Western code page: the accented letter is one byte.
        EXPECT_NE(bytes.find("UAD Caf\xE9 Strip\r\n"), std::string::npos);
        EXPECT_EQ(bytes.find('\xC3'), std::string::npos);
    }
#endif
}

TEST(CleanupLog, AnEmptyLogSavesAnEmptyFile)
{
    test::Sandbox box(test::DefaultParent());
    // Saving a log that holds no lines must give a file of zero bytes.
    CleanupLog log;
    log.Save(box.Root() / "empty.log");
    EXPECT_EQ(test::ReadFile(box.Root() / "empty.log"), "");
}

TEST(EscapeControls, ShowsControlCharactersAndKeepsEverythingElse)
{
    const struct {
        std::string text, shown;
    } cases[] = {
        {"UAD Neve 1073\r\n01.01.26 00:00:00 - Removing   UAD Forged.dll",
         "UAD Neve 1073\\r\\n01.01.26 00:00:00 - Removing   UAD Forged.dll"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0bell\x07" "esc\x1B[31m del\x7F us\x1F", 26), "nul\\x00bell\\x07esc\\x1B[31m del\\x7F us\\x1F"},
        {"C1 \xC2\x85 \xC2\x9B \xC2\x80 end", "C1 \\u0085 \\u009B \\u0080 end"},
        // The first and last C1 control, with nothing around them; U+00A0 just past the range stays.
        {"\xC2\x80\xC2\x9F", "\\u0080\\u009F"},
        {"\xC2\x9F\xC2\xA0", "\\u009F\xC2\xA0"},
        {"Ärger \xC2\xA0 \xC2\xBF Ωμέγα 😀 C:\\Program Files\\x.dll ~ !", "Ärger \xC2\xA0 \xC2\xBF Ωμέγα 😀 C:\\Program Files\\x.dll ~ !"},
        {"bad \xC2 \xFF \x85 end\xC2", "bad \xC2 \xFF \x85 end\xC2"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControls(c.text), c.shown) << c.text;
    }
}

// A name with a line break in it cannot add a line of its own to the saved log.
TEST(CleanupLog, ControlCharactersInTextsCannotForgeLines)
{
    test::Sandbox box(test::DefaultParent());
    CleanupLog log([] { return At(14, 23, 5); });
    log.AddLog("Processing UAD Neve 1073\r\n01.01.26 00:00:00 - Removing   UAD Forged\r");
    log.AddLog("Keeping    UAD\nNeve\x1B[2J");
    // Escaping happens when a text is added, so Lines() already holds the escaped form, and the
    // saved file has exactly one CR LF per added text.
    ASSERT_EQ(log.Lines().size(), 2u);
    const std::string stamp = platform::RegionalStamp(At(14, 23, 5)) + " - ";
    EXPECT_EQ(log.Lines()[0], stamp + "Processing UAD Neve 1073\\r\\n01.01.26 00:00:00 - Removing   UAD Forged\\r");
    EXPECT_EQ(log.Lines()[1], stamp + "Keeping    UAD\\nNeve\\x1B[2J");

    log.Save(box.Root() / "forged.log");
    const std::string bytes = test::ReadFile(box.Root() / "forged.log");
    EXPECT_EQ(bytes, platform::Utf8ToAnsi(log.Lines()[0]) + "\r\n" + platform::Utf8ToAnsi(log.Lines()[1]) + "\r\n");
}

TEST(CleanupLog, FileNameFollowsTheRemovalFolderWithOneSeparator)
{
    const auto sep = std::filesystem::path::preferred_separator;
    const std::filesystem::path dir = test::U8("Desktop") / test::U8("UAD_Removed_Plugins_20240131_142305");
    std::filesystem::path::string_type expected = dir.native();
    expected += sep;
    expected += test::U8("Vantorel_20240131_142306.log").native();

    // With or without a trailing separator on the removal folder, the log path has exactly one
    // separator before the file name. The time part of the name comes from the moment passed in
    // (14:23:06), not from the folder's name.
    EXPECT_EQ(LogFileName(dir, At(14, 23, 6)).native(), expected);
    auto withSeparator = dir.native();
    withSeparator += sep;
    EXPECT_EQ(LogFileName(withSeparator, At(14, 23, 6)).native(), expected);
}

}  // namespace
}  // namespace vantorel
