// A move across volumes copies; while it copies, the heartbeat runs on the copying thread,
// chunk by chunk, and a heartbeat that throws leaves the move whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace vantorel;

// A folder on another volume than the temporary folder, or empty when there is none.
fs::path OtherVolume()
{
#ifdef _WIN32
    // A drive D: that exists counts as another volume; the test never checks whether it lies on
    // the same disk as the temporary folder.
    const UINT type = GetDriveTypeW(L"D:\\");
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return {};
    return L"D:\\";
#else
    struct stat shm {}, local {};
    // Any stat failure means there is no second volume, so the test is skipped rather than failed.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(fs::temp_directory_path().c_str(), &local) != 0) return {};
    // /dev/shm counts only when its device differs from the temporary folder's and this process
    // can write to it.
    if (shm.st_dev == local.st_dev || ::access("/dev/shm", W_OK) != 0) return {};
    return "/dev/shm";
#endif
}

TEST(CopyHeartbeat, BeatsWhileAMoveAcrossVolumesCopiesAndCannotBreakIt)
{
    const fs::path other = OtherVolume();
    if (other.empty()) GTEST_SKIP() << "no second volume (tools/wine-session.sh maps D: to /dev/shm)";
    // The process id keeps the folders of test runs that happen at the same time apart.
    const std::string tag = "vantorel-heartbeat-" + std::to_string(
#ifdef _WIN32
        GetCurrentProcessId()
#else
        ::getpid()
#endif
    );
    const fs::path here = fs::temp_directory_path() / tag, there = other / tag;
#ifdef _WIN32
    // Windows calls CopyFileExW's progress routine chunk by chunk; Wine never calls it.
    const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    const bool underWine = false;
#endif
    // Leftovers of an earlier run with the same id are cleared first, so the moves never meet an
    // existing destination.
    fs::remove_all(here);
    fs::remove_all(there);
    fs::create_directories(here);
    fs::create_directories(there);
    // 4u << 20 is 4,194,304 bytes, large enough that the copy runs through several chunks.
    const std::string bytes(4u << 20, 'x');  // several chunks
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case c : {Case{"quiet.dll", false}, Case{"throwing.dll", true}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(here / c.name, std::ios::binary) << bytes;
        int beats = 0;
        // The heartbeat holds references to beats and to c, which both end with this pass of the
        // loop, so it is cleared just after the move.
        platform::SetCopyHeartbeat([&beats, &c] {
            ++beats;
            if (c.throws) throw std::runtime_error("a heartbeat that fails");
        });
        platform::MoveFileNoReplace(here / c.name, there / c.name);
        platform::SetCopyHeartbeat({});
        // Under Wine the copy never calls back, so only the move's result is checked there.
        if (!underWine) {
            EXPECT_GT(beats, 0);
        }
        // These checks hold for the throwing heartbeat too: the source is gone and the copy has
        // every byte.
        EXPECT_FALSE(fs::exists(here / c.name));
        EXPECT_EQ(fs::file_size(there / c.name), bytes.size());
    }
    // Removed, it beats no more.
    int stale = 0;
    platform::SetCopyHeartbeat([&stale] { ++stale; });
    // Setting an empty function removes the heartbeat, so the next move must not call the stale
    // one.
    platform::SetCopyHeartbeat({});
    std::ofstream(here / "after.dll", std::ios::binary) << bytes;
    platform::MoveFileNoReplace(here / "after.dll", there / "after.dll");
    EXPECT_EQ(stale, 0);
    fs::remove_all(here);
    fs::remove_all(there);
    // The skip comes last, so all the move checks have already run under Wine before the test
    // reports itself skipped.
    if (underWine) GTEST_SKIP() << "the moves are whole, but Wine's CopyFileExW never calls its progress routine";
}

TEST(CopyHeartbeat, ABundleMovedAcrossVolumesReportsItsCopyCheckAndDeletionEntryByEntry)
{
    const fs::path other = OtherVolume();
    if (other.empty()) GTEST_SKIP() << "no second volume (tools/wine-session.sh maps D: to /dev/shm)";
    const std::string tag = "vantorel-stages-" + std::to_string(
#ifdef _WIN32
        GetCurrentProcessId()
#else
        ::getpid()
#endif
    );
    const fs::path here = fs::temp_directory_path() / tag, there = other / tag;
    fs::remove_all(here);
    fs::remove_all(there);
    const fs::path bundle = here / "UAD Big.vst3";
    // Each pass makes one folder and one file in it, below a single Contents folder.
    for (int i = 0; i < 5; ++i) {
        fs::create_directories(bundle / "Contents" / ("Part" + std::to_string(i)));
        std::ofstream(bundle / "Contents" / ("Part" + std::to_string(i)) / "data.bin", std::ios::binary) << "bytes";
    }
    fs::create_directories(there);
    using Stage = platform::MoveProgress::Stage;
    std::vector<platform::MoveProgress> seen;
    // Records the move's progress at each beat, so the order of its stages can be checked
    // afterwards.
    platform::SetCopyHeartbeat([&seen] { seen.push_back(platform::CurrentMoveProgress()); });
    platform::MoveDirectoryNoReplace(bundle, there / "UAD Big.vst3");
    platform::SetCopyHeartbeat({});

    // Contents, five folders and five files.
    const std::uint64_t entries = 11;
    std::vector<Stage> stages;
    std::uint64_t copied = 0, deleted = 0;
    for (const auto& m : seen) {
        // Runs of equal stages collapse into one, so the sequence of stages is checked no matter
        // how many beats each stage took.
        if (stages.empty() || stages.back() != m.stage) stages.push_back(m.stage);
        // Beats outside any stage, such as while the tree is listed, carry no counts worth
        // checking.
        if (m.stage == Stage::None) continue;
        EXPECT_EQ(m.entries, entries);
        EXPECT_LE(m.entriesDone, entries);
        // The highest count seen must reach all 11 entries, in the copy and again in the deletion.
        if (m.stage == Stage::Copying) copied = std::max(copied, m.entriesDone);
        if (m.stage == Stage::Deleting) deleted = std::max(deleted, m.entriesDone);
    }
    // The listing before the copy beats too, while no stage has begun.
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::None, Stage::Copying, Stage::Checking, Stage::Deleting, Stage::None}));
    EXPECT_EQ(copied, entries);
    EXPECT_EQ(deleted, entries);
    // After the move, the progress is back to no stage.
    EXPECT_EQ(platform::CurrentMoveProgress().stage, Stage::None);
    EXPECT_FALSE(fs::exists(bundle));
    // "bytes" has five characters, so the last part arrived whole.
    EXPECT_EQ(fs::file_size(there / "UAD Big.vst3" / "Contents" / "Part4" / "data.bin"), 5u);
    fs::remove_all(here);
    fs::remove_all(there);
}

}  // namespace
