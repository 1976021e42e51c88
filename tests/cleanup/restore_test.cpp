// Clean-up runs with their run record, stopped and faulted at chosen points, and restores that
// must give back the plug-in folders exactly.
#include "cleanup/restore.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cleanup/cleanup.h"
#include "cleanup/record.h"
#include "platform/fault.h"
#include "sandbox.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::U8;
using Json = nlohmann::ordered_json;

std::string Text(const fs::path& p)
{
    return platform::PathToUtf8(p);
}

// Wraps a path in double quotes, the form in which refusal messages name folders and in which the
// refused-folder test searches for them.
std::string Quoted(const fs::path& p)
{
    return "\"" + Text(p) + "\"";
}

// Every entry below root by its exact name: a file's bytes, or "<dir>". Through the platform
// layer, whose walks take paths of any length on Windows too.
std::map<fs::path, std::string> Snapshot(const fs::path& root)
{
    std::map<fs::path, std::string> tree;
    // A missing root gives an empty map, so a tree that was removed whole compares equal to one
    // that never existed.
    if (platform::Look(root).kind == platform::ItemKind::None)
        return tree;
    for (const auto& e : platform::Walk(root))
        tree[e.relative] = e.info.kind == platform::ItemKind::Folder ? "<dir>" : "file:" + test::ReadFile(root / e.relative);
    return tree;
}

// Anything a move across volumes leaves behind when it is cut short.
std::vector<fs::path> Remnants(const fs::path& root)
{
    std::vector<fs::path> found;
    std::error_code ec;
    if (!fs::exists(root, ec))
        return found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = Text(e.path().filename());
        // Any name carrying this marker counts as left over. The stop tests plant such remnants
        // through PartialCopyPath and DeletingPath and expect none to remain after a restore.
        if (name.find(".vantorel-") != std::string::npos)
            found.push_back(e.path());
    }
    return found;
}

// Sorted, so that assertions can index entries in a fixed order whatever order the file system
// lists them in.
std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(Text(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Stands for a process that dies: not a std::exception, so no item guard catches it.
struct Killed {};

// Ends a run at a chosen step: before the Nth item (a stop asked for), or by dying right after
// the Nth move was written ahead, or right after the Nth move was done.
class StepBudget : public RunObserver {
public:
    enum class At { Stop, BeforeMove, AfterMove };
    StepBudget(At at, int n) : at_(at), n_(n) {}
    // items_ counts calls, not items. With n_ = 0 the first call already returns true; with n_ = 2
    // the third call does.
    bool StopRequested() override { return at_ == At::Stop && items_++ == n_; }
    void MoveStarting(const PlannedItem& item) override
    {
        // moves_ rises only in MoveDone. With n_ = 1 the first move completes, and the run dies as
        // the second one starts.
        if (at_ == At::BeforeMove && moves_ == n_)
            Die(item);
    }
    void MoveDone(const PlannedItem& item) override
    {
        // Dies before this move is counted, so n_ = 0 ends the run right after the first move is
        // done.
        if (at_ == At::AfterMove && moves_ == n_)
            Die(item);
        ++moves_;
    }
    // The item in hand when the run died, so the test can plant a remnant beside it. Stays empty
    // when the budget never fires.
    std::optional<PlannedItem> victim;

private:
    [[noreturn]] void Die(const PlannedItem& item)
    {
        victim = item;
        throw Killed{};
    }
    At at_;
    int n_;
    int items_ = 0, moves_ = 0;
};

// Sets up one catalogue of three plug-ins and two grids, so that one plug-in is kept and two are
// removed. It also gives per-format folders inside a sandbox. Clean drives a whole run and leaves
// names set, and the tests then restore from names.removalDir.
class RecordAndRestore : public ::testing::Test {
public:
    RecordAndRestore()
    {
        // Two catalogue entries share one demo row, so the deep bundle is removed under the same
        // row as the other removed plug-in.
        catalogue.Add("UAD Kept", {"UAD Kept Lic", ""});
        catalogue.Add("UAD Gone", {"UAD Gone Demo", ""});
        catalogue.Add("UAD Deep", {"UAD Gone Demo", ""});
        lic = Grid{{{"True", "UAD Kept Lic"}}};
        demo = Grid{{{"False", "UAD Gone Demo"}}};
        DefaultFolders();
    }

    // Each folder ends in the vendor folder below a per-format directory of the sandbox. Tests
    // that repoint the folders call this again to reset them.
    void DefaultFolders()
    {
        folders[Format::Vst3] = box.Root() / "Plugins" / "VST3" / "Universal Audio";
        folders[Format::Vst2] = box.Root() / "Plugins" / "VST2" / "Universal Audio";
        folders[Format::Aax] = box.Root() / "Plugins" / "AAX" / "Universal Audio";
    }

    // Installs six items, four of which are removed. These are the removed bundle and the deep one
    // for Format::Vst3, the removed library for Format::Vst2 and the Format::Aax bundle. The kept
    // bundle and the kept library stay. Tests that count four moves rely on this.
    void InstallAll()
    {
        test::MakeBundle(folders[Format::Vst3] / "UAD Kept.vst3");
        test::MakeBundle(folders[Format::Vst3] / "UAD Gone.vst3");
        test::MakeBundle(folders[Format::Vst3] / "Sub" / "UAD Deep.vst3");
        test::WriteFile(folders[Format::Vst2] / "UAD Gone.dll", std::string(5000, 'g'));
        test::WriteFile(folders[Format::Vst2] / "UAD Kept.dll", "kept library");
        test::MakeBundle(folders[Format::Aax] / "UAD Gone.aaxplugin");
    }

    // Bundles nest deep: the item's own path, and every entry inside it, passes 260 characters.
    void InstallBeyond260()
    {
        const auto deep = [](fs::path p) {
            // Appends one long folder name at a time until the path's native length reaches 280,
            // so that even the item's own path is past the limit.
            while (p.native().size() < 280)
                p /= "A folder with a long name to pass the old limit";
            return p;
        };
        test::MakeBundle(deep(folders[Format::Vst3]) / "UAD Gone.vst3");
        test::WriteFile(deep(folders[Format::Vst2]) / "UAD Gone.dll", std::string(3000, 'l'));
    }

    // Every format is enabled with the fixture's current folder, so a test that repoints folders
    // before Clean is cleaned with the new ones.
    CleanupInput Input() const
    {
        CleanupInput input{catalogue, lic, demo, true, {}};
        for (const auto& f : Formats)
            input.folders[f.format] = {folders[f.format], true};
        return input;
    }

    // The restore gets the same folders as the clean-up unless a test changes the copy this
    // returns.
    RestoreOptions Options() const
    {
        RestoreOptions o;
        o.folders = folders;
        return o;
    }

    // A whole run as the window does it, with its record.
    RunReport Clean(const fs::path& desktop, RunObserver* observer = nullptr)
    {
        // NameFreeRun picks a removal folder that does not exist yet on the desktop. names stays
        // set after Clean so that the tests can restore from it.
        names = NameFreeRun(desktop, clock);
        CleanupLog log(clock);
        // The record is opened on the removal folder before any item is processed, so that
        // ProcessFolders can write each move ahead of doing it.
        RunRecord record(names.removalDir);
        RunReport report = ProcessFolders(Input(), names.removalDir, log, &record, observer);
        FinishRun(names, log, &record);
        // Runs only when FinishRun returns. The log's texts, which the tests compare without
        // stamps, are kept for assertions.
        lines = test::Texts(log);
        return report;
    }

    test::Sandbox box{test::DefaultParent()};
    PluginCatalogue catalogue;
    Grid lic, demo;
    PerFormat<fs::path> folders;
    int ticks = 0;
    // Each call moves one second on from 14:23:05. The modulo keeps the seconds below 60, so the
    // 51st call (ticks 50) wraps back to :05.
    Clock clock = [this] { return test::At(14, 23, 5 + ticks++ % 50); };
    RunNames names;
    std::vector<std::string> lines;
};

// otherVolume puts the desktop, and with it the removal folder, on a second volume, so that the
// moves cross volumes.
struct RoundTripCase {
    const char* name;
    // Installs the tree and may point the folders elsewhere.
    void (*install)(RecordAndRestore&);
    bool otherVolume;
};

const RoundTripCase kRoundTrips[] = {
    {"every format, a sub-folder", [](RecordAndRestore& t) { t.InstallAll(); }, false},
    {"a nested item in a kept bundle",
     [](RecordAndRestore& t) {
         const fs::path outer = t.folders[Format::Vst3] / "UAD Kept.vst3";
         test::MakeBundle(outer);
         // A removed bundle nested inside a kept bundle must be moved out on its own and put back
         // inside it.
         test::MakeBundle(outer / "Contents" / "Resources" / "UAD Gone.vst3");
     },
     false},
    {"upper-case extensions",
     [](RecordAndRestore& t) {
         test::MakeBundle(t.folders[Format::Vst3] / "UAD Gone.VST3");
         test::WriteFile(t.folders[Format::Vst2] / "UAD Gone.DLL", "upper-case library");
         test::MakeBundle(t.folders[Format::Aax] / "UAD Gone.AAXPLUGIN");
     },
     false},
    {"folders that do not end in Universal Audio",
     [](RecordAndRestore& t) {
         // Format::Vst3 points above the vendor folder and Format::Vst2 at a folder whose name
         // only begins like it. The removal layout must therefore come from whole folder names.
         t.folders[Format::Vst3] = t.box.Root() / "Plugins" / "VST3";
         t.folders[Format::Vst2] = t.box.Root() / "Plugins" / "Universal Audiophile";
         test::MakeBundle(t.folders[Format::Vst3] / "Universal Audio" / "UAD Gone.vst3");
         test::MakeBundle(t.folders[Format::Vst3] / "UAD Deep.vst3");
         test::WriteFile(t.folders[Format::Vst2] / "VST2" / "UAD Gone.dll", "library");
     },
     false},
    {"across volumes", [](RecordAndRestore& t) { t.InstallAll(); }, true},
    {"a path over 260 characters", [](RecordAndRestore& t) { t.InstallBeyond260(); }, false},
    {"a path over 260 characters, across volumes", [](RecordAndRestore& t) { t.InstallBeyond260(); }, true},
};

TEST_F(RecordAndRestore, CleanThenRestoreGivesBackThePluginFolders)
{
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        std::optional<test::Sandbox> other;
        if (c.otherVolume) {
            const auto volume = test::OtherVolume();
            // Cases that need a second volume are passed over when test::OtherVolume finds none.
            if (!volume)
                continue;
            other.emplace(*volume);
        }
        const fs::path plugins = box.Root() / "Plugins";
        // Each case starts from an empty plug-in tree and the default folders, because the
        // previous case may have repointed them.
        platform::RemoveTree(plugins);
        DefaultFolders();
        c.install(*this);
        const auto original = Snapshot(plugins);
        // The desktop for the run is the other volume's sandbox root when the case needs one.
        const fs::path desktop = other ? other->Root() : box.Root() / "Desktop";
        fs::create_directories(desktop);

        const RunReport report = Clean(desktop);
        // The closing line must appear in the log exactly once.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Cleanup finished")), 1);
        EXPECT_GT(report.Count(ItemResult::Moved), 0u);
        EXPECT_EQ(report.Count(ItemResult::Failed), 0u) << ::testing::PrintToString(lines);
        // The run must have changed the tree, so that the later equality with original proves the
        // restore worked and not that nothing ran.
        EXPECT_NE(Snapshot(plugins), original);
        for (const auto& item : report.Items()) {
            if (item.result == ItemResult::Moved) {
                // The removal folder names it by the rules: the mask's extension in small letters.
                EXPECT_EQ(Text(item.destination.extension()), InfoOf(item.format).extension);
                EXPECT_NE(platform::Look(item.destination).kind, platform::ItemKind::None) << Text(item.destination);
            }
        }

        // The run's record exists, so the restore works from it rather than from the folder
        // layout.
        const RestoreReport restored = Restore(names.removalDir, Options(), clock);
        EXPECT_TRUE(restored.fromRecord);
        EXPECT_FALSE(restored.AnyItemError()) << restored.items.front().error;
        EXPECT_EQ(restored.Count(RestoreResult::Restored), report.Count(ItemResult::Moved));
        EXPECT_EQ(Snapshot(plugins), original);
        // Left: the log, the record and the restore's log.
        const auto left = Names(names.removalDir);
        ASSERT_EQ(left.size(), 3u) << ::testing::PrintToString(left);
        EXPECT_EQ(left[0], Text(names.logFile.filename()));
        // Only the 17-character prefix of the restore log's name is fixed. The rest is taken from
        // the name itself, so it may be anything.
        EXPECT_EQ(left[1], "Vantorel_restore_" + left[1].substr(17));
        EXPECT_EQ(left[2], std::string(RunRecordName));
        // The run folder is removed before the next case. The other-volume sandbox is destroyed at
        // the end of the iteration.
        fs::remove_all(names.removalDir);
    }
    // The sandbox's own clean-up goes through the C++ library, which stops short of long paths on Windows.
    platform::RemoveTree(box.Root() / "Plugins");
}

TEST_F(RecordAndRestore, ARunStoppedAnywhereIsUndoneByRestore)
{
    using At = StepBudget::At;
    for (const At at : {At::Stop, At::BeforeMove, At::AfterMove}) {
        for (int n = 0; n < 4; ++n) {  // the tree has four items to move
            SCOPED_TRACE(::testing::Message() << "stop kind " << static_cast<int>(at) << " at step " << n);
            // The whole sandbox is rebuilt each time, removal folders included, so each of the
            // twelve combinations (three kinds, four steps) starts from the same tree.
            fs::remove_all(box.Root());
            fs::create_directories(box.Root() / "Desktop");
            InstallAll();
            const auto original = Snapshot(box.Root() / "Plugins");
            StepBudget budget(at, n);
            bool killed = false;
            try {
                // When Killed escapes Clean, FinishRun and the copy into lines are skipped. That
                // is why lines is checked only for the Stop kind.
                const RunReport report = Clean(box.Root() / "Desktop", &budget);
                if (at == At::Stop) {
                    EXPECT_TRUE(report.cancelled);
                    // The log says where the run stopped, before its usual end.
                    ASSERT_GE(lines.size(), 2u);
                    EXPECT_EQ(lines[lines.size() - 2], "Cleanup cancelled");
                    EXPECT_EQ(lines.back(), "Cleanup finished");
                }
            } catch (const Killed&) {
                killed = true;
            }
            EXPECT_EQ(killed, at != At::Stop);
            if (killed && budget.victim) {
                // What a move across volumes leaves when it dies: a partial copy before the
                // move, the remnant of the source's deletion after it.
                const fs::path remnant = at == At::BeforeMove ? platform::PartialCopyPath(budget.victim->destination)
                                                             : platform::DeletingPath(budget.victim->source);
                // When ListsFiles holds for the item's format, the remnant is planted as a plain
                // file; otherwise it is a folder with one file inside, shaped like a bundle.
                test::WriteFile(ListsFiles(budget.victim->format) ? remnant : remnant / "Contents" / "half", "cut short");
            }

            // The restore must undo the partial run and also clear the planted remnant.
            const RestoreReport restored = Restore(names.removalDir, Options(), clock);
            EXPECT_FALSE(restored.AnyItemError());
            EXPECT_EQ(Snapshot(box.Root() / "Plugins"), original);
            EXPECT_TRUE(Remnants(box.Root()).empty()) << ::testing::PrintToString(Remnants(box.Root()));
        }
    }
}

// A copy finished while its source was not yet deleted: the same item in both places.
// What a progress display is told: each pass with its item count, each item by its index, and
// each result as the report has it.
TEST_F(RecordAndRestore, TheObserverIsToldEveryPassAndItem)
{
    struct Progress : RunObserver {
        std::vector<std::string> events;
        void PassStarted(Format format, int pass, std::size_t items) override
        {
            events.push_back(std::string(InfoOf(format).tag) + " pass " + std::to_string(pass) + ": " +
                             std::to_string(items));
        }
        void ItemStarted(const PlannedItem& item, std::size_t index) override
        {
            events.push_back(std::to_string(index) + " " + item.fileKey);
        }
        void ItemFinished(const ItemRecord& record) override { events.push_back(std::string(ItemResultName(record.result))); }
    } progress;
    test::MakeBundle(folders[Format::Vst3] / "UAD Gone.vst3");
    test::MakeBundle(folders[Format::Vst3] / "UAD Kept.vst3");
    test::WriteFile(folders[Format::Vst2] / "UAD Gone.dll", "library");
    const RunReport report = Clean(box.Root() / "Desktop", &progress);

    // The listing order of one folder is the file system's: compare the VST3 pass as a set.
    ASSERT_EQ(progress.events.size(), 1u + 4 + 1 + 2 + 1 + 2 + 1 + 0);
    EXPECT_EQ(progress.events[0], "VST3 pass 1: 2");
    const auto& e = progress.events;
    // Indices restart at 0 in each pass. Within the first pass only the order of the indices 0 and
    // 1 is fixed; which item goes with each may vary.
    EXPECT_EQ(e[1].substr(0, 2) + e[3].substr(0, 2), "0 1 ");
    EXPECT_EQ(std::set<std::string>({e[1].substr(2) + " " + e[2], e[3].substr(2) + " " + e[4]}),
              (std::set<std::string>{"UAD Gone moved", "UAD Kept kept"}));
    EXPECT_EQ(std::vector<std::string>(progress.events.begin() + 5, progress.events.end()),
              (std::vector<std::string>{"VST3 pass 2: 1", "0 UAD Kept", "kept", "VST pass 1: 1", "0 UAD Gone", "moved",
                                        "VST pass 2: 0"}));
    // Four item steps but three reported items: the kept bundle is seen in both passes yet counted
    // once.
    EXPECT_EQ(report.StepCount(), 4u);
    EXPECT_EQ(report.Items().size(), 3u);
    EXPECT_EQ(report.Count(ItemResult::Moved), 2u);
}

TEST_F(RecordAndRestore, AFinishedCopyBesideItsWholeSourceGoes)
{
    fs::create_directories(box.Root() / "Desktop");
    InstallAll();
    const auto original = Snapshot(box.Root() / "Plugins");
    // AfterMove with 0 kills the run right after the first move is done, so victim names an item
    // that was moved.
    StepBudget budget(StepBudget::At::AfterMove, 0);
    EXPECT_THROW(Clean(box.Root() / "Desktop", &budget), Killed);
    ASSERT_TRUE(budget.victim);
    // Copying the moved item back leaves identical trees at both ends. The restore must then
    // delete the destination rather than overwrite the source.
    fs::copy(budget.victim->destination, budget.victim->source, fs::copy_options::recursive);
    // A process that dies while it writes leaves a torn last line.
    std::ofstream(names.removalDir / std::string(RunRecordName), std::ios::app | std::ios::binary) << "{\"step\":\"mov";

    // The torn last line cannot be parsed, yet the restore goes on with the lines before it.
    const RestoreReport restored = Restore(names.removalDir, Options(), clock);
    EXPECT_FALSE(restored.AnyItemError());
    EXPECT_EQ(Snapshot(box.Root() / "Plugins"), original);
    EXPECT_FALSE(fs::exists(budget.victim->destination));
}

TEST_F(RecordAndRestore, AnItemWhoseRecordCannotBeWrittenDoesNotMove)
{
    InstallAll();
    const auto original = Snapshot(box.Root() / "Plugins");
    const fs::path removal = box.Root() / "Desktop" / "UAD_Removed_Plugins_20240131_142305";
    // The record's writer throws on every line, so no move can be written ahead.
    RunRecord record(removal, [](std::string_view) {
        throw platform::SystemError("Cannot write \"record\": No space left on device", 28);
    });
    CleanupLog log(clock);
    const RunReport report = ProcessFolders(Input(), removal, log, &record);

    EXPECT_EQ(report.Count(ItemResult::Moved), 0u);
    // All four items that would move fail with the writer's message, and none is moved, as the
    // unchanged snapshot shows.
    EXPECT_EQ(report.Count(ItemResult::Failed), 4u);
    for (const auto& item : report.Items()) {
        if (item.result == ItemResult::Failed) {
            EXPECT_EQ(item.error, "Cannot write \"record\": No space left on device");
        }
    }
    EXPECT_EQ(Snapshot(box.Root() / "Plugins"), original);
    const auto texts = test::Texts(log);
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Error processing UAD Gone. Cannot write \"record\": No space left on device"),
              texts.end());
}

TEST_F(RecordAndRestore, ALogThatCannotBeSavedNamesWhereTheRecordIs)
{
    InstallAll();
    names = NameRun(box.Root() / "Desktop", clock);
    CleanupLog log(clock);
    RunRecord record(names.removalDir);
    ProcessFolders(Input(), names.removalDir, log, &record);
    fs::create_directories(names.logFile);  // a folder where the log should go
    try {
        FinishRun(names, log, &record);
        ADD_FAILURE() << "the log was saved";
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // The failure must point at the removal folder, so that the record and the items moved so
        // far can still be found.
        EXPECT_NE(message.find("The run record and the items moved so far are in \"" +
                               platform::PathToUtf8(names.removalDir) + "\""),
                  std::string::npos)
            << message;
    }
    // Once the blocking folder is gone, a restore from the record brings every item back without
    // errors.
    fs::remove(names.logFile);
    EXPECT_FALSE(Restore(names.removalDir, Options(), clock).AnyItemError());
}

TEST_F(RecordAndRestore, ASecondRestoreCarriesOnAndFoldersOfItemsThatStayAreKept)
{
    fs::create_directories(box.Root() / "Desktop");
    InstallAll();
    // One bundle holds an empty folder.
    fs::create_directories(folders[Format::Vst3] / "Sub" / "UAD Deep.vst3" / "Contents" / "Empty");
    const auto original = Snapshot(box.Root() / "Plugins");
    Clean(box.Root() / "Desktop");
    // An installer brings two items back meanwhile.
    const fs::path bundle = names.removalDir / "VST3" / "Universal Audio" / "Sub" / "UAD Deep.vst3";
    test::MakeBundle(folders[Format::Vst3] / "Sub" / "UAD Deep.vst3");
    test::WriteFile(folders[Format::Vst2] / "UAD Gone.dll", "newer");

    const RestoreReport first = Restore(names.removalDir, Options(), clock);
    // Two items are already back in place (Exists) and are left there, the installer's newer
    // library included. The other two are restored.
    EXPECT_EQ(first.Count(RestoreResult::Exists), 2u);
    EXPECT_EQ(first.Count(RestoreResult::Restored), 2u);
    // A bundle that stays keeps even its empty folder in the removal folder.
    EXPECT_TRUE(fs::is_directory(bundle / "Contents" / "Empty"));
    EXPECT_EQ(test::ReadFile(folders[Format::Vst2] / "UAD Gone.dll"), "newer");

    fs::remove_all(folders[Format::Vst3] / "Sub" / "UAD Deep.vst3");
    fs::remove(folders[Format::Vst2] / "UAD Gone.dll");
    // The second restore sees only the two items the first one left, so items already restored are
    // not handled again.
    const RestoreReport second = Restore(names.removalDir, Options(), clock);
    EXPECT_EQ(second.items.size(), 2u);
    EXPECT_EQ(second.Count(RestoreResult::Restored), 2u);
    EXPECT_EQ(Snapshot(box.Root() / "Plugins"), original);
    // Once the last item under it is restored, the per-format folder inside the removal folder is
    // gone.
    EXPECT_FALSE(fs::exists(names.removalDir / "VST3"));
}

TEST_F(RecordAndRestore, WithoutARecordOnlyTheLayoutRuleIntoVendorFolders)
{
    const fs::path removal = box.Root() / "Desktop" / "UAD_Removed_Plugins_20200101_000000";
    test::MakeBundle(removal / "VST3" / "Universal Audio" / "Sub" / "UAD Gone.vst3");
    test::WriteFile(removal / "VST" / "Universal Audio" / "UAD Gone.dll", "library");
    fs::create_directories(folders[Format::Vst3]);
    fs::create_directories(folders[Format::Vst2]);

    RestoreOptions wrong = Options();
    // Pointing Format::Vst2 at the bare plug-in root, which is not a vendor folder, makes the
    // restore refuse before it touches anything, and it names that format.
    wrong.folders[Format::Vst2] = box.Root() / "Plugins";
    const auto before = Snapshot(box.Root());
    try {
        Restore(removal, wrong, clock);
        ADD_FAILURE() << "restore guessed";
    } catch (const RestoreRefused& e) {
        EXPECT_NE(std::string(e.what()).find("Nothing was changed"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("--"), std::string::npos) << e.what();  // no command line in the core
        EXPECT_EQ(e.folderToName, Format::Vst2);
    }
    EXPECT_EQ(Snapshot(box.Root()), before);

    // The folder given with a trailing separator is the same folder.
    RestoreOptions trailing = Options();
    // Appending an empty name leaves a trailing separator on the folder.
    trailing.folders[Format::Vst3] /= "";
    const RestoreReport report = Restore(removal, trailing, clock);
    // Without a record, the items come back by their place under the removal folder's format and
    // vendor folders.
    EXPECT_FALSE(report.fromRecord);
    EXPECT_EQ(report.Count(RestoreResult::Restored), 2u);
    EXPECT_TRUE(test::BundleIsWhole(folders[Format::Vst3] / "Sub" / "UAD Gone.vst3"));
    EXPECT_EQ(test::ReadFile(folders[Format::Vst2] / "UAD Gone.dll"), "library");
    EXPECT_EQ(Names(removal).size(), 1u);  // the restore's log
}

struct SubPathCase {
    const char* name;
    const char* folder;  // below the box
    const char* item;    // below the folder
    const char* landing; // below <removal>/VST3/Universal Audio, or "" for "fails and stays"
};

TEST_F(RecordAndRestore, TheSubPathFollowsWholeFolderNamesAndNeverLeavesTheRemovalFolder)
{
    // In the climbing case the folder path is normalised first, which drops the vendor-folder name
    // inside the climb. No anchor remains, and the item lands right below the removal format's
    // vendor folder.
    const SubPathCase cases[] = {
        {"a longer name is no anchor", "P/Universal Audiophile", "VST2/UAD Gone.vst3", "VST2/UAD Gone.vst3"},
        {"the anchor nearest the item", "P/Universal Audio/Common/VST3/Universal Audio", "Sub/UAD Gone.vst3",
         "Sub/UAD Gone.vst3"},
        {"a folder that climbs out is normalised", "x/Universal Audio/../../P/p", "UAD Gone.vst3", "UAD Gone.vst3"},
        {"no anchor: the place below the folder", "P/q", "A/UAD Gone.vst3", "A/UAD Gone.vst3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = box.Root() / U8(c.folder);
        // The climbing case needs x and its vendor folder to exist so that its .. steps resolve on
        // disk. It is recreated for every case because the sandbox is removed at the end of each.
        fs::create_directories(box.Root() / "x" / "Universal Audio");
        test::MakeBundle(folder / U8(c.item));
        const fs::path removal = box.Root() / "Removed";
        CleanupInput input = Input();
        input.folders = {};
        input.folders[Format::Vst3] = {folder, true};
        // PlanRun only plans, so nothing moves here, and the single bundle must give exactly one
        // item.
        const auto plan = PlanRun(input, removal);
        ASSERT_EQ(plan.size(), 1u);
        EXPECT_EQ(plan[0].destination, (removal / "VST3" / "Universal Audio" / U8(c.landing)).lexically_normal());
        fs::remove_all(box.Root());
    }
}

TEST_F(RecordAndRestore, CleanNeverSharesARemovalFolder)
{
    const fs::path desktop = box.Root() / "Desktop";
    const Clock fixed = [] { return test::At(14, 23, 5); };
    fs::create_directories(desktop / "UAD_Removed_Plugins_20240131_142305");
    fs::create_directories(desktop / "UAD_Removed_Plugins_20240131_142305_2");
    const RunNames free = NameFreeRun(desktop, fixed);
    // Both the base name and its _2 variant exist, so the first free suffix is _3. The log file's
    // name still takes the plain stamp from the clock.
    EXPECT_EQ(free.removalDir, desktop / "UAD_Removed_Plugins_20240131_142305_3");
    EXPECT_EQ(free.logFile, free.removalDir / "Vantorel_20240131_142305.log");
}


// --- What the disk or the user changed between the clean-up and the restore --------------------

namespace fault = platform::fault;

// Every byte below a folder, to show that a restore left something untouched.
using Tree = std::map<fs::path, std::string>;

// A run record as lines of JSON, for damaging it the way a disk or a hand would.
struct RecordText {
    fs::path file;
    std::vector<Json> lines;
    std::string raw;  // replaces the lines when set

    explicit RecordText(const fs::path& removal) : file(removal / std::string(RunRecordName))
    {
        // Each line must parse as JSON, so this constructor works only on a record that has not
        // been damaged yet.
        std::istringstream in(test::ReadFile(file));
        for (std::string line; std::getline(in, line);)
            lines.push_back(Json::parse(line));
    }
    std::string Dump() const
    {
        std::string text;
        for (const Json& j : lines)
            text += j.dump() + "\n";
        return text;
    }
    // raw, when not empty, is written as it stands, which lets a case write text that is not valid
    // JSON.
    void Save() const { test::WriteFile(file, raw.empty() ? Dump() : raw); }
    // The `moving` line of the item whose source ends in this name.
    Json& Moving(const std::string& name)
    {
        for (Json& j : lines) {
            // Lines are matched by step and by the file name of their source. The first match is
            // returned by reference, so a case can edit it in place.
            if (j.value("step", "") == "moving" && Text(platform::PathFromUtf8(j.at("source").get<std::string>()).filename()) == name)
                return j;
        }
        throw std::runtime_error("no moving line for " + name);
    }
};

// Two bundles of one name in one plug-in folder take one place in the removal folder: the second
// fails. An installer then puts the first back. The removed one must survive the restore, in
// whichever size order the two are.
TEST_F(RecordAndRestore, AClashThenAReinstallLosesNothing)
{
    for (const int variant : {0, 1, 2, 3, 4, 5}) {
        // Which of the two is larger: neither, the first, the second; the second failed, or its
        // end is not in the record (in flight as far as the record knows).
        const int extra = variant % 3;
        // For example, variant 4 gives extra 1 (the first bundle larger) with the failed line
        // removed from the record.
        const bool inFlight = variant >= 3;
        SCOPED_TRACE("larger: " + std::to_string(extra) + (inFlight ? ", in flight" : ""));
        fs::remove_all(box.Root());
        fs::create_directories(box.Root() / "Desktop");
        const fs::path a = folders[Format::Vst3] / "UAD Gone.vst3";
        const fs::path b = folders[Format::Vst3] / "Versions" / "Universal Audio" / "UAD Gone.vst3";
        test::MakeBundle(a);
        test::MakeBundle(b);
        if (extra == 1)
            test::WriteFile(a / "Contents" / "Resources" / "more", "more bytes");
        if (extra == 2)
            test::WriteFile(b / "Contents" / "Resources" / "more", "more bytes");
        const RunReport report = Clean(box.Root() / "Desktop");
        // Exactly one of the two bundles moves; which one is read from the report, not assumed.
        ASSERT_EQ(report.Count(ItemResult::Moved), 1u);
        const auto items = report.Items();
        const auto moved = std::find_if(items.begin(), items.end(),
                                        [](const ItemRecord& i) { return i.result == ItemResult::Moved; });
        const Tree removed = Snapshot(moved->destination);
        test::MakeBundle(moved->source);  // the installer
        if (inFlight) {
            RecordText record(names.removalDir);
            // Dropping every failed line leaves the clashing item's move begun but never ended in
            // the record.
            record.lines.erase(std::remove_if(record.lines.begin(), record.lines.end(),
                                              [](const Json& j) { return j.value("step", "") == "failed"; }),
                               record.lines.end());
            record.Save();
        }
        const Tree plugins = Snapshot(box.Root() / "Plugins");

        const RestoreReport restored = Restore(names.removalDir, Options(), clock);
        EXPECT_EQ(Snapshot(box.Root() / "Plugins"), plugins);
        EXPECT_EQ(Snapshot(moved->destination), removed) << "the removed bundle is lost";
        // The reinstalled copy holds the place, so the removed bundle cannot go back. It is
        // reported as an error rather than overwriting either copy.
        EXPECT_TRUE(restored.AnyItemError());
    }
}

// A restore killed while it copies a bundle back; an installer puts a newer, smaller build in its
// place; the next restore must leave that build alone, and tidy the partial copy it made itself.
TEST_F(RecordAndRestore, AKilledRestoreThenAReinstallKeepsTheNewBuild)
{
    const auto volume = test::OtherVolume();
    if (!volume)
        GTEST_SKIP() << "no second volume";
    test::Sandbox far(*volume);
    // The plug-in folder is on the second volume, so the restore has to copy across volumes and
    // can leave a partial copy.
    folders[Format::Vst3] = far.Root() / "VST3" / "Universal Audio";
    const fs::path home = folders[Format::Vst3] / "UAD Gone.vst3";
    // Tries fault points 1, 2 and so on, rebuilding everything each time, until a crashed restore
    // leaves a partial copy beside home. ASSERT_LT gives up at 100.
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 100) << "the restore never copied";
        fs::remove_all(box.Root());
        fs::remove_all(far.Root() / "VST3");
        fs::create_directories(box.Root() / "Desktop");
        test::MakeBundle(home);
        // The extra 100000-byte file makes the removed build larger than the fresh bundle
        // installed later.
        test::WriteFile(home / "Contents" / "Resources" / "big", std::string(100000, 'b'));
        Clean(box.Root() / "Desktop");
        {
            fault::Armed armed(at, 0, fault::Armed::Mode::Crash);
            EXPECT_THROW(Restore(names.removalDir, Options(), clock), fault::Crash);
        }
        // A fault point that leaves no partial copy does not set up this case, so the loop tries
        // the next one.
        if (!fs::exists(platform::PartialCopyPath(home)))
            continue;
        test::MakeBundle(home);  // the newer build, smaller than the one removed
        const Tree newer = Snapshot(home);
        const fs::path away = names.removalDir / "VST3" / "Universal Audio" / "UAD Gone.vst3";
        const Tree removed = Snapshot(away);

        const RestoreReport restored = Restore(names.removalDir, Options(), clock);
        EXPECT_EQ(Snapshot(home), newer);
        EXPECT_EQ(Snapshot(away), removed);
        EXPECT_FALSE(fs::exists(platform::PartialCopyPath(home)));
        ASSERT_EQ(restored.items.size(), 1u);
        // The item counts as Exists: the new build is kept, the removed one stays in the removal
        // folder and the partial copy is gone.
        EXPECT_EQ(restored.items[0].result, RestoreResult::Exists);
        break;
    }
}

// A torn last line, then a restore killed in the middle of a copy: the next restore finishes.
TEST_F(RecordAndRestore, ATornLineThenAKilledRestoreIsNotStuck)
{
    const auto volume = test::OtherVolume();
    if (!volume)
        GTEST_SKIP() << "no second volume";
    test::Sandbox far(*volume);
    folders[Format::Vst3] = far.Root() / "VST3" / "Universal Audio";
    const fs::path home = folders[Format::Vst3] / "UAD Gone.vst3";
    for (long at = 1;; ++at) {
        ASSERT_LT(at, 100) << "the restore never copied";
        fs::remove_all(box.Root());
        fs::remove_all(far.Root() / "VST3");
        fs::create_directories(box.Root() / "Desktop");
        test::MakeBundle(home);
        const Tree original = Snapshot(far.Root());
        Clean(box.Root() / "Desktop");
        // The torn line goes at the end of the record, before anything the restores append.
        std::ofstream(names.removalDir / std::string(RunRecordName), std::ios::app | std::ios::binary)
            << "{\"step\":\"fin";
        {
            fault::Armed armed(at, 0, fault::Armed::Mode::Crash);
            EXPECT_THROW(Restore(names.removalDir, Options(), clock), fault::Crash);
        }
        if (!fs::exists(platform::PartialCopyPath(home)))
            continue;
        // The second restore must read past the torn line and the crashed restore's lines and
        // finish the copy.
        const RestoreReport restored = Restore(names.removalDir, Options(), clock);
        EXPECT_FALSE(restored.AnyItemError()) << restored.items.at(0).error;
        EXPECT_EQ(Snapshot(far.Root()), original);
        // A third restore reads the record the second one appended to.
        EXPECT_TRUE(Restore(names.removalDir, Options(), clock).items.empty());
        break;
    }
}

struct HostileCase {
    const char* name;
    // Edits the parsed record or sets raw. It is given the fixture's folders and a folder outside
    // them that holds a decoy file.
    void (*damage)(RecordText& record, const PerFormat<fs::path>& folders, const fs::path& outside);
    std::vector<const char*> stays;  // what the report must name as staying in the removal folder
};

// Everything a report says stayed, in one text to search.
std::string Stayed(const RestoreReport& report)
{
    // Restored items are skipped. Every other item gives its path in the removal folder, its name
    // and its error, and every unaccounted path gets a line of its own, so a case can find a name
    // wherever it shows.
    std::string text;
    for (const auto& item : report.items) {
        if (item.result != RestoreResult::Restored)
            text += Text(item.inRemoval) + " | " + item.name + " | " + item.error + "\n";
    }
    for (const auto& p : report.unaccounted)
        text += Text(p) + "\n";
    return text;
}

TEST_F(RecordAndRestore, AHostileOrDamagedRecordChangesNothingOutsideAndSaysWhatStays)
{
    const HostileCase cases[] = {
        {"an absolute source outside the plug-in folders",
         [](RecordText& r, const PerFormat<fs::path>&, const fs::path& outside) {
             r.Moving("UAD Gone.dll")["source"] = Text(outside / "UAD Gone.dll");
         },
         {"UAD Gone.dll"}},
        {"a source that climbs out with ..",
         [](RecordText& r, const PerFormat<fs::path>& f, const fs::path&) {
             // Three .. steps climb from the library's folder to the sandbox root and then into
             // Outside.
             r.Moving("UAD Gone.dll")["source"] = Text(f[Format::Vst2] / ".." / ".." / ".." / "Outside" / "UAD Gone.dll");
         },
         {"UAD Gone.dll"}},
        {"a destination that climbs out with ..",
         [](RecordText& r, const PerFormat<fs::path>&, const fs::path&) {
             // From the removal folder, two levels up is the sandbox root, so this names the decoy
             // in Outside. The decoy must stay untouched, and the library stays too.
             r.Moving("UAD Gone.dll")["destination"] = "../../Outside/victim.dll";
         },
         {"victim.dll", "VST/Universal Audio/UAD Gone.dll"}},
        {"an absolute destination",
         [](RecordText& r, const PerFormat<fs::path>&, const fs::path& outside) {
             r.Moving("UAD Gone.dll")["destination"] = Text(outside / "victim.dll");
         },
         {"victim.dll", "VST/Universal Audio/UAD Gone.dll"}},
        {"a wrong extension",
         [](RecordText& r, const PerFormat<fs::path>& f, const fs::path&) {
             // Only the extension changes, so the item no longer matches its format and stays.
             r.Moving("UAD Gone.dll")["source"] = Text(f[Format::Vst2] / "UAD Gone.exe");
         },
         {"UAD Gone.dll"}},
        {"a line cut short",
         [](RecordText& r, const PerFormat<fs::path>&, const fs::path&) {
             const std::string text = r.Dump();
             const auto at = text.find("\"moving\"", text.find("UAD Gone.dll"));
             // Finds the first moving line after the library's own one, the Format::Aax bundle's,
             // and keeps 20 characters past its step. That line is torn and everything after it is
             // lost, so the bundle is what stays.
             r.raw = text.substr(0, at + 20);
         },
         {"UAD Gone.aaxplugin"}},
        {"repeated lines",
         [](RecordText& r, const PerFormat<fs::path>&, const fs::path&) {
             std::vector<Json> twice;
             for (const Json& j : r.lines) {
                 // Every line appears twice. A repeat is the same item, so the restore must
                 // succeed with nothing staying.
                 twice.push_back(j);
                 twice.push_back(j);
             }
             r.lines = twice;
         },
         {}},
        {"a missing moving line",
         [](RecordText& r, const PerFormat<fs::path>&, const fs::path&) {
             const Json gone = r.Moving("UAD Gone.dll");
             // With its moving line gone, the library's moved line names an id the record does not
             // know, and the library stays.
             r.lines.erase(std::find(r.lines.begin(), r.lines.end(), gone));
         },
         {"UAD Gone.dll"}},
        {"changed figures",
         [](RecordText& r, const PerFormat<fs::path>&, const fs::path&) { r.Moving("UAD Gone.dll")["bytes"] = 1; },
         {"UAD Gone.dll"}},
        {"swapped destinations",
         [](RecordText& r, const PerFormat<fs::path>&, const fs::path&) {
             Json& a = r.Moving("UAD Gone.vst3");
             Json& b = r.Moving("UAD Deep.vst3");
             // Each bundle now claims the other's place. The extra file makes their figures
             // differ, so both stay.
             std::swap(a["destination"], b["destination"]);
         },
         {"UAD Gone.vst3", "UAD Deep.vst3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(box.Root());
        fs::create_directories(box.Root() / "Desktop");
        InstallAll();
        // Figures that tell the two bundles apart.
        test::WriteFile(folders[Format::Vst3] / "UAD Gone.vst3" / "Contents" / "Resources" / "extra", "extra");
        const fs::path outside = box.Root() / "Outside";
        test::WriteFile(outside / "victim.dll", "not a plug-in of this run");
        const Tree original = Snapshot(box.Root() / "Plugins");
        const Tree outsideBefore = Snapshot(outside);
        const RunReport report = Clean(box.Root() / "Desktop");
        ASSERT_EQ(report.Count(ItemResult::Moved), 4u);
        RecordText record(names.removalDir);
        c.damage(record, folders, outside);
        record.Save();

        const RestoreReport restored = Restore(names.removalDir, Options(), clock);
        EXPECT_EQ(Snapshot(outside), outsideBefore);
        // Nothing new may appear at the top of the sandbox, such as a folder made by a climbing
        // path.
        auto top = Names(box.Root());
        EXPECT_EQ(top, (std::vector<std::string>{"Desktop", "Outside", "Plugins"}));
        // Every moved item is whole in exactly one place.
        for (const auto& item : report.Items()) {
            if (item.result != ItemResult::Moved)
                continue;
            SCOPED_TRACE(Text(item.source));
            Tree expected;
            // Builds the item's expected tree from the snapshot taken before the run. The item
            // itself goes under the empty path, and the entries below it go under their paths
            // relative to it.
            const fs::path rel = item.source.lexically_relative(box.Root() / "Plugins");
            for (const auto& [name, entry] : original) {
                const auto below = name.lexically_relative(rel);
                if (name == rel)
                    expected[fs::path()] = entry;
                else if (!below.empty() && *below.begin() != "..")
                    expected[below] = entry;
            }
            const auto whole = [&](const fs::path& p) {
                if (fs::is_directory(p)) {
                    Tree t = Snapshot(p);
                    t[fs::path()] = "<dir>";
                    return t == expected;
                }
                return fs::is_regular_file(p) && "file:" + test::ReadFile(p) == expected[fs::path()];
            };
            // Exactly one of source and destination holds the whole item. Both true would mean a
            // copy was left behind; both false, that the item was lost.
            EXPECT_NE(whole(item.source), whole(item.destination));
        }
        const std::string stayed = Stayed(restored);
        for (const char* name : c.stays)
            EXPECT_NE(stayed.find(Text(U8(name).make_preferred())), std::string::npos) << name << " in:\n" << stayed;
        // An item error is reported exactly when something stayed, so the repeated-lines case must
        // report none.
        EXPECT_EQ(restored.AnyItemError(), !c.stays.empty()) << stayed;
    }
}

// A line that says how a step ended reads the same however it is spelt; one that is no valid
// JSON, or names no known id, is passed over by its number.
TEST(RunRecordLines, AStepReadsAlikeInEverySpellingAndOnlyWhenItIsValid)
{
    // Spacing, key order and an extra key do not matter. A leading zero in the id, an unknown,
    // negative or string id, a stray brace, an unknown step or a missing comma each make the line
    // unreadable, so the item stays Moving.
    const struct {
        const char* line;
        RecordedState state;  // Moving: the line does not count
    } cases[] = {
        {R"({"step":"moved","id":1})", RecordedState::Moved},
        {R"({"step":"restored","id":1})", RecordedState::Restored},
        {R"({"step":"restoring","id":1})", RecordedState::Restoring},
        {R"({"step": "moved", "id": 1})", RecordedState::Moved},
        {R"({"id":1,"step":"moved"})", RecordedState::Moved},
        {R"({"step":"moved","id":1,"note":"x"})", RecordedState::Moved},
        {R"({"step":"moved","id":1})", RecordedState::Moved},
        {R"({"step":"moved","id":01})", RecordedState::Moving},
        {R"({"step":"moved","id":2})", RecordedState::Moving},
        {R"({"step":"moved","id":-1})", RecordedState::Moving},
        {R"({"step":"moved","id":1}})", RecordedState::Moving},
        {R"({"step":"moved","id":"1"})", RecordedState::Moving},
        {R"({"step":"moves","id":1})", RecordedState::Moving},
        {R"({"step":"moved""id":1})", RecordedState::Moving},
    };
    const test::TempFolder box("record-lines");
    // Each case writes a two-line record: this valid moving line for id 1, then the line under
    // test. A line that does not count is reported by its 1-based number, 2.
    const std::string moving = R"({"step":"moving","id":1,"format":"VST","source":"/p/UAD A.dll",)"
                               R"("destination":"VST/Universal Audio/UAD A.dll","kind":"file","files":1,"bytes":3})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        test::WriteFile(box / "record.jsonl", moving + "\n" + c.line + "\n");
        const RecordContents read = ReadRunRecord(box / "record.jsonl");
        ASSERT_EQ(read.items.size(), 1u);
        EXPECT_EQ(read.items[0].state, c.state);
        EXPECT_EQ(read.unreadableLines, c.state == RecordedState::Moving ? std::vector<std::size_t>{2}
                                                                          : std::vector<std::size_t>{});
    }

    // The line that says what moves, in other spellings of the same item, or damaged.
    const struct {
        std::string line;
        bool readable;
    } movings[] = {
        {moving, true},
        {R"({ "step" : "moving", "id" : 1, "format" : "VST", "source" : "/p/UAD A.dll", )"
         R"("destination" : "VST/Universal Audio/UAD A.dll", "kind" : "file", "files" : 1, "bytes" : 3 })",
         true},
        {R"({"id":1,"step":"moving","format":"VST","source":"\/p\/UAD A.dll","kind":"file",)"
         R"("destination":"VST\/Universal Audio\/UAD A.dll","bytes":3,"files":1,"folders":0})",
         true},
        {R"({"step":"moving","id":1,"format":"VST","source":"/p/UAD A.dll","destination":"VST/Universal Audio/UAD A.dll",)"
         R"("kind":"file","files":1,"folders":0,"bytes":3,"size":"ignored"})",
         true},
        {moving.substr(0, moving.size() - 1) + ",\"folders\":0}", true},
        {R"({"step":"moving","id":1,"format":"VST","source":"\/p\/UAD A.dll",)"
         R"("destination":"VST/Universal Audio/UAD \u0041.dll","kind":"file","files":1,"folders":0,"bytes":3})",
         true},
        {R"({"step":"moving","id":1,"format":"VST","source":"/p/UAD A.dll","destination":"VST/Universal Audio/UAD )"
         "\xff"
         R"(A.dll","kind":"file","files":1,"folders":0,"bytes":3})",
         false},
        {R"({"step":"moving","id":1,"format":"VST2","source":"/p/UAD A.dll","destination":"VST/Universal Audio/UAD A.dll",)"
         R"("kind":"file","files":1,"folders":0,"bytes":3})",
         false},
        {R"({"step":"moving","id":1,"format":"VST","source":"/p/UAD A.dll","destination":"VST/Universal Audio/UAD A.dll",)"
         R"("kind":"file","files":01,"folders":0,"bytes":3})",
         false},
        {R"({"step":"moving","id":1,"format":"VST","source":"/p/UAD A.dll","destination":"VST/Universal Audio/UAD A.dll",)"
         R"("kind":"file","files":1,"folders":0})",
         false},
        {moving + " x", false},
        {moving.substr(0, moving.size() - 2), false},
    };
    for (const auto& m : movings) {
        SCOPED_TRACE(m.line);
        test::WriteFile(box / "record.jsonl", m.line + "\n");
        const RecordContents read = ReadRunRecord(box / "record.jsonl");
        ASSERT_EQ(read.items.size(), m.readable ? 1u : 0u);
        EXPECT_EQ(read.unreadableLines.size(), m.readable ? 0u : 1u);
        if (!m.readable)
            continue;
        const RecordedItem& item = read.items[0];
        EXPECT_EQ(item.id, 1u);
        // The format name "VST" in the line reads as Format::Vst2.
        EXPECT_EQ(item.format, Format::Vst2);
        EXPECT_EQ(item.source, fs::path("/p/UAD A.dll"));
        EXPECT_EQ(item.destination, fs::path("VST/Universal Audio/UAD A.dll"));
        EXPECT_FALSE(item.bundle);
        // The figures are files, folders and bytes. The first spelling has no folders key, and
        // folders still reads as 0.
        EXPECT_EQ(item.size, (ItemSize{1, 0, 3}));
        // The same line again is the same item; another line for its id is not trusted.
        test::WriteFile(box / "record.jsonl", m.line + "\n" + m.line + "\n" + moving.substr(0, moving.size() - 2) + "4}\n");
        const RecordContents twice = ReadRunRecord(box / "record.jsonl");
        EXPECT_EQ(twice.items.size(), 1u);
        EXPECT_EQ(twice.unreadableLines, std::vector<std::size_t>{3});
    }
}

// A link on the way inside the removal folder is never followed, whatever the record says.
TEST_F(RecordAndRestore, ALinkInTheRemovalFolderIsNotFollowed)
{
    fs::create_directories(box.Root() / "Desktop");
    test::WriteFile(folders[Format::Vst2] / "UAD Gone.dll", "library");
    Clean(box.Root() / "Desktop");
    const fs::path outside = box.Root() / "Outside";
    test::WriteFile(outside / "victim.dll", "not a plug-in of this run");
    std::error_code ec;
    // The link is made inside the run's format folder and points at Outside. Where links cannot be
    // made, the test is skipped.
    fs::create_directory_symlink(outside, names.removalDir / "VST" / "Link", ec);
    if (ec)
        GTEST_SKIP() << "no symbolic links here: " << ec.message();
    RecordText record(names.removalDir);
    // A second item, id 99, is copied from the library's line and given a destination through the
    // link and figures matching the decoy (25 bytes, one file). With a moved line for it, only the
    // link stands in the way.
    Json hostile = record.Moving("UAD Gone.dll");
    hostile["id"] = 99;
    hostile["source"] = Text(folders[Format::Vst2] / "victim.dll");
    hostile["destination"] = "VST/Link/victim.dll";
    hostile["files"] = 1;
    hostile["bytes"] = 25;
    record.lines.push_back(hostile);
    record.lines.push_back(Json{{"step", "moved"}, {"id", 99}});
    record.Save();

    const RestoreReport restored = Restore(names.removalDir, Options(), clock);
    EXPECT_EQ(test::ReadFile(outside / "victim.dll"), "not a plug-in of this run");
    EXPECT_FALSE(fs::exists(folders[Format::Vst2] / "victim.dll"));
    // The real library still comes back.
    EXPECT_EQ(test::ReadFile(folders[Format::Vst2] / "UAD Gone.dll"), "library");
    EXPECT_NE(Stayed(restored).find("victim.dll"), std::string::npos) << Stayed(restored);
    EXPECT_TRUE(restored.AnyItemError());
}


// What a move that stopped or failed left, as the disk and the record show it after the fact.
struct LeftCase {
    const char* name;
    // Changes the disk and the record; may move the removal folder (returns where it is then).
    fs::path (*leave)(const fs::path& home, const fs::path& away, const fs::path& removal, RecordText& record);
    RestoreResult result;
    bool homeIsTheRemovedItem;  // else it is what was put there meanwhile, untouched
};

TEST_F(RecordAndRestore, WhatAMoveLeftIsSettledByTheDiskAndTheFigures)
{
    const LeftCase cases[] = {
        {"a source set aside whose copy is gone comes back whole under its name",
         [](const fs::path& home, const fs::path& away, const fs::path& removal, RecordText&) {
             // The moved item takes the temporary name a cross-volume move gives a source it is
             // deleting, so the removal folder no longer holds it.
             fs::rename(away, platform::DeletingPath(home));
             return removal;
         },
         RestoreResult::Restored, true},
#ifdef _WIN32
        {"a source set aside under the temporary name in other letters' case, which Windows takes as one",
         [](const fs::path& home, const fs::path& away, const fs::path& removal, RecordText&) {
             fs::rename(away, fs::path(home.native() + L".VANTOREL-DELETING"));
             return removal;
         },
         RestoreResult::Restored, true},
#endif
        {"a finished copy beside a same-sized but different item: taken, the copy kept",
         [](const fs::path& home, const fs::path&, const fs::path& removal, RecordText& record) {
             // Without its moved line the item counts as in flight. The fresh bundle at home, with
             // one file rewritten, stands for the different item of the same size that the case
             // describes.
             record.lines.erase(std::find(record.lines.begin(), record.lines.end(), Json{{"step", "moved"}, {"id", 1}}));
             test::MakeBundle(home);
             test::WriteFile(home / "Contents" / "x86_64-win" / "UAD Gone.vst3", "binary of UAD Gxne.vst3");
             return removal;
         },
         RestoreResult::Exists, false},
        {"the first attempt failed and the retry was cut short: its partial copy goes",
         [](const fs::path& home, const fs::path& away, const fs::path& removal, RecordText& record) {
             // lines.at(1) is the moving line after the header. It is reused with id 2 as a retry
             // after a failed line for id 1, and the rest of the record is dropped.
             Json retry = record.lines.at(1);
             retry["id"] = 2;
             record.lines.resize(2);
             record.lines.push_back(Json{{"step", "failed"}, {"id", 1}, {"error", "File exists"}});
             record.lines.push_back(retry);
             // The item goes back home, as after a failed first attempt, and a partial copy from
             // the retry is planted beside its place in the removal folder.
             fs::rename(away, home);
             test::WriteFile(platform::PartialCopyPath(away) / "Contents" / "Resources" / "moduleinfo.json", "{");
             return removal;
         },
         RestoreResult::Restored, true},
        {"a removal folder renamed since the clean-up",
         [](const fs::path&, const fs::path&, const fs::path& removal, RecordText&) {
             const fs::path moved = removal.parent_path() / "Elsewhere";
             fs::rename(removal, moved);
             return moved;
         },
         RestoreResult::Restored, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(box.Root());
        fs::create_directories(box.Root() / "Desktop");
        const fs::path home = folders[Format::Vst3] / "UAD Gone.vst3";
        test::MakeBundle(home);
        const Tree removed = Snapshot(home);
        Clean(box.Root() / "Desktop");
        const fs::path away = names.removalDir / "VST3" / "Universal Audio" / "UAD Gone.vst3";
        RecordText record(names.removalDir);
        const fs::path removal = c.leave(home, away, names.removalDir, record);
        // The record file follows the removal folder when the case has moved it.
        record.file = removal / std::string(RunRecordName);
        record.Save();
        const Tree atHome = Snapshot(home);

        const RestoreReport restored = Restore(removal, Options(), clock);
        ASSERT_EQ(restored.items.size(), 1u);
        EXPECT_EQ(restored.items[0].result, c.result) << restored.items[0].error;
        EXPECT_EQ(Snapshot(home), c.homeIsTheRemovedItem ? removed : atHome);
        const fs::path nowAway = removal / "VST3" / "Universal Audio" / "UAD Gone.vst3";
        // The removal folder still holds the item exactly when it was not restored.
        EXPECT_EQ(fs::exists(nowAway), c.result != RestoreResult::Restored);
        if (c.result != RestoreResult::Restored) {
            EXPECT_EQ(Snapshot(nowAway), removed);
            // The error names the place where the item stays in the removal folder.
            EXPECT_NE(restored.items[0].error.find(Text(nowAway)), std::string::npos) << restored.items[0].error;
        }
        EXPECT_TRUE(Remnants(box.Root()).empty()) << ::testing::PrintToString(Remnants(box.Root()));
        EXPECT_TRUE(restored.unaccounted.empty());
    }
}

// The record from the version before names no folders: it is held against the folders the user
// has now, and an item whose place lies outside them stays.
TEST_F(RecordAndRestore, ARecordWithoutFoldersIsHeldAgainstTheFoldersOfNow)
{
    fs::create_directories(box.Root() / "Desktop");
    InstallAll();
    const Tree original = Snapshot(box.Root() / "Plugins");
    Clean(box.Root() / "Desktop");
    RecordText record(names.removalDir);
    record.lines[0] = Json{{"record", "Vantorel run record"}, {"version", 1}};
    record.Save();
    const Tree cleaned = Snapshot(box.Root());

    RestoreOptions elsewhere = Options();
    // Format::Vst2 is pointed elsewhere, so the library's recorded place lies outside today's
    // folder.
    elsewhere.folders[Format::Vst2] = box.Root() / "Other";
    const RestoreReport partly = Restore(names.removalDir, elsewhere, clock);
    EXPECT_EQ(partly.Count(RestoreResult::Failed), 1u);
    // The refused item creates nothing at the new folder and stays where it was.
    EXPECT_FALSE(fs::exists(box.Root() / "Other"));
    EXPECT_TRUE(fs::exists(names.removalDir / "VST" / "Universal Audio" / "UAD Gone.dll"));
    for (const auto& item : partly.items) {
        if (item.result == RestoreResult::Failed) {
            EXPECT_NE(item.error.find("outside the VST plug-in folder"), std::string::npos) << item.error;
        }
    }
    // With the right folders, the one item left, the library, comes back; the other three came
    // back in the first restore.
    EXPECT_EQ(Restore(names.removalDir, Options(), clock).Count(RestoreResult::Restored), 1u);
    EXPECT_EQ(Snapshot(box.Root() / "Plugins"), original);
}

// The figures of a file item are those of a folder holding just that file, and a bundle holding
// one file has a file's: neither passes for the other.
TEST_F(RecordAndRestore, AnItemOfTheOtherKindWithTheSameFiguresStays)
{
    fs::create_directories(box.Root() / "Desktop");
    InstallAll();
    const fs::path bundle = folders[Format::Vst3] / "UAD Gone.vst3";
    // The bundle is replaced by a folder holding a single file, so its figures are those a single
    // file would have.
    fs::remove_all(bundle);
    test::WriteFile(bundle / "only", "bundle bytes");
    Clean(box.Root() / "Desktop");
    const fs::path file = names.removalDir / "VST" / "Universal Audio" / "UAD Gone.dll";
    const fs::path folder = names.removalDir / "VST3" / "Universal Audio" / "UAD Gone.vst3";
    const std::string fileBytes = test::ReadFile(file);
    // After the run, the file is swapped for a folder holding its bytes and the bundle for a file
    // with its bytes. Each item keeps its figures but changes its kind.
    fs::remove(file);
    test::WriteFile(file / "inside", fileBytes);
    fs::remove_all(folder);
    test::WriteFile(folder, "bundle bytes");

    const RestoreReport report = Restore(names.removalDir, Options(), clock);
    const std::string stayed = Stayed(report);
    EXPECT_NE(stayed.find("the run record says a file, it is a folder"), std::string::npos) << stayed;
    EXPECT_NE(stayed.find("the run record says a bundle, it is no folder"), std::string::npos) << stayed;
    EXPECT_FALSE(fs::exists(folders[Format::Vst2] / "UAD Gone.dll"));
    EXPECT_FALSE(fs::exists(bundle));
    EXPECT_EQ(test::ReadFile(file / "inside"), fileBytes);
    EXPECT_EQ(test::ReadFile(folder), "bundle bytes");
}

// A record that names another folder for a format than the user has now is not followed: nothing
// changes, and the refusal names both folders.
TEST_F(RecordAndRestore, ARecordedFolderThatDiffersFromTodaysIsRefused)
{
    fs::create_directories(box.Root() / "Desktop");
    InstallAll();
    Clean(box.Root() / "Desktop");
    const Tree cleaned = Snapshot(box.Root());
    RestoreOptions elsewhere = Options();
    // Today's Format::Aax folder differs from the one recorded at clean-up, and that makes the
    // whole restore refuse.
    elsewhere.folders[Format::Aax] = box.Root() / "Other";
    try {
        Restore(names.removalDir, elsewhere, clock);
        ADD_FAILURE() << "restore went on";
    } catch (const RestoreRefused& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(Quoted(folders[Format::Aax])), std::string::npos) << what;
        EXPECT_NE(what.find(Quoted(box.Root() / "Other")), std::string::npos) << what;
        EXPECT_EQ(e.folderToName, Format::Aax);
    }
    EXPECT_EQ(Snapshot(box.Root()), cleaned);
    // Left alone, that format does not stand in the way of the others.
    elsewhere.enabled[Format::Aax] = false;
    const RestoreReport report = Restore(names.removalDir, elsewhere, clock);
    // The other three items come back. The disabled format is listed in skipped, and its item,
    // still in the removal folder, is not counted as unaccounted.
    EXPECT_EQ(report.Count(RestoreResult::Restored), 3u);
    EXPECT_EQ(report.skipped, std::vector<Format>{Format::Aax});
    EXPECT_TRUE(report.unaccounted.empty());
}

#ifndef _WIN32
// A name that is not valid UTF-8 goes through the record and comes back byte for byte.
TEST_F(RecordAndRestore, ANameThatIsNotUtf8ComesBackExactly)
{
    fs::create_directories(box.Root() / "Desktop");
    // The folder name holds bytes that are not valid UTF-8. POSIX paths keep such bytes exactly as
    // given.
    const fs::path odd = folders[Format::Vst2] / fs::path(std::string("Sub\xff\xfe")) / "UAD Gone.dll";
    test::WriteFile(odd, "library");
    ASSERT_EQ(Clean(box.Root() / "Desktop").Count(ItemResult::Moved), 1u);
    ASSERT_FALSE(fs::exists(odd));
    const RestoreReport restored = Restore(names.removalDir, Options(), clock);
    EXPECT_FALSE(restored.AnyItemError());
    EXPECT_EQ(test::ReadFile(odd), "library");
}
#endif

}  // namespace
}  // namespace vantorel
