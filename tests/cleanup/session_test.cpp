// The clean-up session: the removal folder it claims, the item count it gives progress, and a
// run that takes the folders' first listing without going wrong when the run changes them.
#include "cleanup/session.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "cleanup/record.h"
#include "platform/fault.h"
#include "sandbox.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::U8;

const char kStamp[] = "UAD_Removed_Plugins_20240131_142305";

class Session : public ::testing::Test {
protected:
    Session()
    {
        catalogue.Add("UAD Kept", {"UAD Kept Lic"});
        catalogue.Add("UAD Gone", {"UAD Gone Demo"});
        lic = Grid{{{"True", "UAD Kept Lic"}}};
        demo = Grid{{{"False", "UAD Gone Demo"}}};
        fs::create_directories(desktop);
    }

    CleanupInput Input(const fs::path& first, const fs::path& second = {})
    {
        CleanupInput input{catalogue, lic, demo, true, {}};
        input.folders[Format::Vst3] = {first, true};
        input.folders[Format::Vst2] = {second, !second.empty()};
        return input;
    }

    std::vector<fs::path> DesktopEntries() const
    {
        std::vector<fs::path> entries;
        for (const auto& e : fs::directory_iterator(desktop)) entries.push_back(e.path().filename());
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    test::Sandbox box{test::DefaultParent()};
    const fs::path desktop = box.Root() / "Desktop";
    const fs::path vst3 = box.Root() / "VST3" / "Universal Audio";
    PluginCatalogue catalogue;
    Grid lic, demo;
    const Clock fixed = [] { return test::At(14, 23, 5); };
};

TEST_F(Session, TheRemovalFolderIsMadeUnderANameNothingHasTaken)
{
    struct Case {
        const char* name;
        std::vector<std::string> taken;  // folders, or files when they end in ".txt"
        std::string expected;
    };
    const std::string stem = kStamp;
    const Case cases[] = {
        {"a free name", {}, stem},
        {"a folder of that name", {stem}, stem + "_2"},
        {"a file of that name", {stem + ".txt"}, stem + "_2"},
        {"the next one taken too", {stem, stem + "_2"}, stem + "_3"},
        {"a gap is used", {stem, stem + "_3"}, stem + "_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(desktop);
        fs::create_directories(desktop);
        for (const std::string& t : c.taken) {
            if (t.size() > 4 && t.substr(t.size() - 4) == ".txt")
                test::WriteFile(desktop / U8(t.substr(0, t.size() - 4)), "a file, not a folder");
            else
                fs::create_directory(desktop / U8(t));
        }
        int ticks = 0;
        const RunNames names = MakeRunFolder(desktop, [&] { return test::At(14, 23, 5 + ticks++); });
        EXPECT_EQ(names.removalDir, desktop / U8(c.expected));
        EXPECT_TRUE(fs::is_directory(names.removalDir));
        EXPECT_TRUE(fs::is_empty(names.removalDir));
        // The log keeps its own stamp, read after the folder's.
        EXPECT_EQ(names.logFile, names.removalDir / "Vantorel_20240131_142306.log");
    }
}

TEST_F(Session, AFolderThatCannotBeMadeStopsTheSessionBeforeAnything)
{
    test::MakeBundle(vst3 / "UAD Gone.vst3");
    CleanupLog log(fixed);
    {
#ifdef _WIN32
        const int denied = ERROR_ACCESS_DENIED;
#else
        const int denied = EACCES;
#endif
        platform::fault::Armed failing(1, denied, platform::fault::Armed::Mode::FailOnce);
        EXPECT_THROW(CleanupSession(Input(vst3), desktop, log), platform::SystemError);
    }
    EXPECT_TRUE(DesktopEntries().empty());
    EXPECT_TRUE(test::BundleIsWhole(vst3 / "UAD Gone.vst3"));
}

// Runs started in the same second, with the same stamp, each with items to move: each gets a
// folder of its own, and each record and log hold that run's items alone.
TEST_F(Session, CleanUpsRacingForOneNameEachGetTheirOwnFolder)
{
    constexpr int kRuns = 4;
    std::vector<fs::path> folders;
    for (int i = 0; i < kRuns; ++i) {
        folders.push_back(box.Root() / ("Plugins" + std::to_string(i)) / "Universal Audio");
        test::MakeBundle(folders.back() / "UAD Gone.vst3");
    }
    std::vector<RunNames> names(kRuns);
    std::vector<std::string> errors(kRuns);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRuns; ++i) {
        threads.emplace_back([&, i] {
            try {
                CleanupLog log(fixed);
                CleanupSession session(Input(folders[i]), desktop, log);
                names[i] = session.Names();
                session.Run();
                session.Finish();
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    }
    for (auto& t : threads) t.join();

    std::set<fs::path> distinct;
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errors[i], "");
        distinct.insert(names[i].removalDir);
        const RecordContents record = ReadRunRecord(names[i].removalDir / RunRecordName);
        ASSERT_EQ(record.items.size(), 1u);
        EXPECT_EQ(record.items[0].source, folders[i] / "UAD Gone.vst3");
        EXPECT_EQ(record.items[0].state, RecordedState::Moved);
        EXPECT_TRUE(record.finished);
        EXPECT_TRUE(fs::is_regular_file(names[i].logFile));
        EXPECT_TRUE(test::BundleIsWhole(names[i].removalDir / "VST3" / "Universal Audio" / "UAD Gone.vst3"));
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kRuns));
    EXPECT_EQ(DesktopEntries().size(), static_cast<std::size_t>(kRuns));
}

// Progress counts what a preview lists, each item once; the steps count what the two passes
// meet: an item that stays is met twice.
TEST_F(Session, TheItemCountIsThePlansAndTheFirstPassTakesItsListing)
{
    test::MakeBundle(vst3 / "UAD Kept.vst3");
    test::MakeBundle(vst3 / "UAD Gone.vst3");
    test::MakeBundle(vst3 / "Sub" / "UAD Unknown.vst3");
    test::MakeBundle(vst3 / "Other Vendor.vst3");
    CleanupLog log(fixed);
    CleanupSession session(Input(vst3), desktop, log);
    const std::size_t planned = PlanRun(Input(vst3), session.Names().removalDir).size();
    EXPECT_EQ(planned, 3u);
    EXPECT_EQ(session.ItemCount(), planned);
    EXPECT_EQ(session.StepCount(), 1u + 2u + 2u);
    EXPECT_EQ(session.MoveCount(), 1u);

    // Installed after the count: the first pass goes by the listing the count came from, the
    // second pass meets it.
    test::MakeBundle(vst3 / "UAD Late.vst3");
    struct Met : RunObserver {
        std::vector<std::pair<int, std::string>> items;
        int pass = 0;
        void PassStarted(Format, int p, std::size_t) override { pass = p; }
        void ItemStarted(const PlannedItem& item, std::size_t) override { items.emplace_back(pass, item.fileKey); }
    } met;
    const RunReport report = session.Run(&met);
    const auto count = [&](int pass, const std::string& key) {
        return std::count(met.items.begin(), met.items.end(), std::make_pair(pass, key));
    };
    EXPECT_EQ(met.items.size(), session.StepCount() + 1);
    EXPECT_EQ(count(1, "UAD Late"), 0);
    EXPECT_EQ(count(2, "UAD Late"), 1);
    EXPECT_EQ(count(1, "UAD Gone"), 1);
    EXPECT_EQ(count(2, "UAD Gone"), 0);
    EXPECT_EQ(report.Count(ItemResult::Moved), 1u);
    EXPECT_EQ(report.Count(ItemResult::Failed), 0u);
}

#ifndef _WIN32
// A folder below VST2 whose full path is longer than the system takes cannot be listed, by root
// too: the count is left to the run, which meets the folder after VST3 and stops there.
TEST_F(Session, AFolderThatCannotBeListedLeavesTheCountToTheRun)
{
    test::MakeBundle(vst3 / "UAD Gone.vst3");
    const fs::path vst2 = box.Root() / "VST2";
    fs::create_directories(vst2);
    const std::string part(250, 'd');
    int fd = ::open(vst2.c_str(), O_RDONLY | O_DIRECTORY);
    for (int depth = 0; depth < 18 && fd >= 0; ++depth) {
        ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);

    CleanupLog log(fixed);
    CleanupSession session(Input(vst3, vst2), desktop, log);
    EXPECT_EQ(session.ItemCount(), 0u);
    EXPECT_EQ(session.StepCount(), 0u);
    EXPECT_EQ(session.MoveCount(), 0u);
    EXPECT_THROW(session.Run(), platform::SystemError);
    EXPECT_TRUE(test::BundleIsWhole(session.Names().removalDir / "VST3" / "Universal Audio" / "UAD Gone.vst3"));

    // Removed from the top down through handles, as no call that takes the whole path reaches it.
    for (int depth = 18; depth > 0; --depth) {
        int at = ::open(vst2.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 1; i < depth && at >= 0; ++i) {
            const int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = next;
        }
        ASSERT_GE(at, 0);
        EXPECT_EQ(::unlinkat(at, part.c_str(), AT_REMOVEDIR), 0);
        ::close(at);
    }
}
#endif

// An earlier folder's moves can empty part of a later folder's first listing (here the VST2
// folder holds the VST3 folder, whose bundle holds a library): that folder is listed again, so
// the run never reaches for an item that has gone with its bundle.
TEST_F(Session, AListingThatTheRunHasChangedIsTakenAgain)
{
    const fs::path plugins = box.Root() / "Plugins";
    const fs::path nested = plugins / "VST3" / "Universal Audio";
    test::WriteFile(nested / "UAD Gone.vst3" / "Contents" / "UAD Gone.dll", "library inside a bundle");
    test::WriteFile(plugins / "UAD Kept.dll", "library");
    CleanupLog log(fixed);
    CleanupSession session(Input(nested, plugins), desktop, log);
    EXPECT_EQ(session.ItemCount(), 3u);
    const RunReport report = session.Run();
    EXPECT_EQ(report.Count(ItemResult::Failed), 0u);
    for (const auto& line : test::Texts(log)) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    EXPECT_TRUE(fs::is_regular_file(session.Names().removalDir / "VST3" / "Universal Audio" / "UAD Gone.vst3" /
                                    "Contents" / "UAD Gone.dll"));
    EXPECT_TRUE(fs::is_regular_file(plugins / "UAD Kept.dll"));
}

TEST_F(Session, ACleanUpNeedsALicensedPlugin)
{
    EXPECT_TRUE(HasLicensedPlugin(Input(vst3)));
    lic = Grid{};
    EXPECT_FALSE(HasLicensedPlugin(Input(vst3)));
}

}  // namespace
}  // namespace vantorel
