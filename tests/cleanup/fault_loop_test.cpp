// One whole clean-up, run again and again while the 1st, 2nd, 3rd ... operation of the platform
// layer fails (once, or from there on as on a disk that has gone away) or stops there as a kill
// would, or as a power cut would, which also takes away whatever no wait for the disk covered,
// until a run meets no fault. After every run, restore (with the seam disarmed) must give back the
// plug-in folders exactly, leave no remnant of a move anywhere, and leave no plug-in in the
// removal folder. The writes of the run record and of the log are counted too, so a full disk can
// strike between any two steps of the write-ahead discipline. A power cut also strikes at every
// step of a whole restore, which a second restore must then finish.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "cleanup/cleanup.h"
#include "cleanup/record.h"
#include "cleanup/restore.h"
#include "platform/fault.h"
#include "sandbox.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vantorel {
namespace {

namespace fs = std::filesystem;
namespace fault = platform::fault;
using Mode = fault::Armed::Mode;

std::string Text(const fs::path& p)
{
    return platform::PathToUtf8(p);
}

bool ReadOnly(const fs::path& p)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(p.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
    return (fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none;
#endif
}

void SetReadOnly(const fs::path& p, bool readOnly)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(p.c_str());
    SetFileAttributesW(p.c_str(), readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                                           : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
#else
    fs::permissions(p, fs::perms::owner_write, readOnly ? fs::perm_options::remove : fs::perm_options::add);
#endif
}

// A file's bytes, short enough to read in a failure message.
std::string Content(const std::string& bytes)
{
    if (bytes.size() <= 40)
        return "file:" + bytes;
    return "file:" + bytes.substr(0, 20) + "... (" + std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes)) + ")";
}

// Every entry below root by its exact name: a file's bytes or "<dir>", and whether it is read-only.
std::map<fs::path, std::string> Snapshot(const fs::path& root)
{
    std::map<fs::path, std::string> tree;
    std::error_code ec;
    if (!fs::exists(root, ec))
        return tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string& entry = tree[e.path().lexically_relative(root)];
        entry = e.is_directory() ? "<dir>" : Content(test::ReadFile(e.path()));
        if (ReadOnly(e.path()))
            entry += " <read-only>";
    }
    return tree;
}

// Makes everything below root writable again, so that it can be removed.
void Unprotect(const fs::path& root)
{
    std::error_code ec;
    if (!fs::exists(root, ec))
        return;
    SetReadOnly(root, false);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        SetReadOnly(it->path(), false);
}

void RemoveTree(const fs::path& root)
{
    Unprotect(root);
    std::error_code ec;
    fs::remove_all(root, ec);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// What the invariant forbids: anything under a remnant name below root, and (for the removal
// folder) any plug-in, or any file below its top level.
std::vector<std::string> Strays(const fs::path& root, bool removalFolder)
{
    std::vector<std::string> found;
    std::error_code ec;
    if (!fs::exists(root, ec))
        return found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = Lower(Text(e.path().filename()));
        const std::string ext = Lower(Text(e.path().extension()));
        const bool remnant = name.find(".vantorel-") != std::string::npos;
        const bool plugin = ext == ".vst3" || ext == ".dll" || ext == ".aaxplugin";
        const bool deepFile = !e.is_directory() && e.path().parent_path() != root;
        if (remnant || (removalFolder && (plugin || deepFile)))
            found.push_back(Text(e.path()));
    }
    return found;
}

class FaultLoop : public ::testing::TestWithParam<Mode> {
public:
    FaultLoop()
    {
        catalogue.Add("UAD Kept", {"UAD Kept Lic", ""});
        catalogue.Add("UAD Gone", {"UAD Gone Demo", ""});
        catalogue.Add("UAD Deep", {"UAD Gone Demo", ""});
        catalogue.Add("UAD Mono (m)", {"UAD Kept Lic", ""});
        lic = Grid{{{"True", "UAD Kept Lic"}}};
        demo = Grid{{{"False", "UAD Gone Demo"}}};
        if (const auto volume = test::OtherVolume())
            other.emplace(*volume);
        // VST3 on the removal folder's volume (renames); VST2 and AAX across volumes where the
        // machine has a second one (copies through the remnant names).
        const fs::path remote = other ? other->Root() : box.Root() / "Far";
        folders[Format::Vst3] = box.Root() / "Plugins" / "VST3" / "Universal Audio";
        folders[Format::Vst2] = remote / "Plugins" / "VST2" / "Universal Audio";
        folders[Format::Aax] = remote / "Plugins" / "AAX" / "Universal Audio";
    }

    ~FaultLoop() override
    {
        RemoveTree(box.Root());
        if (other)
            RemoveTree(other->Root());
    }

    void Install()
    {
        for (const auto& f : Formats)
            RemoveTree(folders[f.format].parent_path().parent_path());
        test::MakeBundle(folders[Format::Vst3] / "UAD Kept.vst3");
        test::MakeBundle(folders[Format::Vst3] / "UAD Gone.vst3");
        test::WriteFile(folders[Format::Vst3] / "UAD Gone.vst3" / "Contents" / "Resources" / "Presets" / "a.preset", "preset a");
        test::MakeBundle(folders[Format::Vst3] / "Sub" / "UAD Deep.vst3");
        test::WriteFile(folders[Format::Vst2] / "UAD Gone.dll", std::string(200000, 'g'));
        test::WriteFile(folders[Format::Vst2] / "Sub" / "UAD Deep.dll", "deep library");
        test::WriteFile(folders[Format::Vst2] / "UAD Kept.dll", "kept library");
        test::WriteFile(folders[Format::Vst2] / "UAD Mono (m).dll", "mono library");
        const fs::path aax = folders[Format::Aax] / "UAD Gone.aaxplugin";
        test::MakeBundle(aax);
        test::WriteFile(aax / "Contents" / "Resources" / "Locked" / "one.bin", std::string(70000, '1'));
        test::WriteFile(aax / "Contents" / "Resources" / "Locked" / "two.bin", "two");
        // A read-only folder holding files: a copy cut short must still be undone.
        SetReadOnly(aax / "Contents" / "Resources" / "Locked" / "two.bin", true);
        SetReadOnly(aax / "Contents" / "Resources" / "Locked", true);
        SetReadOnly(folders[Format::Vst3] / "UAD Gone.vst3" / "Contents" / "Resources" / "Presets", true);
    }

    std::map<fs::path, std::string> PluginTrees() const
    {
        std::map<fs::path, std::string> all;
        for (const auto& f : Formats) {
            for (const auto& [name, entry] : Snapshot(folders[f.format]))
                all[fs::path(std::string(f.tag)) / name] = entry;
        }
        return all;
    }

    CleanupInput Input() const
    {
        CleanupInput input{catalogue, lic, demo, true, {}};
        for (const auto& f : Formats)
            input.folders[f.format] = {folders[f.format], true};
        return input;
    }

    test::Sandbox box{test::DefaultParent()};
    std::optional<test::Sandbox> other;
    PluginCatalogue catalogue;
    Grid lic, demo;
    PerFormat<fs::path> folders;
    int ticks = 0;
    Clock clock = [this] { return test::At(14, 23, ticks++ % 60); };
};

const char* ModeName(Mode mode)
{
    switch (mode) {
    case Mode::FailOnce: return "fail once";
    case Mode::FailOnward: return "fail onward";
    case Mode::Crash: return "crash";
    case Mode::PowerLoss: return "power cut";
    }
    return "";
}

int Injected(Mode mode)
{
#ifdef _WIN32
    return mode == Mode::FailOnce ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
#else
    return mode == Mode::FailOnce ? ENOSPC : EACCES;
#endif
}

TEST_P(FaultLoop, EveryFaultInAWholeCleanUpIsUndoneByRestore)
{
    const Mode mode = GetParam();
    const fs::path desktop = box.Root() / "Desktop";
    long runs = 0;
    bool clean = false;
    for (long at = 1; !clean; ++at) {
        ASSERT_LT(at, 1000) << "the clean-up never completed";
        SCOPED_TRACE("operation " + std::to_string(at));
        Install();
        const auto original = PluginTrees();
        RemoveTree(desktop);
        fs::create_directories(desktop);

        const RunNames names = NameFreeRun(desktop, clock);
        std::optional<RunReport> report;
        bool crashed = false;
        long counted = 0;
        {
            fault::Armed armed(at, Injected(mode), mode);
            CleanupLog log(clock);
            try {
                RunRecord record(names.removalDir);
                report = ProcessFolders(Input(), names.removalDir, log, &record);
                FinishRun(names, log, &record);
            } catch (const fault::Crash&) {
                crashed = true;
            } catch (const std::exception&) {
                // Reported to the user; what it left is checked below.
            }
            counted = fault::Count();
        }
        if (mode == Mode::PowerLoss) {
            // Also after a run that completed: then everything must be on the disk already.
            fault::LosePower();
            if (crashed)
                report.reset();
        }
        ++runs;
        clean = counted < at;
        if (clean) {
            ASSERT_TRUE(report && !crashed);
            EXPECT_EQ(report->Count(ItemResult::Moved), 5u);
            EXPECT_EQ(report->Count(ItemResult::Failed), 0u);
        }

        // An item the run reports as moved is whole in the removal folder and gone from its
        // place; one it reports as kept or failed is whole where it was.
        if (report) {
            // A failure that says what it left where is settled by restore, checked below.
            std::set<fs::path> leftTwo;
            for (const auto& step : report->Steps()) {
                if (step.error.find("Copied ") != std::string::npos ||
                    step.error.find("stays as well") != std::string::npos ||
                    step.error.find("partial copy") != std::string::npos)
                    leftTwo.insert(step.source);
            }
            for (const auto& item : report->Items()) {
                if (leftTwo.count(item.source))
                    continue;
                SCOPED_TRACE(Text(item.source) + ": " + item.error);
                const fs::path home = fs::path(std::string(InfoOf(item.format).tag)) / item.source.lexically_relative(folders[item.format]);
                std::map<fs::path, std::string> expected;
                for (const auto& [name, entry] : original) {
                    const auto rest = name.lexically_relative(home);
                    if (name == home || (!rest.empty() && *rest.begin() != ".."))
                        expected[name == home ? fs::path() : rest] = entry;
                }
                const fs::path whole = item.result == ItemResult::Moved ? item.destination : item.source;
                const fs::path gone = item.result == ItemResult::Moved ? item.source : item.destination;
                if (fs::is_directory(whole)) {
                    auto seen = Snapshot(whole);
                    expected.erase(fs::path());
                    EXPECT_EQ(seen, expected);
                } else {
                    EXPECT_EQ(Content(test::ReadFile(whole)), expected[fs::path()]);
                }
                EXPECT_FALSE(!gone.empty() && fs::exists(gone)) << ItemResultName(item.result) << " pass " << item.pass;
            }
        }

        std::error_code ec;
        if (fs::exists(names.removalDir, ec)) {
            try {
                RestoreOptions options;
                for (const auto& f : Formats)
                    options.folders[f.format] = folders[f.format];
                const RestoreReport restored = Restore(names.removalDir, options, clock);
                for (const auto& item : restored.items)
                    EXPECT_NE(item.result, RestoreResult::Failed) << Text(item.inRemoval) << ": " << item.error;
            } catch (const RestoreRefused& e) {
                // Nothing to restore is fine only where nothing moved: the check below tells.
                SCOPED_TRACE(e.what());
            }
        }
        EXPECT_EQ(PluginTrees(), original);
        EXPECT_EQ(Strays(box.Root(), false), std::vector<std::string>{});
        if (other) {
            EXPECT_EQ(Strays(other->Root(), false), std::vector<std::string>{});
        }
        EXPECT_EQ(Strays(names.removalDir, true), std::vector<std::string>{});
        if (HasFailure())
            break;
    }
    std::printf("[ fault loop ] %s: %ld runs%s\n", ModeName(mode), runs, other ? ", across volumes" : ", one volume only");
}

// Folders left in the removal folder: a restore that stopped before it could tidy must not leave
// them for good.
std::vector<std::string> Folders(const fs::path& removal)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(removal, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_directory())
            found.push_back(Text(it->path()));
    }
    return found;
}

// One clean-up without faults, then a restore that fails (or stops) at its 1st, 2nd, 3rd ...
// operation, then a second restore without faults, which must finish what the first began and
// tidy what it left: the plug-in folders exact, nothing left anywhere, nothing reported as staying.
TEST_P(FaultLoop, EveryFaultInARestoreIsSettledByTheNext)
{
    const Mode mode = GetParam();
    const fs::path desktop = box.Root() / "Desktop";
    RestoreOptions options;
    for (const auto& f : Formats)
        options.folders[f.format] = folders[f.format];
    long runs = 0;
    bool clean = false;
    for (long at = 1; !clean; ++at) {
        ASSERT_LT(at, 1000) << "the restore never completed";
        SCOPED_TRACE("operation " + std::to_string(at));
        Install();
        const auto original = PluginTrees();
        RemoveTree(desktop);
        fs::create_directories(desktop);
        const RunNames names = NameFreeRun(desktop, clock);
        {
            CleanupLog log(clock);
            RunRecord record(names.removalDir);
            const RunReport report = ProcessFolders(Input(), names.removalDir, log, &record);
            FinishRun(names, log, &record);
            ASSERT_EQ(report.Count(ItemResult::Moved), 5u);
        }

        long counted = 0;
        {
            fault::Armed armed(at, Injected(mode), mode);
            try {
                Restore(names.removalDir, options, clock);
            } catch (const fault::Crash&) {
            } catch (const std::exception&) {
            }
            counted = fault::Count();
        }
        if (mode == Mode::PowerLoss)
            fault::LosePower();
        ++runs;
        clean = counted < at;

        const RestoreReport second = Restore(names.removalDir, options, clock);
        for (const auto& item : second.items)
            EXPECT_EQ(item.result, RestoreResult::Restored) << Text(item.inRemoval) << ": " << item.error;
        EXPECT_EQ(second.unaccounted, std::vector<fs::path>{});
        EXPECT_EQ(PluginTrees(), original);
        EXPECT_EQ(Strays(box.Root(), false), std::vector<std::string>{});
        if (other) {
            EXPECT_EQ(Strays(other->Root(), false), std::vector<std::string>{});
        }
        EXPECT_EQ(Strays(names.removalDir, true), std::vector<std::string>{});
        EXPECT_EQ(Folders(names.removalDir), std::vector<std::string>{});
        if (HasFailure())
            break;
    }
    std::printf("[ fault loop ] restore, %s: %ld runs%s\n", ModeName(mode), runs,
                other ? ", across volumes" : ", one volume only");
}

INSTANTIATE_TEST_SUITE_P(Modes, FaultLoop,
                         ::testing::Values(Mode::FailOnce, Mode::FailOnward, Mode::Crash, Mode::PowerLoss),
                         [](const ::testing::TestParamInfo<Mode>& p) {
                             return p.param == Mode::FailOnce     ? std::string("FailOnceNoSpace")
                                    : p.param == Mode::FailOnward ? std::string("FailOnwardAccessDenied")
                                    : p.param == Mode::Crash      ? std::string("Crash")
                                                                  : std::string("PowerLoss");
                         });

}  // namespace
}  // namespace vantorel
