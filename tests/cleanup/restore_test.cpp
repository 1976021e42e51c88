// Clean-up runs with their run record, stopped and faulted at chosen points, and restores that
// must give back the plug-in folders exactly.
#include "cleanup/restore.h"

#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "cleanup/cleanup.h"
#include "cleanup/record.h"
#include "sandbox.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::U8;

std::string Text(const fs::path& p)
{
    return platform::PathToUtf8(p);
}

// Every entry below root by its exact name: a file's bytes, or "<dir>".
std::map<fs::path, std::string> Snapshot(const fs::path& root)
{
    std::map<fs::path, std::string> tree;
    std::error_code ec;
    if (!fs::exists(root, ec))
        return tree;
    for (const auto& e : fs::recursive_directory_iterator(root))
        tree[e.path().lexically_relative(root)] = e.is_directory() ? "<dir>" : "file:" + test::ReadFile(e.path());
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
        if (name.find(".vantorel-") != std::string::npos)
            found.push_back(e.path());
    }
    return found;
}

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
    bool StopRequested() override { return at_ == At::Stop && items_++ == n_; }
    void MoveStarting(const PlannedItem& item) override
    {
        if (at_ == At::BeforeMove && moves_ == n_)
            Die(item);
    }
    void MoveDone(const PlannedItem& item) override
    {
        if (at_ == At::AfterMove && moves_ == n_)
            Die(item);
        ++moves_;
    }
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

class RecordAndRestore : public ::testing::Test {
public:
    RecordAndRestore()
    {
        catalogue.Add("UAD Kept", {"UAD Kept Lic", ""});
        catalogue.Add("UAD Gone", {"UAD Gone Demo", ""});
        catalogue.Add("UAD Deep", {"UAD Gone Demo", ""});
        lic = Grid{{{"True", "UAD Kept Lic"}}};
        demo = Grid{{{"False", "UAD Gone Demo"}}};
        DefaultFolders();
    }

    void DefaultFolders()
    {
        folders[Format::Vst3] = box.Root() / "Plugins" / "VST3" / "Universal Audio";
        folders[Format::Vst2] = box.Root() / "Plugins" / "VST2" / "Universal Audio";
        folders[Format::Aax] = box.Root() / "Plugins" / "AAX" / "Universal Audio";
    }

    void InstallAll()
    {
        test::MakeBundle(folders[Format::Vst3] / "UAD Kept.vst3");
        test::MakeBundle(folders[Format::Vst3] / "UAD Gone.vst3");
        test::MakeBundle(folders[Format::Vst3] / "Sub" / "UAD Deep.vst3");
        test::WriteFile(folders[Format::Vst2] / "UAD Gone.dll", std::string(5000, 'g'));
        test::WriteFile(folders[Format::Vst2] / "UAD Kept.dll", "kept library");
        test::MakeBundle(folders[Format::Aax] / "UAD Gone.aaxplugin");
    }

    CleanupInput Input() const
    {
        CleanupInput input{catalogue, lic, demo, true, {}};
        for (const auto& f : Formats)
            input.folders[f.format] = {folders[f.format], true};
        return input;
    }

    RestoreOptions Options() const
    {
        RestoreOptions o;
        o.folders = folders;
        return o;
    }

    // A whole run as the window does it, with its record.
    RunReport Clean(const fs::path& desktop, RunObserver* observer = nullptr)
    {
        names = NameFreeRun(desktop, clock);
        CleanupLog log(clock);
        RunRecord record(names.removalDir);
        RunReport report = ProcessFolders(Input(), names.removalDir, log, &record, observer);
        FinishRun(names, log, &record);
        lines = test::Texts(log);
        return report;
    }

    test::Sandbox box{test::DefaultParent()};
    PluginCatalogue catalogue;
    Grid lic, demo;
    PerFormat<fs::path> folders;
    int ticks = 0;
    Clock clock = [this] { return test::At(14, 23, 5 + ticks++ % 50); };
    RunNames names;
    std::vector<std::string> lines;
};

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
         t.folders[Format::Vst3] = t.box.Root() / "Plugins" / "VST3";
         t.folders[Format::Vst2] = t.box.Root() / "Plugins" / "Universal Audiophile";
         test::MakeBundle(t.folders[Format::Vst3] / "Universal Audio" / "UAD Gone.vst3");
         test::MakeBundle(t.folders[Format::Vst3] / "UAD Deep.vst3");
         test::WriteFile(t.folders[Format::Vst2] / "VST2" / "UAD Gone.dll", "library");
     },
     false},
    {"across volumes", [](RecordAndRestore& t) { t.InstallAll(); }, true},
};

TEST_F(RecordAndRestore, CleanThenRestoreGivesBackThePluginFolders)
{
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        std::optional<test::Sandbox> other;
        if (c.otherVolume) {
            const auto volume = test::OtherVolume();
            if (!volume)
                continue;
            other.emplace(*volume);
        }
        const fs::path plugins = box.Root() / "Plugins";
        fs::remove_all(plugins);
        DefaultFolders();
        c.install(*this);
        const auto original = Snapshot(plugins);
        const fs::path desktop = other ? other->Root() : box.Root() / "Desktop";
        fs::create_directories(desktop);

        const RunReport report = Clean(desktop);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Cleanup finished")), 1);
        EXPECT_GT(report.Count(ItemResult::Moved), 0u);
        EXPECT_EQ(report.Count(ItemResult::Failed), 0u) << ::testing::PrintToString(lines);
        EXPECT_NE(Snapshot(plugins), original);
        for (const auto& item : report.Items()) {
            if (item.result == ItemResult::Moved) {
                // The removal folder names it by the rules: the mask's extension in small letters.
                EXPECT_EQ(Text(item.destination.extension()), InfoOf(item.format).extension);
                EXPECT_TRUE(fs::exists(item.destination)) << Text(item.destination);
            }
        }

        const RestoreReport restored = Restore(names.removalDir, Options(), clock);
        EXPECT_TRUE(restored.fromRecord);
        EXPECT_FALSE(restored.AnyItemError()) << restored.items.front().error;
        EXPECT_EQ(restored.Count(RestoreResult::Restored), report.Count(ItemResult::Moved));
        EXPECT_EQ(Snapshot(plugins), original);
        // Left: the log, the record and the restore's log.
        const auto left = Names(names.removalDir);
        ASSERT_EQ(left.size(), 3u) << ::testing::PrintToString(left);
        EXPECT_EQ(left[0], Text(names.logFile.filename()));
        EXPECT_EQ(left[1], "Vantorel_restore_" + left[1].substr(17));
        EXPECT_EQ(left[2], std::string(RunRecordName));
        fs::remove_all(names.removalDir);
    }
}

TEST_F(RecordAndRestore, ARunStoppedAnywhereIsUndoneByRestore)
{
    using At = StepBudget::At;
    for (const At at : {At::Stop, At::BeforeMove, At::AfterMove}) {
        for (int n = 0; n < 4; ++n) {  // the tree has four items to move
            SCOPED_TRACE(::testing::Message() << "stop kind " << static_cast<int>(at) << " at step " << n);
            fs::remove_all(box.Root());
            fs::create_directories(box.Root() / "Desktop");
            InstallAll();
            const auto original = Snapshot(box.Root() / "Plugins");
            StepBudget budget(at, n);
            bool killed = false;
            try {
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
            if (killed && budget.victim && budget.victim->format != Format::Vst2) {
                // What a move across volumes leaves when it dies: a partial copy before the
                // move, the remnant of the source's deletion after it.
                const fs::path remnant = at == At::BeforeMove ? platform::PartialCopyPath(budget.victim->destination)
                                                             : platform::DeletingPath(budget.victim->source);
                test::WriteFile(remnant / "Contents" / "half", "cut short");
            }
            if (killed && budget.victim && budget.victim->format == Format::Vst2 && at == At::BeforeMove) {
                // A copy cut short under the item's own name, as a copy in place leaves it.
                test::WriteFile(budget.victim->destination, "cut short");
            }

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
    EXPECT_EQ(e[1].substr(0, 2) + e[3].substr(0, 2), "0 1 ");
    EXPECT_EQ(std::set<std::string>({e[1].substr(2) + " " + e[2], e[3].substr(2) + " " + e[4]}),
              (std::set<std::string>{"UAD Gone moved", "UAD Kept kept"}));
    EXPECT_EQ(std::vector<std::string>(progress.events.begin() + 5, progress.events.end()),
              (std::vector<std::string>{"VST3 pass 2: 1", "0 UAD Kept", "kept", "VST pass 1: 1", "0 UAD Gone", "moved",
                                        "VST pass 2: 0"}));
    EXPECT_EQ(report.StepCount(), 4u);
    EXPECT_EQ(report.Items().size(), 3u);
    EXPECT_EQ(report.Count(ItemResult::Moved), 2u);
}

TEST_F(RecordAndRestore, AFinishedCopyBesideItsWholeSourceGoes)
{
    fs::create_directories(box.Root() / "Desktop");
    InstallAll();
    const auto original = Snapshot(box.Root() / "Plugins");
    StepBudget budget(StepBudget::At::AfterMove, 0);
    EXPECT_THROW(Clean(box.Root() / "Desktop", &budget), Killed);
    ASSERT_TRUE(budget.victim);
    fs::copy(budget.victim->destination, budget.victim->source, fs::copy_options::recursive);
    // A process that dies while it writes leaves a torn last line.
    std::ofstream(names.removalDir / std::string(RunRecordName), std::ios::app | std::ios::binary) << "{\"step\":\"mov";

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
    RunRecord record(removal, [](std::string_view) {
        throw platform::SystemError("Cannot write \"record\": No space left on device", 28);
    });
    CleanupLog log(clock);
    const RunReport report = ProcessFolders(Input(), removal, log, &record);

    EXPECT_EQ(report.Count(ItemResult::Moved), 0u);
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
        EXPECT_NE(message.find("The run record and the items moved so far are in \"" +
                               platform::PathToUtf8(names.removalDir) + "\""),
                  std::string::npos)
            << message;
    }
    fs::remove(names.logFile);
    EXPECT_FALSE(Restore(names.removalDir, Options(), clock).AnyItemError());
}

TEST_F(RecordAndRestore, ASecondRestoreCarriesOnAndFoldersOfItemsThatStayAreKept)
{
    fs::create_directories(box.Root() / "Desktop");
    InstallAll();
    const auto original = Snapshot(box.Root() / "Plugins");
    Clean(box.Root() / "Desktop");
    // An installer brings two items back meanwhile; one moved bundle holds an empty folder.
    const fs::path bundle = names.removalDir / "VST3" / "Universal Audio" / "Sub" / "UAD Deep.vst3";
    fs::create_directories(bundle / "Contents" / "Empty");
    test::MakeBundle(folders[Format::Vst3] / "Sub" / "UAD Deep.vst3");
    test::WriteFile(folders[Format::Vst2] / "UAD Gone.dll", "newer");

    const RestoreReport first = Restore(names.removalDir, Options(), clock);
    EXPECT_EQ(first.Count(RestoreResult::Exists), 2u);
    EXPECT_EQ(first.Count(RestoreResult::Restored), 2u);
    EXPECT_TRUE(fs::is_directory(bundle / "Contents" / "Empty"));
    EXPECT_EQ(test::ReadFile(folders[Format::Vst2] / "UAD Gone.dll"), "newer");

    fs::remove_all(folders[Format::Vst3] / "Sub" / "UAD Deep.vst3");
    fs::remove(folders[Format::Vst2] / "UAD Gone.dll");
    const RestoreReport second = Restore(names.removalDir, Options(), clock);
    EXPECT_EQ(second.items.size(), 2u);
    EXPECT_EQ(second.Count(RestoreResult::Restored), 2u);
    auto back = original;
    back[fs::path("VST3") / "Universal Audio" / "Sub" / "UAD Deep.vst3" / "Contents" / "Empty"] = "<dir>";
    EXPECT_EQ(Snapshot(box.Root() / "Plugins"), back);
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

    const RestoreReport report = Restore(removal, Options(), clock);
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
        fs::create_directories(box.Root() / "x" / "Universal Audio");
        test::MakeBundle(folder / U8(c.item));
        const fs::path removal = box.Root() / "Removed";
        CleanupInput input = Input();
        input.folders = {};
        input.folders[Format::Vst3] = {folder, true};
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
    EXPECT_EQ(free.removalDir, desktop / "UAD_Removed_Plugins_20240131_142305_3");
    EXPECT_EQ(free.logFile, free.removalDir / "Vantorel_20240131_142305.log");
}

}  // namespace
}  // namespace vantorel
