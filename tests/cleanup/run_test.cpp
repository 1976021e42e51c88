// Whole clean-up runs on generated plug-in folders and a throw-away Desktop.
#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cleanup/cleanup.h"
#include "cleanup/record.h"
#include "sandbox.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::U8;

// The lines of the log that concern one item, in order; error lines only up to the message.
std::vector<std::string> LinesOf(const std::vector<std::string>& texts, const std::string& key)
{
    // Keeps only lines for this exact key, so "UAD Gone" picks up no line of "UAD Gone(m)". An
    // error line is cut to its prefix because the rest carries system text that differs between
    // machines: "Error processing UAD Blocked. Cannot create ..." becomes "Error processing UAD
    // Blocked. ".
    std::vector<std::string> mine;
    for (const auto& t : texts) {
        const std::string error = "Error processing " + key + ". ";
        // rfind from position zero can only match at the start, so this is a prefix test.
        if (t.rfind(error, 0) == 0)
            mine.push_back(error);
        else if (t == "Processing " + key || t == "Removing   " + key || t == "Keeping    " + key ||
                 t == key + " not found in List!")
            mine.push_back(t);
    }
    return mine;
}

// True when any line contains the word anywhere, so a false result shows the word is in no line at
// all, error text included.
bool Mentions(const std::vector<std::string>& texts, const std::string& word)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(word) != std::string::npos; });
}

// The frame line written above and below each format's heading: fifty '#' characters.
const std::string kSeparator(50, '#');

// Each test gets a fresh sandbox and the three vendor folder paths; a test creates only what it
// needs, and a folder left unmade counts as missing.
class CleanupRun : public ::testing::Test {
protected:
    CleanupRun()
    {
        // Entries map a plug-in name to the names looked up in the grids. "UAD Single" shares the
        // demo name of "UAD Gone", and "UAD Gone(m)" shares the licence of "UAD Kept".
        catalogue.Add("UAD Kept", {"UAD Kept Lic", ""});
        catalogue.Add("UAD Gone", {"UAD Gone Demo", ""});
        catalogue.Add("UAD Blocked", {"UAD Blocked Demo", ""});
        catalogue.Add("UAD Deep", {"UAD Deep Demo", ""});
        catalogue.Add("UAD Single", {"UAD Gone Demo", ""});
        catalogue.Add("UAD Gone(m)", {"UAD Kept Lic", ""});
        // One licence row marked "True" and three demo rows marked "False"; with these, the tests
        // expect UAD Kept to stay and UAD Gone, UAD Blocked and UAD Deep to be moved out.
        lic = Grid{{{"True", "UAD Kept Lic"}}};
        demo = Grid{{{"False", "UAD Gone Demo"}, {"False", "UAD Blocked Demo"}, {"False", "UAD Deep Demo"}}};
    }

    CleanupInput Input(CleanupFolderInput first, CleanupFolderInput second, CleanupFolderInput third,
                       bool keepMono = true)
    {
        // The folders go in VST3, VST2, AAX order, which is the order the log headings appear in;
        // keepMono stays true unless a test passes false.
        return CleanupInput{catalogue, lic, demo, keepMono, {{std::move(first), std::move(second), std::move(third)}}};
    }

    test::Sandbox box{test::DefaultParent()};
    const fs::path vst3 = box.Root() / "Common Files" / "VST3" / "Universal Audio";
    const fs::path vst2 = box.Root() / "VSTPlugins" / "Universal Audio";
    const fs::path aax = box.Root() / "Avid" / "Plug-Ins" / "Universal Audio";
    // Named with the stamp NameRun gives for 14:23:05 on the day test::At uses, so a folder built
    // by hand matches one named by a run.
    const fs::path removal = box.Root() / "Desktop" / "UAD_Removed_Plugins_20240131_142305";
    PluginCatalogue catalogue;
    Grid lic, demo;
    // A clock fixed at one instant keeps every stamp the same; Texts strips the stamps before
    // comparing anyway.
    CleanupLog log{[] { return test::At(14, 23, 5); }};
};

TEST_F(CleanupRun, TwoPassesOverAVst3Folder)
{
    for (const char* name : {"UAD Kept.vst3", "UAD Gone.vst3", "UAD Blocked.vst3", "Other Vendor.vst3",
                             "uad lower.vst3"})
        test::MakeBundle(vst3 / name);
    // A bundle two folders down; its move keeps Sub/Deeper below the removal's vendor folder.
    test::MakeBundle(vst3 / "Sub" / "Deeper" / "UAD Deep.vst3");
    // A plain file with a bundle's extension. The VST3 walk lists folders only, so this file is
    // never processed.
    test::WriteFile(vst3 / "UAD Single.vst3", "single-file plug-in");
    const fs::path out = removal / "VST3" / "Universal Audio";
    // A file already at UAD Blocked's destination makes its move fail in each pass, and the file's
    // content must survive both attempts.
    test::WriteFile(out / "UAD Blocked.vst3", "already there");

    // VST2 and AAX are ticked, but their folders do not exist, so they add no heading and no line.
    ProcessFolders(Input({vst3, true}, {vst2, true}, {aax, true}), removal, log);

    const auto texts = test::Texts(log);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
              (std::vector<std::string>{kSeparator, "Proccessing VST3s...", kSeparator}));
    // A kept item is seen in both passes, a moved one only in the first, a failed move twice.
    EXPECT_EQ(LinesOf(texts, "UAD Kept"), (std::vector<std::string>{"Processing UAD Kept", "Processing UAD Kept"}));
    EXPECT_EQ(LinesOf(texts, "UAD Gone"), (std::vector<std::string>{"Processing UAD Gone", "Removing   UAD Gone"}));
    EXPECT_EQ(LinesOf(texts, "UAD Deep"), (std::vector<std::string>{"Processing UAD Deep", "Removing   UAD Deep"}));
    EXPECT_EQ(LinesOf(texts, "UAD Blocked"),
              (std::vector<std::string>{"Processing UAD Blocked", "Removing   UAD Blocked",
                                        "Error processing UAD Blocked. ", "Processing UAD Blocked",
                                        "Removing   UAD Blocked", "Error processing UAD Blocked. "}));
    // Worked total: 3 heading lines, 2 each for Kept, Gone and Deep, and 6 for Blocked make 15, so
    // no other line may appear.
    EXPECT_EQ(texts.size(), 3u + 2 + 2 + 2 + 6) << ::testing::PrintToString(texts);
    // The other vendor, the name with a lower-case prefix and the single-file plug-in must be
    // named in no line.
    for (const char* trace : {"Other Vendor", "uad lower", "UAD Single"})
        EXPECT_FALSE(Mentions(texts, trace)) << trace;

    EXPECT_TRUE(test::BundleIsWhole(vst3 / "UAD Kept.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(out / "UAD Gone.vst3"));
    EXPECT_FALSE(fs::exists(vst3 / "UAD Gone.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(out / "Sub" / "Deeper" / "UAD Deep.vst3"));
    EXPECT_FALSE(fs::exists(vst3 / "Sub" / "Deeper" / "UAD Deep.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(vst3 / "UAD Blocked.vst3"));
    EXPECT_EQ(test::ReadFile(out / "UAD Blocked.vst3"), "already there");
    EXPECT_TRUE(test::BundleIsWhole(vst3 / "Other Vendor.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(vst3 / "uad lower.vst3"));
    EXPECT_EQ(test::ReadFile(vst3 / "UAD Single.vst3"), "single-file plug-in");
}

TEST_F(CleanupRun, AFolderThatCannotBeMadeIsNamedInTheItemsErrorLine)
{
    test::MakeBundle(vst3 / "UAD Gone.vst3");
    // A plain file takes the place of the removal's VST3 folder, so creating that folder fails
    // with an already-exists error and the item does not move.
    test::WriteFile(removal / "VST3", "a file where the format's folder belongs");

    ProcessFolders(Input({vst3, true}, {vst2, true}, {aax, true}), removal, log);

#ifdef _WIN32
    // The expected text uses the same code the platform reports, a Windows error or an errno, so
    // the whole line can be compared.
    const int exists = ERROR_ALREADY_EXISTS;
#else
    const int exists = EEXIST;
#endif
    const std::string expected = "Error processing UAD Gone. Cannot create \"" +
                                 platform::PathToUtf8(removal / "VST3") + "\": " + platform::SystemErrorText(exists);
    const auto texts = test::Texts(log);
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << ::testing::PrintToString(texts);
    EXPECT_TRUE(test::BundleIsWhole(vst3 / "UAD Gone.vst3"));
    // The blocking file is neither replaced nor removed.
    EXPECT_EQ(test::ReadFile(removal / "VST3"), "a file where the format's folder belongs");
}

TEST_F(CleanupRun, FoldersInOrderEachWithItsTagAndKind)
{
    test::MakeBundle(vst3 / "UAD Gone.vst3");
    // VST2 takes files and AAX takes folders, so the folder named UAD Blocked.dll and the file
    // named UAD Deep.aaxplugin are both skipped.
    test::WriteFile(vst2 / "UAD Gone.dll", "vst2 library");
    // An upper-case extension still matches the .dll mask.
    test::WriteFile(vst2 / "Legacy" / "UAD Deep.DLL", "vst2 deep library");
    test::WriteFile(vst2 / "UAD Blocked.dll" / "readme.txt", "a folder is never a VST2 plug-in");
    test::MakeBundle(aax / "UAD Gone.aaxplugin");
    test::WriteFile(aax / "UAD Deep.aaxplugin", "a single file is never an AAX bundle");

    ProcessFolders(Input({vst3, true}, {vst2, true}, {aax, true}), removal, log);

    // The first eight lines are the VST3 heading, Gone's two lines, and then the VST2 heading.
    const std::vector<std::string> expected{
        kSeparator, "Proccessing VST3s...", kSeparator, "Processing UAD Gone", "Removing   UAD Gone",
        kSeparator, "Proccessing VST2s...", kSeparator,
    };
    const auto texts = test::Texts(log);
    ASSERT_GE(texts.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 8), expected);
    // Two places past the AAX heading text skips its closing frame line. Everything after that
    // must be Gone's two lines, so the AAX file UAD Deep gives no line.
    const auto aaxHeader = std::find(texts.begin(), texts.end(), "Proccessing AAXs...");
    ASSERT_NE(aaxHeader, texts.end());
    EXPECT_EQ(std::vector<std::string>(aaxHeader + 2, texts.end()),
              (std::vector<std::string>{"Processing UAD Gone", "Removing   UAD Gone"}));
    // UAD Deep is met only once, in VST2, in its Legacy subfolder.
    EXPECT_EQ(LinesOf(texts, "UAD Deep"), (std::vector<std::string>{"Processing UAD Deep", "Removing   UAD Deep"}));
    // The folder named like a library yields no line, not even an error.
    EXPECT_FALSE(Mentions(texts, "UAD Blocked"));

    EXPECT_TRUE(test::BundleIsWhole(removal / "VST3" / "Universal Audio" / "UAD Gone.vst3"));
    // VST2 items land under a folder tagged VST, not VST2.
    EXPECT_EQ(test::ReadFile(removal / "VST" / "Universal Audio" / "UAD Gone.dll"), "vst2 library");
    // The removed item takes the mask's extension in its letter case.
    EXPECT_EQ(test::ReadFile(removal / "VST" / "Universal Audio" / "Legacy" / "UAD Deep.dll"), "vst2 deep library");
    EXPECT_TRUE(test::BundleIsWhole(removal / "AAX" / "Universal Audio" / "UAD Gone.aaxplugin"));
    // Skipped items stay where they were.
    EXPECT_TRUE(fs::exists(vst2 / "UAD Blocked.dll" / "readme.txt"));
    EXPECT_TRUE(fs::exists(aax / "UAD Deep.aaxplugin"));
    EXPECT_FALSE(fs::exists(vst3 / "UAD Gone.vst3") || fs::exists(vst2 / "UAD Gone.dll") ||
                 fs::exists(aax / "UAD Gone.aaxplugin"));
}

TEST_F(CleanupRun, UntickedAndMissingFoldersLeaveNoLine)
{
    test::MakeBundle(vst3 / "UAD Gone.vst3");
    test::MakeBundle(aax / "UAD Gone.aaxplugin");

    // VST3 is unticked, so its bundle stays and no VST3 removal folder is made; VST2 is ticked but
    // missing.
    ProcessFolders(Input({vst3, false}, {vst2, true}, {aax, true}), removal, log);

    EXPECT_EQ(test::Texts(log), (std::vector<std::string>{kSeparator, "Proccessing AAXs...", kSeparator,
                                                            "Processing UAD Gone", "Removing   UAD Gone"}));
    EXPECT_TRUE(test::BundleIsWhole(vst3 / "UAD Gone.vst3"));
    EXPECT_FALSE(fs::exists(removal / "VST3"));

    // Cleared so that only the second run's lines are checked.
    log.Clear();
    test::WriteFile(box.Root() / "not a folder", "x");
    // A path that is a plain file and a path that is missing both count as absent folders and give
    // no line at all.
    ProcessFolders(Input({vst3, false}, {box.Root() / "not a folder", true}, {box.Root() / "missing", true}), removal,
                   log);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CleanupRun, AnEmptyRunSavesOnlyTheFinishedLine)
{
    const fs::path desktop = box.Root() / "Desktop";
    fs::create_directories(desktop);
    // Each clock call moves one second on. NameRun reads the clock twice, giving 05 for the folder
    // and 06 for the log, and the finished line gets 07.
    int ticks = 0;
    const Clock clock = [&] { return test::At(14, 23, 5 + ticks++); };

    const RunNames names = NameRun(desktop, clock);
    CleanupLog runLog(clock);
    // VST3 and AAX are ticked but missing, and VST2 is unticked, so nothing is processed.
    ProcessFolders(Input({vst3, true}, {vst2, false}, {aax, true}), names.removalDir, runLog);
    FinishRun(names, runLog);

    EXPECT_EQ(names.removalDir, desktop / "UAD_Removed_Plugins_20240131_142305");
    EXPECT_EQ(names.logFile, names.removalDir / "Vantorel_20240131_142306.log");
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(names.removalDir))
        entries.push_back(e.path());
    // The removal folder holds the log file and nothing else.
    EXPECT_EQ(entries, std::vector<fs::path>{names.logFile});
    // The log file holds a single line: the regional stamp and the text, passed through Utf8ToAnsi
    // and ended with CRLF.
    EXPECT_EQ(test::ReadFile(names.logFile),
              platform::Utf8ToAnsi(platform::RegionalStamp(test::At(14, 23, 7)) + " - Cleanup finished") + "\r\n");
}

TEST_F(CleanupRun, RunNamesKeepTheirSeparatorsAndAnEmptyDesktopMeansTheRoot)
{
    const Clock clock = [] { return test::At(9, 5, 7); };
    const auto sep = fs::path::preferred_separator;
    // The Desktop path ends with a separator; the folder name must still be joined to it with just
    // one.
    auto desktop = (box.Root() / "Desktop").native();
    desktop += sep;
    EXPECT_EQ(NameRun(desktop, clock).removalDir, box.Root() / "Desktop" / "UAD_Removed_Plugins_20240131_090507");

    // An empty Desktop puts both names under the root: one separator, then the name.
    const RunNames rooted = NameRun(fs::path(), clock);
    fs::path::string_type expected(1, sep);
    expected += U8("UAD_Removed_Plugins_20240131_090507").native();
    // Compared as native strings so that every separator counts.
    EXPECT_EQ(rooted.removalDir.native(), expected);
    expected += sep;
    // Both names carry the same stamp because the clock is fixed.
    expected += U8("Vantorel_20240131_090507.log").native();
    EXPECT_EQ(rooted.logFile.native(), expected);
}

TEST_F(CleanupRun, WithoutAVendorFolderTheScannedFolderIsTheAnchor)
{
    // No folder in this path is named "Universal Audio", so the scanned folder itself anchors the
    // items' relative paths.
    const fs::path plugins = box.Root() / "Plugins";
    test::MakeBundle(plugins / "UAD Gone.vst3");
    test::MakeBundle(plugins / "A" / "B" / "UAD Deep.vst3");
    // Folders whose names only contain "Universal Audio" are no anchor: the items keep their
    // place below the scanned folder, folder name included.
    test::MakeBundle(plugins / "Universal Audiophile" / "UAD Deep.vst3");
    test::MakeBundle(plugins / "Old Universal Audio" / "UAD Gone.vst3");
    // "Universal Audio" only as the start of a longer name: what follows it never leaves the
    // removal folder.
    const fs::path odd = box.Root() / "Universal Audio2";
    test::MakeBundle(odd / "x" / "UAD Blocked.vst3");

    // Only the first folder is given; the other two are default-constructed.
    ProcessFolders(Input({plugins, true}, {}, {}), removal, log);
    // Called directly with the odd folder as a VST3 folder; the item is expected under out/x, with
    // the odd folder itself as the anchor.
    CleanUpFolder(Input({}, {}, {}), odd, Format::Vst3, removal, log);

    // Every item lands under the VST3 tag and the vendor folder name, whatever folder was scanned.
    const fs::path out = removal / "VST3" / "Universal Audio";
    EXPECT_TRUE(test::BundleIsWhole(out / "UAD Gone.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(out / "A" / "B" / "UAD Deep.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(out / "Universal Audiophile" / "UAD Deep.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(out / "Old Universal Audio" / "UAD Gone.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(out / "x" / "UAD Blocked.vst3"));
    EXPECT_FALSE(Mentions(test::Texts(log), "Error processing"));
}

TEST_F(CleanupRun, ThePlanForetellsTheRunAndMovesNothing)
{
    test::MakeBundle(vst3 / "UAD Kept.vst3");
    test::MakeBundle(vst3 / "Sub" / "UAD Gone.vst3");
    test::MakeBundle(vst3 / "Other Vendor.vst3");
    test::WriteFile(vst2 / "UAD Gone(m).dll", "mono library");
    test::WriteFile(vst2 / "UAD Unknown.dll", "unknown library");
    const CleanupInput input = Input({vst3, true}, {vst2, true}, {aax, true}, false);

    // PlanRun only lists items and decides on them; it does not create the removal folder.
    const auto plan = PlanRun(input, removal);
    EXPECT_FALSE(fs::exists(removal));
    // Four items: Kept and Sub/Gone from VST3, Gone(m) and Unknown from VST2. Other Vendor is left
    // out, and the AAX folder is missing.
    ASSERT_EQ(plan.size(), 4u);
    std::vector<std::string> seen;
    for (const auto& item : plan) {
        seen.push_back(item.tag + ":" + item.fileKey);
        EXPECT_TRUE(fs::exists(item.source));
    }
    std::sort(seen.begin(), seen.end());
    // Sorted because only the set of items is checked, not their order; the VST2 tag is VST.
    EXPECT_EQ(seen, (std::vector<std::string>{"VST3:UAD Gone", "VST3:UAD Kept", "VST:UAD Gone(m)", "VST:UAD Unknown"}));

    ProcessFolders(input, removal, log);
    for (const auto& item : plan) {
        SCOPED_TRACE(item.fileKey);
        // Each item's planned decision must match what the run then does with it.
        const bool removed = item.decision.outcome == Outcome::Removing;
        EXPECT_EQ(fs::exists(item.source), !removed);
        EXPECT_EQ(fs::exists(item.destination), removed);
        // A moved item gives two lines and a kept item two, one Processing line per pass. An item
        // the lists do not know gives six over the two passes.
        EXPECT_EQ(LinesOf(test::Texts(log), item.fileKey).size(), removed ? 2u : item.decision.NotFound() ? 6u : 2u);
    }
    const auto gone = std::find_if(plan.begin(), plan.end(), [](const PlannedItem& p) { return p.fileKey == "UAD Gone"; });
    ASSERT_NE(gone, plan.end());
    // The destination keeps Sub below the vendor folder.
    EXPECT_EQ(gone->destination, removal / "VST3" / "Universal Audio" / "Sub" / "UAD Gone.vst3");
    // UAD Gone's demo entry is found and not kept, and no licence entry is found for it.
    EXPECT_TRUE(gone->decision.demo.found && !gone->decision.demo.keep && !gone->decision.licensed.found);
}

// A run writes each move ahead with the size its listing measured; restore holds the item in
// the removal folder against that size with a walk of its own. The two must count alike.
TEST_F(CleanupRun, TheListingMeasuresEachItemAsRestoreWill)
{
    // UAD Full holds files of 7, 5000 and 0 bytes in four folders (Contents, x86_64-win, Resources
    // and Empty), which gives ItemSize{3, 4, 5007} below.
    test::WriteFile(vst3 / "UAD Full.vst3" / "Contents" / "x86_64-win" / "UAD Full.vst3", "library");
    test::WriteFile(vst3 / "UAD Full.vst3" / "Contents" / "Resources" / "a.png", std::string(5000, 'p'));
    test::WriteFile(vst3 / "UAD Full.vst3" / "Contents" / "Resources" / "empty.txt", "");
    fs::create_directories(vst3 / "UAD Full.vst3" / "Contents" / "Empty");
    // An empty bundle one level down, and a bundle nested in another, so the VST3 walk lists four
    // items: Full, Hollow, Outer and Inner.
    fs::create_directories(vst3 / "Sub" / "UAD Hollow.vst3");
    test::WriteFile(vst3 / "UAD Outer.vst3" / "Contents" / "UAD Inner.vst3" / "Contents" / "inner.bin", "inner");
    test::WriteFile(vst3 / "UAD Outer.vst3" / "outer.bin", "outer bytes");
    test::WriteFile(vst2 / "UAD Lib.dll", std::string(1234, 'd'));
    test::WriteFile(vst2 / "Sub" / "UAD Empty.dll", "");
    // Collects a failure to make links on systems where that needs rights; the VST2 count then
    // drops from three to two.
    std::error_code noLinks;
    fs::create_symlink(vst3 / "UAD Full.vst3" / "Contents" / "x86_64-win" / "UAD Full.vst3",
                       vst3 / "UAD Outer.vst3" / "link.bin", noLinks);
    // When it can be made, a link to a library is listed as a VST2 item of its own.
    fs::create_symlink(vst2 / "UAD Lib.dll", vst2 / "UAD Linked.dll", noLinks);

    // Each row gives a folder, its mask, the item kind and the expected item count.
    const struct {
        fs::path folder;
        const char* extension;
        platform::EntryKind kind;
        std::size_t items;
    } rows[] = {{vst3, ".vst3", platform::EntryKind::Directories, 4},
                {vst2, ".dll", platform::EntryKind::Files, noLinks ? 2u : 3u}};
    for (const auto& row : rows) {
        const auto listed = platform::ListItems(row.folder, row.extension, row.kind, true);
        EXPECT_EQ(listed.size(), row.items) << row.extension;
        for (const platform::ListedItem& item : listed) {
            const fs::path path = row.folder / item.relative;
            // Each listed size must equal the size restore measures for the same path.
            EXPECT_EQ(item.size, platform::LookAndSize(path).size) << platform::PathToUtf8(path);
        }
        // Without sizes the walk finds the same items and counts nothing.
        const auto bare = platform::ListItems(row.folder, row.extension, row.kind, false);
        ASSERT_EQ(bare.size(), listed.size());
        for (std::size_t i = 0; i < bare.size(); ++i) {
            EXPECT_EQ(bare[i].relative, listed[i].relative);
            // Every count is zero when sizes are not asked for.
            EXPECT_EQ(bare[i].size, ItemSize{});
        }
    }
    EXPECT_EQ(platform::LookAndSize(vst3 / "UAD Full.vst3").size, (ItemSize{3, 4, 5007}));
}

#ifndef _WIN32
TEST_F(CleanupRun, LinkedFoldersAreNotWalked)
{
    const fs::path elsewhere = box.Root() / "Elsewhere";
    test::MakeBundle(elsewhere / "UAD Gone.vst3");
    fs::create_directories(vst3);
    // One link leads out of the folder and one leads back into it; a walk that followed links
    // would reach the outside bundle or descend without end.
    fs::create_directory_symlink(elsewhere, vst3 / "Linked");
    fs::create_directory_symlink(vst3, vst3 / "Loop");

    ProcessFolders(Input({vst3, true}, {}, {}), removal, log);

    // Only the heading appears: nothing reached through either link is processed.
    EXPECT_EQ(test::Texts(log), (std::vector<std::string>{kSeparator, "Proccessing VST3s...", kSeparator}));
    EXPECT_TRUE(test::BundleIsWhole(elsewhere / "UAD Gone.vst3"));
}
#endif

// The Desktop on another volume than the plug-in folders.
TEST_F(CleanupRun, AcrossVolumesItemsArriveWholeAndSourcesGo)
{
    const auto other = test::OtherVolume();
    if (!other)
        GTEST_SKIP() << "no second volume on this machine";
    // The Desktop sandbox lives on the other volume and is removed at the end like the first.
    test::Sandbox desktop(*other);
    test::MakeBundle(vst3 / "UAD Gone.vst3");
    test::MakeBundle(vst3 / "Sub" / "UAD Deep.vst3");
    // A library far larger than the bundles' files, compared byte for byte after the move.
    test::WriteFile(vst2 / "UAD Gone.dll", std::string(200000, 'v'));
    test::MakeBundle(aax / "UAD Gone.aaxplugin");
    test::MakeBundle(vst3 / "UAD Kept.vst3");

    int ticks = 0;
    const Clock clock = [&] { return test::At(14, 23, 5 + ticks++); };
    const RunNames names = NameRun(desktop.Root(), clock);
    CleanupLog runLog(clock);
    ProcessFolders(Input({vst3, true}, {vst2, true}, {aax, true}), names.removalDir, runLog);
    FinishRun(names, runLog);

    const auto texts = test::Texts(runLog);
    EXPECT_FALSE(Mentions(texts, "Error processing")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(test::BundleIsWhole(names.removalDir / "VST3" / "Universal Audio" / "UAD Gone.vst3"));
    EXPECT_TRUE(test::BundleIsWhole(names.removalDir / "VST3" / "Universal Audio" / "Sub" / "UAD Deep.vst3"));
    EXPECT_EQ(test::ReadFile(names.removalDir / "VST" / "Universal Audio" / "UAD Gone.dll"), std::string(200000, 'v'));
    EXPECT_TRUE(test::BundleIsWhole(names.removalDir / "AAX" / "Universal Audio" / "UAD Gone.aaxplugin"));
    for (const fs::path& source : {vst3 / "UAD Gone.vst3", vst3 / "Sub" / "UAD Deep.vst3", vst2 / "UAD Gone.dll",
                                   aax / "UAD Gone.aaxplugin"})
        EXPECT_FALSE(fs::exists(source)) << source;
    // A source folder emptied by a move is left in place.
    EXPECT_TRUE(fs::is_directory(vst3 / "Sub"));
    EXPECT_TRUE(test::BundleIsWhole(vst3 / "UAD Kept.vst3"));
    EXPECT_TRUE(test::ReadFile(names.logFile).ends_with(" - Cleanup finished\r\n"));
}

// A move across volumes that cannot be completed leaves the item whole where it was, and
// nothing of it in the removal folder; the second pass tries again.
TEST_F(CleanupRun, AcrossVolumesAFailedMoveLeavesTheItemWhereItWas)
{
    const auto other = test::OtherVolume();
    if (!other)
        GTEST_SKIP() << "no second volume on this machine";
    test::Sandbox desktop(*other);
    const fs::path bundle = vst3 / "UAD Gone.vst3";
    test::MakeBundle(bundle);
    // The keys expected to fail; on Windows a held VST2 library is added.
    std::vector<std::string> failing{"UAD Gone"};
#ifdef _WIN32
    // Another program holds a file of the bundle, and a VST2 library, open for itself alone.
    test::WriteFile(vst2 / "UAD Deep.dll", std::string(100000, 'd'));
    failing.push_back("UAD Deep");
    const auto hold = [](const fs::path& file) {
        // A share mode of 0 opens the file for this handle alone, so no other open of the file
        // succeeds until the handle is closed.
        return CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE heldBinary = hold(bundle / "Contents" / "Resources" / "moduleinfo.json");
    const HANDLE heldLibrary = hold(vst2 / "UAD Deep.dll");
    ASSERT_NE(heldBinary, INVALID_HANDLE_VALUE);
    ASSERT_NE(heldLibrary, INVALID_HANDLE_VALUE);
#else
    // A link inside a bundle cannot be carried to another volume faithfully.
    fs::create_symlink("moduleinfo.json", bundle / "Contents" / "Resources" / "link");
#endif
    const fs::path removalDir = desktop.Root() / "UAD_Removed_Plugins_20240131_142305";

    ProcessFolders(Input({vst3, true}, {vst2, true}, {aax, true}), removalDir, log);

#ifdef _WIN32
    // The handles are closed before the checks and before the sandbox removes the files.
    CloseHandle(heldBinary);
    CloseHandle(heldLibrary);
    EXPECT_EQ(test::ReadFile(vst2 / "UAD Deep.dll"), std::string(100000, 'd'));
    EXPECT_FALSE(fs::exists(removalDir / "VST" / "Universal Audio" / "UAD Deep.dll"));
#else
    EXPECT_TRUE(fs::is_symlink(bundle / "Contents" / "Resources" / "link"));
    // The link is removed so that BundleIsWhole, which wants exactly five entries, can check the
    // bundle.
    fs::remove(bundle / "Contents" / "Resources" / "link");
#endif
    const auto texts = test::Texts(log);
    // Each failing item is tried in both passes, and each try ends in an error line.
    for (const auto& key : failing) {
        EXPECT_EQ(LinesOf(texts, key),
                  (std::vector<std::string>{"Processing " + key, "Removing   " + key, "Error processing " + key + ". ",
                                            "Processing " + key, "Removing   " + key,
                                            "Error processing " + key + ". "}));
    }
    EXPECT_TRUE(test::BundleIsWhole(bundle));
    // Nothing of the bundle is left at the destination.
    EXPECT_FALSE(fs::exists(removalDir / "VST3" / "Universal Audio" / "UAD Gone.vst3"));
    // Only the destination folder made before the move stays behind, empty.
    EXPECT_TRUE(fs::is_empty(removalDir / "VST3" / "Universal Audio"));
}

}  // namespace
}  // namespace vantorel
