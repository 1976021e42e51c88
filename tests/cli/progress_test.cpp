// vantorel-cli's progress line, written to a string instead of a terminal: each text replaces
// the one before in place, a shorter one blanks what is left of the longer, a long one is cut
// to one line, and a disabled line writes nothing at all.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/interrupt.h"
#include "cli/progress.h"

namespace vantorel::cli {
namespace {

TEST(ProgressLine, RewritesItselfInPlaceAndClearsAtTheEnd)
{
    std::string out;
    {
        ProgressLine line(true, [&out](std::string_view s) { out += s; });
        line.Show("VST3, pass 1: 1 of 2  UAD Long Name");
        line.Show("VST3, pass 1: 2 of 2  UAD Ä");  // shorter: the rest is blanked
        line.Show("AAX, pass 2: 1 of 1  UAD 4K");
    }
    EXPECT_EQ(out,
              "\rVST3, pass 1: 1 of 2  UAD Long Name"
              "\rVST3, pass 1: 2 of 2  UAD Ä" + std::string(8, ' ') + "\rVST3, pass 1: 2 of 2  UAD Ä"
              "\rAAX, pass 2: 1 of 1  UAD 4K"
              "\r" + std::string(27, ' ') + "\r");
}

TEST(ProgressLine, CutsALongTextToOneLineCountingCharactersNotBytes)
{
    struct Case {
        std::string text, shown;
    };
    const std::string ae = "\xC3\xA4";  // ä, two bytes
    std::string long79, ae80, ae76;
    for (int i = 0; i < 79; ++i) long79 += 'x';
    for (int i = 0; i < 80; ++i) ae80 += ae;
    for (int i = 0; i < 76; ++i) ae76 += ae;
    const Case cases[] = {
        {long79, long79},                       // fits exactly
        {long79 + "y", long79.substr(0, 76) + "..."},
        {ae80, ae76 + "..."},
        // Nothing reaches the terminal as a control, and it reads as the log does.
        {"UAD \x1b[2JEvil\r\n" + ae, "UAD \\x1B[2JEvil\\r\\n" + ae},
        {"C1 \xC2\x9B" "2J \xC2\x85\xC2\x80\xC2\x9F", "C1 \\u009B2J \\u0085\\u0080\\u009F"},
        // Cut after escaping: the escapes take their room on the line too.
        {long79.substr(0, 70) + "\x01\x02\x03", long79.substr(0, 70) + "\\x01\\x..."},
    };
    for (const Case& c : cases) {
        std::string out;
        ProgressLine line(true, [&out](std::string_view s) { out += s; });
        line.Show(c.text);
        EXPECT_EQ(out, "\r" + c.shown);
    }
}

TEST(ProgressLine, DisabledWritesNothing)
{
    std::string out;
    {
        ProgressLine line(false, [&out](std::string_view s) { out += s; });
        CleanProgress progress(line);
        progress.PassStarted(Format::Vst3, 1, 3);
        progress.ItemStarted(PlannedItem{}, 0);
        line.Clear();
    }
    EXPECT_EQ(out, "");
}

TEST(ProgressLine, NamesTheFormatThePassTheCountAndTheItem)
{
    std::string out;
    ProgressLine line(true, [&out](std::string_view s) { out += s; });
    CleanProgress clean(line);
    PlannedItem item;
    item.format = Format::Vst2;
    item.fileKey = "UAD 4K Buss Compressor(m)";
    clean.PassStarted(Format::Vst2, 2, 12);
    clean.ItemStarted(item, 4);
    EXPECT_EQ(out, "\rVST2, pass 2: 5 of 12  UAD 4K Buss Compressor(m)");

    out.clear();
    line.Clear();
    out.clear();
    RestoreProgress restore(line);
    RestoredItem back;
    back.name = "Sub\\UAD Pultec EQP-1A.aaxplugin";
    restore.ItemStarted(back, 0, 3);
    EXPECT_EQ(out, "\rRestoring 1 of 3  Sub\\UAD Pultec EQP-1A.aaxplugin");
}

// An interrupt while a command runs reaches both commands' observers as a request to stop, and
// the program goes on to write the run's end.
TEST(Interrupt, StopsTheRunInsteadOfTheProgram)
{
    ProgressLine line(false, [](std::string_view) {});
    CleanProgress clean(line);
    RestoreProgress restore(line);
#ifdef _WIN32
    const unsigned long events[] = {CTRL_C_EVENT, CTRL_BREAK_EVENT};
#else
    const int events[] = {SIGINT, SIGHUP, SIGTERM};
#endif
    for (const auto event : events) {
        SCOPED_TRACE(event);
        InterruptGuard guard;
        EXPECT_FALSE(clean.StopRequested());
        EXPECT_FALSE(restore.StopRequested());
#ifdef _WIN32
        EXPECT_TRUE(ConsoleInterruptHandler(event));
#else
        ASSERT_EQ(std::raise(event), 0);
#endif
        EXPECT_TRUE(clean.StopRequested());
        EXPECT_TRUE(restore.StopRequested());
    }
    InterruptGuard fresh;
    EXPECT_FALSE(InterruptRequested());
}

#ifdef _WIN32
TEST(Interrupt, ASecondCtrlCEndsTheProgramAndClosingWaitsForTheRunsEnd)
{
    {
        InterruptGuard guard;
        EXPECT_TRUE(ConsoleInterruptHandler(CTRL_C_EVENT));
        EXPECT_FALSE(ConsoleInterruptHandler(CTRL_C_EVENT));  // the system's handler ends the program
    }
    bool returned = false;
    std::thread closing;
    {
        InterruptGuard guard;
        closing = std::thread([&] { returned = ConsoleInterruptHandler(CTRL_CLOSE_EVENT) != 0; });
        Sleep(100);
        EXPECT_TRUE(InterruptRequested());
    }
    closing.join();
    EXPECT_TRUE(returned);
}
#else
TEST(InterruptDeathTest, ASecondInterruptEndsTheProgram)
{
    EXPECT_EXIT(
        {
            InterruptGuard guard;
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}
#endif

}  // namespace
}  // namespace vantorel::cli
