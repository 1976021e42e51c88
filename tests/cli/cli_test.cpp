// vantorel-cli through the real binary: natively a child process, in the Windows build the .exe
// started with CreateProcessW under Wine. Every test works in a throw-away tree of its own with
// a Desktop, a profile and the three plug-in folders.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vantorel::platform::PathFromUtf8;
using vantorel::platform::PathToUtf8;

fs::path P(const std::string& utf8)
{
    return PathFromUtf8(utf8);
}

std::string U8(const fs::path& p)
{
    return PathToUtf8(p);
}

void WriteFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << U8(file);
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct CliResult {
    int code = -1;
    std::string out, err;
};

// Standard input is the null device, so the program never sees a terminal.
CliResult RunCli(const std::vector<std::string>& args, const fs::path& scratch)
{
    const fs::path outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    CliResult r;
#ifdef _WIN32
    // The build names the exe by its Linux path; Wine shows the Linux root as drive Z:.
    std::string exe = "Z:" + std::string(VANTOREL_CLI_UNIX);
    std::replace(exe.begin(), exe.end(), '/', '\\');
    auto quote = [](const std::wstring& a) {
        std::wstring q = L"\"";
        std::size_t backslashes = 0;
        for (wchar_t c : a) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            q.push_back(c);
        }
        q.append(backslashes * 2, L'\\');
        return q + L"\"";
    };
    std::wstring cmd = quote(vantorel::platform::Widen(exe));
    for (const auto& a : args) cmd += L" " + quote(vantorel::platform::Widen(a));
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    auto open = [&](const fs::path& f, DWORD access, DWORD disposition) {
        return CreateFileW(f.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE in = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = open(outFile, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = open(errFile, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const bool started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        ADD_FAILURE() << "cannot start " << exe << ": " << GetLastError();
        return r;
    }
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    r.code = static_cast<int>(code);
#else
    std::vector<std::string> argv{VANTOREL_CLI_UNIX};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << rc;
        return r;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    // A service that the program started (Wine's Task Scheduler) may hold them open still; the
    // next run writes them anew all the same.
    std::error_code ec;
    fs::remove(outFile, ec);
    fs::remove(errFile, ec);
    return r;
}

json Parse(const CliResult& r)
{
    try {
        return json::parse(r.out);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not JSON: " << e.what() << "\n" << r.out << "\nstderr: " << r.err;
        return json::object();
    }
}

// Every entry below root: its relative path, and a file's bytes or "<dir>".
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = U8(e.path().lexically_relative(root));
        tree[rel] = e.is_directory() ? "<dir>" : "file:" + ReadFile(e.path());
    }
    return tree;
}

// The tags' folders as the clean-up's removal folder names them.
constexpr const char* kTags[] = {"VST3", "VST", "AAX"};
constexpr const char* kExtensions[] = {".vst3", ".dll", ".aaxplugin"};

// A small installation: each key in all three formats, one sub-folder with a non-ASCII name,
// entries that a run must never touch, and a profile on a Desktop whose name is not ASCII.
class CliTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = root / "scratch";
        desktop = root / P("Schreibtisch \xC3\x9C \xE2\x9C\x93");  // "Schreibtisch Ü ✓"
        plugins = root / "Plugins";
        fs::create_directories(scratch);
        fs::create_directories(desktop);
        for (const char* tag : kTags) folders.push_back(plugins / tag / "Universal Audio");
        for (std::size_t k = 0; k < 3; ++k) {
            for (const auto& key : kKeys) Install(k, P(key));
            Install(k, P(kSubFolder) / "UAD Neve 1073(m)");
            Install(k, P("Console Link"));
        }
        WriteFile(folders[0] / "UAD Raw.vst3", "a VST3 plug-in stored as one file");
        WriteFile(desktop / "UADSystemProfile.txt",
                  "UAD Detailed System Profile\r\n"
                  "UAD Pultec Passive EQ Collection: Authorized for all devices\r\n"
                  "UAD 4K Buss Compressor: Authorized for all devices\r\n"
                  "UAD Neve 1073 Preamp and EQ Collection: Demo, 3 days remaining\r\n"
                  "UAD Pultec EQP-1A Legacy EQ: Authorized for all devices\r\n"
                  "UAD EMT 140 Plate Reverb: Demo not started\r\n"
                  "UAD Neve 1073 Legacy EQ: Demo expired\r\n");
        original = Snapshot(root);
    }

    void TearDown() override
    {
        std::error_code ignored;
        if (!otherDesktop.empty()) fs::remove_all(otherDesktop, ignored);
    }

    void Install(std::size_t kind, const fs::path& key)
    {
        const fs::path item = folders[kind] / (key.native() + P(kExtensions[kind]).native());
        const std::string name = U8(item.filename());
        if (kind == 1) {
            WriteFile(item, "library " + name);
        } else {
            WriteFile(item / "Contents" / "x86_64-win" / item.filename(), "binary " + name);
            WriteFile(item / "Contents" / "Resources" / "moduleinfo.json", "{\"Name\":\"" + name + "\"}");
        }
    }

    std::vector<std::string> FolderArgs() const
    {
        return {"--vst3", U8(folders[0]), "--vst2", U8(folders[1]), "--aax", U8(folders[2])};
    }
    std::vector<std::string> RunArgs(const std::string& command, std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> a{command, "--profile", U8(desktop / "UADSystemProfile.txt"), "--desktop",
                                   U8(desktop)};
        const auto f = FolderArgs();
        a.insert(a.end(), f.begin(), f.end());
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    CliResult Cli(const std::vector<std::string>& args) const { return RunCli(args, scratch); }

    // The one folder a clean-up made on the Desktop.
    fs::path RemovalFolder() const
    {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(desktop))
            if (e.is_directory()) found.push_back(e.path());
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found.front();
    }

    static constexpr const char* kKeys[] = {
        "UAD 4K Buss Compressor", "UAD 4K Buss Compressor(m)", "UAD Pultec EQP-1A Legacy",
        "UAD Neve 1073",          "UAD Cooper Time Cube",      "UAD Meter Bridge",
    };
    static constexpr const char* kSubFolder = "Powered Plug-Ins \xC3\x84\xC3\x96";  // "Powered Plug-Ins ÄÖ"

    vantorel::test::TempFolder tree_{"cli"};
    const fs::path root = tree_.Root();
    fs::path scratch, desktop, plugins, otherDesktop;
    std::vector<fs::path> folders;
    std::map<std::string, std::string> original;
};

// A plan's or a clean-up's items as (tag, source) -> outcome, and the same with the destination.
// The destination is taken below the removal folder, whose time stamp differs between the two.
std::map<std::pair<std::string, std::string>, std::string> Outcomes(const json& doc)
{
    std::map<std::pair<std::string, std::string>, std::string> m;
    const fs::path removal = P(doc.at("removalDir").get<std::string>());
    for (const auto& item : doc.at("items")) {
        const fs::path destination = P(item.at("destination").get<std::string>());
        m[{item.at("tag").get<std::string>(), item.at("source").get<std::string>()}] =
            item.at("outcome").get<std::string>() + " -> " + U8(destination.lexically_relative(removal));
    }
    return m;
}

struct PlanCase {
    const char* name;
    std::vector<std::string> options;
    // The outcome of each key (the same in every format); the sub-folder's mono Neve last.
    std::vector<std::string> expected;
};

// kKeys order, then the sub-folder's "UAD Neve 1073(m)".
const PlanCase kPlanCases[] = {
    {"defaults", {}, {"stays", "keeping", "stays", "removing", "keeping", "keeping", "removing"}},
    {"mono and legacy removed",
     {"--mono", "remove", "--legacy", "remove"},
     {"stays", "removing", "removing", "removing", "keeping", "keeping", "removing"}},
    {"named choices",
     {"--remove", "UAD 4K Buss Compressor", "--keep", "UAD Neve 1073 Preamp and EQ Collection", "--mono=keep"},
     {"removing", "removing", "stays", "keeping", "keeping", "keeping", "keeping"}},
    {"later choice wins",
     {"--keep", "UAD 4K Buss Compressor", "--remove", "UAD 4K Buss Compressor"},
     {"removing", "removing", "stays", "removing", "keeping", "keeping", "removing"}},
};

TEST_F(CliTree, PlanCleanAndRestoreAgreeItemByItem)
{
    for (const auto& c : kPlanCases) {
        SCOPED_TRACE(c.name);
        const CliResult plan = Cli(RunArgs("plan", [&] { auto o = c.options; o.push_back("--json"); return o; }()));
        ASSERT_EQ(plan.code, 0) << plan.err;
        const json planned = Parse(plan);
        EXPECT_EQ(Snapshot(root), original) << "a plan changed the tree";

        // Every UAD bundle and library, in every format, with the expected decision; nothing else.
        std::map<std::pair<std::string, std::string>, std::string> expected;
        for (std::size_t k = 0; k < 3; ++k) {
            for (std::size_t i = 0; i <= std::size(kKeys); ++i) {
                const fs::path key = i < std::size(kKeys) ? P(kKeys[i]) : P(kSubFolder) / "UAD Neve 1073(m)";
                expected[{kTags[k], U8(folders[k] / (key.native() + P(kExtensions[k]).native()))}] = c.expected[i];
            }
        }
        std::map<std::pair<std::string, std::string>, std::string> got;
        for (const auto& item : planned.at("items"))
            got[{item.at("tag").get<std::string>(), item.at("source").get<std::string>()}] =
                item.at("outcome").get<std::string>();
        EXPECT_EQ(got, expected);

        const CliResult clean = Cli(RunArgs("clean", [&] { auto o = c.options; o.insert(o.end(), {"--yes", "--json"}); return o; }()));
        ASSERT_EQ(clean.code, 0) << clean.err;
        const json cleaned = Parse(clean);
        EXPECT_EQ(Outcomes(cleaned), Outcomes(planned));
        const fs::path removal = RemovalFolder();
        EXPECT_EQ(cleaned.at("removalDir").get<std::string>(), U8(removal));

        // The log, the disk and the report all say the same per item.
        std::multiset<std::string> removingLines, plannedRemovals;
        for (const auto& line : cleaned.at("log")) {
            const std::string text = line.get<std::string>();
            if (const auto at = text.find(" - Removing   "); at != std::string::npos)
                removingLines.insert(text.substr(at + 14));
        }
        for (const auto& item : cleaned.at("items")) {
            const fs::path source = P(item.at("source").get<std::string>());
            const fs::path destination = P(item.at("destination").get<std::string>());
            const bool removing = item.at("outcome") == "removing";
            if (removing) plannedRemovals.insert(item.at("fileKey").get<std::string>());
            EXPECT_EQ(item.at("result"), removing ? "moved" : "kept") << U8(source);
            EXPECT_EQ(fs::exists(source), !removing) << U8(source);
            EXPECT_EQ(fs::exists(destination), removing) << U8(destination);
            const fs::path below = removal / item.at("tag").get<std::string>() / "Universal Audio";
            EXPECT_EQ(U8(destination).rfind(U8(below), 0), 0u) << U8(destination);
        }
        EXPECT_EQ(removingLines, plannedRemovals);
        EXPECT_TRUE(fs::is_regular_file(P(cleaned.at("logFile").get<std::string>())));
        EXPECT_EQ(cleaned.at("log").back().get<std::string>().substr(cleaned.at("log").back().get<std::string>().size() - 16),
                  "Cleanup finished");

        const CliResult restore = Cli([&] {
            std::vector<std::string> a{"restore", U8(removal), "--json"};
            const auto f = FolderArgs();
            a.insert(a.end(), f.begin(), f.end());
            return a;
        }());
        ASSERT_EQ(restore.code, 0) << restore.err;
        const json restored = Parse(restore);
        EXPECT_EQ(restored.at("items").size(), plannedRemovals.size());
        for (const auto& item : restored.at("items")) EXPECT_EQ(item.at("result"), "restored") << item.dump();

        // The removal folder keeps the two logs and the run record only; the rest of the tree
        // is as it was.
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(removal)) left.insert(U8(e.path().filename()));
        ASSERT_EQ(left.size(), 3u);
        EXPECT_EQ(left.begin()->rfind("Vantorel_", 0), 0u);
        EXPECT_EQ(std::next(left.begin())->rfind("Vantorel_restore_", 0), 0u);
        EXPECT_EQ(*std::prev(left.end()), "Vantorel_run.jsonl");
        fs::remove_all(removal);
        EXPECT_EQ(Snapshot(root), original);
    }
}

TEST_F(CliTree, RestoreAcrossVolumesGivesBackTheTree)
{
#ifdef _WIN32
    const fs::path other = "D:\\";
#else
    const fs::path other = "/dev/shm";
#endif
    std::error_code ec;
    if (!fs::is_directory(other, ec) || vantorel::platform::SameVolume(other, root))
        GTEST_SKIP() << "no second volume here";
    otherDesktop = other / root.filename();
    fs::create_directories(otherDesktop);
    auto args = RunArgs("clean", {"--yes", "--json", "--mono", "remove", "--legacy", "remove", "--remove",
                                  "UAD 4K Buss Compressor"});
    args[4] = U8(otherDesktop);
    const CliResult clean = Cli(args);
    ASSERT_EQ(clean.code, 0) << clean.out << clean.err;
    const json cleaned = Parse(clean);
    EXPECT_EQ(cleaned.at("summary").at("moved"), 15);  // all but the unknown two, in three formats
    EXPECT_NE(Snapshot(root), original);

    std::vector<std::string> restore{"restore", cleaned.at("removalDir").get<std::string>()};
    const auto f = FolderArgs();
    restore.insert(restore.end(), f.begin(), f.end());
    const CliResult r = Cli(restore);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(Snapshot(root), original);
}

TEST_F(CliTree, TwoCleanUpsNeverShareARemovalFolder)
{
    // The first run removes what the lists say; the second, with mono removed too, finds more.
    const CliResult first = Cli(RunArgs("clean", {"--yes", "--json"}));
    const CliResult second = Cli(RunArgs("clean", {"--yes", "--json", "--mono", "remove"}));
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    const fs::path a = P(Parse(first).at("removalDir").get<std::string>());
    const fs::path b = P(Parse(second).at("removalDir").get<std::string>());
    EXPECT_NE(a, b);
    for (const fs::path& removal : {a, b}) {
        EXPECT_TRUE(fs::is_regular_file(removal / "Vantorel_run.jsonl")) << U8(removal);
        int logs = 0;
        for (const auto& e : fs::directory_iterator(removal)) logs += U8(e.path().extension()) == ".log";
        EXPECT_EQ(logs, 1) << U8(removal);
    }
    // Restored in either order, the tree is whole again.
    for (const fs::path& removal : {a, b}) {
        std::vector<std::string> args{"restore", U8(removal)};
        const auto f = FolderArgs();
        args.insert(args.end(), f.begin(), f.end());
        EXPECT_EQ(Cli(args).code, 0);
        fs::remove_all(removal);
    }
    EXPECT_EQ(Snapshot(root), original);
}

#ifndef _WIN32
TEST_F(CliTree, TextOutputShowsControlCharactersEscaped)
{
    WriteFile(folders[1] / "UAD Neve 1073\r\n01.01.26 00:00:00 - Removing   UAD Forged.dll", "library");
    const CliResult plan = Cli(RunArgs("plan", {"--mono", "remove"}));
    ASSERT_EQ(plan.code, 0) << plan.err;
    EXPECT_NE(plan.out.find("UAD Neve 1073\\r\\n01.01.26 00:00:00 - Removing   UAD Forged.dll"), std::string::npos)
        << plan.out;
    EXPECT_EQ(plan.out.find('\r'), std::string::npos);
    const CliResult asJson = Cli(RunArgs("plan", {"--mono", "remove", "--json"}));
    bool found = false;
    const json doc = Parse(asJson);
    for (const auto& item : doc.at("items"))
        found = found || item.at("fileKey").get<std::string>().find("\r\n01.01.26") != std::string::npos;
    EXPECT_TRUE(found);
}

// A clean-up killed while it copies a big library to another volume, then restored.
TEST_F(CliTree, ACleanUpKilledDuringACopyAcrossVolumesIsUndoneByRestore)
{
    const fs::path other = "/dev/shm";
    std::error_code ec;
    if (!fs::is_directory(other, ec) || vantorel::platform::SameVolume(other, root))
        GTEST_SKIP() << "no second volume here";
    otherDesktop = other / root.filename();
    fs::create_directories(otherDesktop);
    // Big enough that the copy takes far longer than noticing it has begun.
    const fs::path big = folders[1] / "UAD Neve 1073.dll";
    {
        std::ofstream out(big, std::ios::binary | std::ios::trunc);
        const std::string block(1 << 20, 'n');
        for (int i = 0; i < 256; ++i) out << block;
    }
    const auto bigSize = fs::file_size(big);
    fs::remove(big);
    auto snapshot = Snapshot(root);
    WriteFile(big, "");
    fs::resize_file(big, bigSize);

    auto args = RunArgs("clean", {"--yes"});
    args[4] = U8(otherDesktop);
    std::vector<std::string> argv{VANTOREL_CLI_UNIX};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Kill it as soon as any copy of the library shows up beside its place in the removal folder.
    bool partialSeen = false;
    fs::path removal;
    for (int spin = 0; spin < 200000 && !partialSeen; ++spin) {
        for (const auto& e : fs::directory_iterator(otherDesktop, ec)) {
            removal = e.path();
            for (const auto& f : fs::directory_iterator(removal / "VST" / "Universal Audio", ec)) {
                if (U8(f.path().filename()).rfind("UAD Neve 1073.dll", 0) == 0 && fs::file_size(f.path(), ec) < bigSize)
                    partialSeen = true;
            }
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            break;
        }
    }
    if (pid != 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(partialSeen) << "the copy finished before it could be seen";
    ASSERT_TRUE(fs::is_regular_file(removal / "Vantorel_run.jsonl"));

    std::vector<std::string> restore{"restore", U8(removal), "--json"};
    const auto f = FolderArgs();
    restore.insert(restore.end(), f.begin(), f.end());
    const CliResult r = Cli(restore);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(fs::file_size(big), bigSize);
    fs::remove(big);
    EXPECT_EQ(Snapshot(root), snapshot);
    // Nothing of the library is left in the removal folder, whole or in part.
    for (const auto& e : fs::recursive_directory_iterator(removal))
        EXPECT_EQ(U8(e.path().filename()).find("UAD Neve 1073.dll"), std::string::npos) << U8(e.path());
}
#endif

TEST_F(CliTree, RestoreWithoutARecordNamesTheOptionForTheFolderItNeeds)
{
    ASSERT_EQ(Cli(RunArgs("clean", {"--yes"})).code, 0);
    const fs::path removal = RemovalFolder();
    fs::remove(removal / "Vantorel_run.jsonl");
    const auto afterClean = Snapshot(root);

    std::vector<std::string> args{"restore", U8(removal), "--vst3", U8(folders[0]), "--vst2", U8(plugins),
                                  "--aax", U8(folders[2])};
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("Nothing was changed. Name the folder that ends in \"Universal Audio\" with --vst2."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Snapshot(root), afterClean);
}

TEST_F(CliTree, RestoreNeverReplacesAReinstalledItem)
{
    ASSERT_EQ(Cli(RunArgs("clean", {"--yes"})).code, 0);
    const fs::path removal = RemovalFolder();
    const fs::path reinstalled = folders[1] / "UAD Neve 1073.dll";
    const fs::path kept = removal / "VST" / "Universal Audio" / "UAD Neve 1073.dll";
    ASSERT_TRUE(fs::is_regular_file(kept));
    WriteFile(reinstalled, "a newer installation");
    const auto afterClean = Snapshot(root);

    std::vector<std::string> args{"restore", U8(removal), "--json"};
    const auto f = FolderArgs();
    args.insert(args.end(), f.begin(), f.end());
    args.push_back("--plan");
    const CliResult plan = Cli(args);
    EXPECT_EQ(plan.code, 0) << plan.err;
    EXPECT_EQ(Snapshot(root), afterClean) << "restore --plan changed something";

    args.pop_back();
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, 1) << r.err;
    const json doc = Parse(r);
    int exists = 0, restored = 0;
    for (const auto& item : doc.at("items")) {
        if (item.at("result") == "exists") {
            ++exists;
            EXPECT_EQ(item.at("source").get<std::string>(), U8(kept));
            EXPECT_NE(item.at("error").get<std::string>().find("UAD Neve 1073.dll"), std::string::npos);
        } else {
            EXPECT_EQ(item.at("result"), "restored") << item.dump();
            ++restored;
        }
    }
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(restored, 5);
    EXPECT_EQ(ReadFile(reinstalled), "a newer installation");
    EXPECT_EQ(ReadFile(kept), "library UAD Neve 1073.dll");
    const std::string log = ReadFile(P(doc.at("logFile").get<std::string>()));
    EXPECT_NE(log.find(" - Error restoring UAD Neve 1073.dll. "), std::string::npos) << log;
    EXPECT_NE(log.find(" - Restore finished\r\n"), std::string::npos) << log;

    // Human output names the item that stayed.
    args.erase(std::find(args.begin(), args.end(), "--json"));
    const CliResult again = Cli(args);
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.out.find("  exists    UAD Neve 1073.dll\n"), std::string::npos) << again.out;
    // Each restore keeps its own log, also two in the same second.
    int logs = 0;
    for (const auto& e : fs::directory_iterator(removal))
        logs += U8(e.path().filename()).rfind("Vantorel_restore_", 0) == 0;
    EXPECT_EQ(logs, 2);
}

TEST_F(CliTree, BadUsageAndUnreadableInputChangeNothing)
{
    WriteFile(scratch / "not-json.conf", "this is no configuration");
    WriteFile(scratch / "array.conf", "[]");
    // Nested far deeper than a configuration needs: not JSON, where building it once crashed.
    WriteFile(scratch / "deep.conf", R"({"Extra":)" + std::string(100000, '[') + std::string(100000, ']') +
                                         R"(,"DemoList":[],"LicList":[]})");
    const std::string profile = U8(desktop / "UADSystemProfile.txt");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"tidy"},
        {"profile"},
        {"profile", U8(root / "missing.txt")},
        {"which"},
        {"plan", "--vst3", U8(folders[0])},  // no --profile
        {"plan", "--profile", profile, "--vst3"},
        {"clean", "--profile", U8(root / "missing.txt"), "--yes"},
        {"clean", "--profile", profile, "--yes", "--config", U8(scratch / "missing.conf")},
        {"clean", "--profile", profile, "--yes", "--config", U8(scratch / "not-json.conf")},
        {"clean", "--profile", profile, "--yes", "--config", U8(scratch / "array.conf")},
        {"clean", "--profile", profile, "--yes", "--config", U8(scratch / "deep.conf")},
        {"clean", "--profile", profile, "--yes", "--keep", "UAD No Such Plug-in"},
        {"clean", "--profile", profile, "--yes", "--legacy", "maybe"},
        {"clean", "--profile", profile, "--yes", "--frobnicate"},
        {"clean", "--profile", profile, "--yes", "--plan"},
        {"clean", "--profile", profile, "--yes", "--desktop", U8(root / "no-desktop")},
        {"clean", "--profile", profile, "--yes", "extra"},
        {"restore", U8(root / "no-removal-folder")},
        {"restore", U8(desktop), "--yes"},
        {"restore", U8(desktop)},  // no removal folder: nothing to restore, no log written
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c) shown += " " + a;
        SCOPED_TRACE(shown);
        // A run never gets near the real Desktop: it is named first, and a case's own comes later.
        auto args = c;
        if (!args.empty() && (args[0] == "clean" || args[0] == "plan"))
            args.insert(args.begin() + 1, {"--desktop", U8(desktop)});
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 2) << r.out << r.err;
        EXPECT_EQ(r.err.rfind("vantorel-cli: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(Snapshot(root).size(), original.size() + 3);  // the three input files only
    fs::remove(scratch / "not-json.conf");
    fs::remove(scratch / "array.conf");
    fs::remove(scratch / "deep.conf");
    EXPECT_EQ(Snapshot(root), original);
}

TEST_F(CliTree, CleanWithoutATerminalOrYesRefuses)
{
    const CliResult r = Cli(RunArgs("clean"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(root), original);
}

TEST_F(CliTree, ProfileListsAsLoadedAndServesAsConfiguration)
{
    const CliResult r = Cli({"profile", U8(desktop / "UADSystemProfile.txt"), "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    json doc = Parse(r);
    const json expected = json::parse(R"({
        "DemoList": [{"Checked": false, "Text": "UAD EMT 140 Plate Reverb"},
                     {"Checked": false, "Text": "UAD Neve 1073 Legacy EQ"},
                     {"Checked": false, "Text": "UAD Neve 1073 Preamp and EQ Collection"}],
        "LicList": [{"Checked": true, "Text": "UAD 4K Buss Compressor"},
                    {"Checked": true, "Text": "UAD Pultec EQP-1A Legacy EQ"},
                    {"Checked": true, "Text": "UAD Pultec Passive EQ Collection"}]})");
    EXPECT_EQ(doc, expected);

    // Edited and handed back, it is a configuration applied row by row.
    doc["DemoList"][2]["Checked"] = true;
    doc["LicList"][1]["Checked"] = false;
    WriteFile(scratch / "edited.conf", "\xEF\xBB\xBF" + doc.dump());
    const CliResult plan = Cli(RunArgs("plan", {"--config", U8(scratch / "edited.conf"), "--json"}));
    ASSERT_EQ(plan.code, 0) << plan.err;
    std::map<std::string, std::string> vst3;
    const json planned = Parse(plan);
    for (const auto& item : planned.at("items"))
        if (item.at("tag") == "VST3") vst3[item.at("fileKey").get<std::string>()] = item.at("outcome").get<std::string>();
    EXPECT_EQ(vst3["UAD Pultec EQP-1A Legacy"], "removing");
    EXPECT_EQ(vst3["UAD Neve 1073"], "keeping");
    EXPECT_EQ(vst3["UAD 4K Buss Compressor"], "stays");

    const CliResult text = Cli({"profile", U8(desktop / "UADSystemProfile.txt")});
    EXPECT_NE(text.out.find("  [x] UAD 4K Buss Compressor\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  [ ] UAD EMT 140 Plate Reverb\n"), std::string::npos) << text.out;
}

TEST_F(CliTree, PlanExplainsEachDecision)
{
    const CliResult r = Cli(RunArgs("plan", {"--mono", "remove", "--json"}));
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<std::string, json> vst3;
    const json planned = Parse(r);
    for (const auto& item : planned.at("items"))
        if (item.at("tag") == "VST3") vst3[item.at("fileKey").get<std::string>()] = item;

    const json& legacy = vst3.at("UAD Pultec EQP-1A Legacy");
    EXPECT_EQ(legacy.at("licenceNames"),
              json::parse(R"(["UAD Pultec Passive EQ Collection", "UAD Pultec EQP-1A Legacy EQ"])"));
    EXPECT_EQ(legacy.at("matches"), json::parse(R"([
        {"list": "LicList", "row": 2, "name": "UAD Pultec Passive EQ Collection", "keep": "True"},
        {"list": "LicList", "row": 1, "name": "UAD Pultec EQP-1A Legacy EQ", "keep": "True"}])"));
    EXPECT_EQ(vst3.at("UAD Neve 1073").at("matches"), json::parse(R"([
        {"list": "DemoList", "row": 2, "name": "UAD Neve 1073 Preamp and EQ Collection", "keep": "False"}])"));
    EXPECT_TRUE(vst3.at("UAD Cooper Time Cube").at("notFound"));
    EXPECT_TRUE(vst3.at("UAD Cooper Time Cube").at("inCatalogue"));
    EXPECT_FALSE(vst3.at("UAD Meter Bridge").at("inCatalogue"));
    EXPECT_TRUE(vst3.at("UAD 4K Buss Compressor(m)").at("mono"));
    EXPECT_EQ(vst3.at("UAD 4K Buss Compressor(m)").at("outcome"), "removing");

    const CliResult text = Cli(RunArgs("plan", {"--mono", "remove"}));
    EXPECT_NE(text.out.find("  move   UAD 4K Buss Compressor(m).vst3\n"
                            "          licensed \"UAD 4K Buss Compressor\" True\n"
                            "          mono     \"(m)\" in the name; removed (--mono remove)\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("UAD Cooper Time Cube.vst3\n          not found in List! (licence names \"UAD Cooper Time Cube Delay\")"),
              std::string::npos)
        << text.out;
}

TEST_F(CliTree, WhichVersionAndHelp)
{
    const CliResult which = Cli({"which", "UAD Pultec EQP-1A Legacy(m)"});
    EXPECT_EQ(which.code, 0);
    EXPECT_EQ(which.out, "UAD Pultec Passive EQ Collection\nUAD Pultec EQP-1A Legacy EQ\n");
    EXPECT_EQ(Cli({"which", "UAD Pultec EQP-1A Legacy (m)"}).code, 1);
    EXPECT_EQ(Cli({"which", "uad pultec eqp-1a"}).code, 1);

    EXPECT_EQ(Cli({"--version"}).out, "11.8.2\n");
    for (const char* command : {"profile", "plan", "clean", "restore", "which", "schedule"}) {
        const CliResult help = Cli({command, "--help"});
        EXPECT_EQ(help.code, 0) << command;
        EXPECT_EQ(help.out.rfind(std::string("Usage: vantorel-cli ") + command, 0), 0u) << help.out;
    }
    const CliResult help = Cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("restore REMOVAL_FOLDER"), std::string::npos);
}

// --if-needed, as a task runs it after every update: nothing to move leaves no trace at all;
// something to move is the usual clean-up, after which there is nothing left to do.
TEST_F(CliTree, CleanIfNeededLeavesNoTraceWhenNothingIsToMove)
{
    const std::vector<std::string> keepAll = {"--if-needed", "--yes", "--keep", "UAD Neve 1073 Preamp and EQ Collection",
                                              "--keep", "UAD Neve 1073 Legacy EQ"};
    const CliResult text = Cli(RunArgs("clean", keepAll));
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, "Nothing to clean up.\n");
    const CliResult data = Cli(RunArgs("clean", [&] { auto o = keepAll; o.push_back("--json"); return o; }()));
    EXPECT_EQ(data.code, 0) << data.err;
    const json nothing = Parse(data);
    EXPECT_TRUE(nothing.at("removalDir").is_null());
    EXPECT_TRUE(nothing.at("items").empty());
    EXPECT_EQ(nothing.at("summary"), json::parse(R"({"moved": 0, "failed": 0})"));
    EXPECT_EQ(Snapshot(root), original) << "no removal folder, no log, no record";

    const CliResult clean = Cli(RunArgs("clean", {"--if-needed", "--yes", "--json"}));
    ASSERT_EQ(clean.code, 0) << clean.err;
    const json cleaned = Parse(clean);
    EXPECT_GT(cleaned.at("summary").at("moved").get<int>(), 0);
    const fs::path removal = RemovalFolder();
    EXPECT_TRUE(fs::exists(removal / "Vantorel_run.jsonl"));
    EXPECT_TRUE(fs::exists(P(cleaned.at("logFile").get<std::string>())));

    const auto afterClean = Snapshot(root);
    const CliResult again = Cli(RunArgs("clean", {"--if-needed", "--yes"}));
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "Nothing to clean up.\n");
    EXPECT_EQ(Snapshot(root), afterClean);
}

// A saved configuration is enough: its rows, as saved and in their order, are the lists. A
// plug-in that came after it was saved is in no row and stays, where the profile would have
// named it.
TEST_F(CliTree, ConfigWithoutProfileUsesTheRowsAsSavedAndKeepsWhatNoRowNames)
{
    WriteFile(scratch / "keep.conf", "\xEF\xBB\xBF"
              R"({"DemoList":[{"Checked":false,"Text":"UAD Neve 1073 Preamp and EQ Collection"}],)"
              R"("LicList":[{"Checked":false,"Text":"UAD Pultec Passive EQ Collection"},)"
              R"({"Checked":true,"Text":"UAD 4K Buss Compressor"}]})");
    for (std::size_t k = 0; k < 3; ++k) Install(k, P("UAD EMT 140"));  // an update brought it
    const std::string config = U8(scratch / "keep.conf");
    auto noProfile = [&](const std::string& command, std::vector<std::string> extra) {
        std::vector<std::string> a{command, "--config", config, "--desktop", U8(desktop)};
        const auto f = FolderArgs();
        a.insert(a.end(), f.begin(), f.end());
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    auto vst3 = [](const json& doc) {
        std::map<std::string, json> items;
        for (const auto& item : doc.at("items"))
            if (item.at("tag") == "VST3") items[item.at("fileKey").get<std::string>()] = item;
        return items;
    };

    const CliResult plan = Cli(noProfile("plan", {"--json"}));
    ASSERT_EQ(plan.code, 0) << plan.err;
    auto items = vst3(Parse(plan));
    EXPECT_EQ(items.at("UAD 4K Buss Compressor").at("outcome"), "stays");
    EXPECT_EQ(items.at("UAD 4K Buss Compressor").at("matches"), json::parse(R"([
        {"list": "LicList", "row": 1, "name": "UAD 4K Buss Compressor", "keep": "True"}])"));
    EXPECT_EQ(items.at("UAD Pultec EQP-1A Legacy").at("outcome"), "removing");
    EXPECT_EQ(items.at("UAD Neve 1073").at("outcome"), "removing");
    EXPECT_EQ(items.at("UAD EMT 140").at("outcome"), "keeping");
    EXPECT_TRUE(items.at("UAD EMT 140").at("notFound"));
    // The profile names it (a demo): only the configuration's lists leave it alone.
    const CliResult withProfile = Cli(RunArgs("plan", {"--json"}));
    ASSERT_EQ(withProfile.code, 0) << withProfile.err;
    EXPECT_EQ(vst3(Parse(withProfile)).at("UAD EMT 140").at("outcome"), "removing");

    const CliResult clean = Cli(noProfile("clean", {"--yes", "--json"}));
    ASSERT_EQ(clean.code, 0) << clean.err;
    for (std::size_t k = 0; k < 3; ++k) {
        const fs::path emt = folders[k] / (P("UAD EMT 140").native() + P(kExtensions[k]).native());
        const fs::path neve = folders[k] / (P("UAD Neve 1073").native() + P(kExtensions[k]).native());
        EXPECT_TRUE(fs::exists(emt)) << U8(emt);
        EXPECT_FALSE(fs::exists(neve)) << U8(neve);
    }

    // Neither a profile nor a configuration: nothing to build the lists from.
    const CliResult neither = Cli({"plan", "--desktop", U8(desktop)});
    EXPECT_EQ(neither.code, 2);
    EXPECT_NE(neither.err.find("--config"), std::string::npos) << neither.err;
}

#ifndef _WIN32
TEST_F(CliTree, ScheduleIsForWindowsOnly)
{
    const CliResult r = Cli({"schedule", "--show"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Windows only"), std::string::npos) << r.err;
    EXPECT_EQ(Cli({"schedule", "--help"}).code, 0);
}
#else
// The whole round trip on the prefix's own Task Scheduler. Wine keeps the task's action but not
// all of its definition (no logon trigger), so the definition itself is held by schedule_test.
TEST_F(CliTree, ScheduleInstallsShowsAndRemovesTheTaskAndItsCopies)
{
    WriteFile(scratch / "keep.conf", "\xEF\xBB\xBF"
              R"({"DemoList":[],"LicList":[{"Checked":true,"Text":"UAD 4K Buss Compressor"}],"Extra":1})");
    const std::string config = U8(scratch / "keep.conf");
    // What is broken changes nothing.
    EXPECT_EQ(Cli({"schedule", "--config", U8(scratch / "missing.conf")}).code, 2);
    EXPECT_EQ(Cli({"schedule", "--config", config, "--vst3", "relative\\folder"}).code, 2);
    EXPECT_EQ(Cli({"schedule", "--show", "--remove"}).code, 2);
    Cli({"schedule", "--remove"});  // whatever an earlier, broken run of this test left
    json shown = Parse(Cli({"schedule", "--show", "--json"}));
    ASSERT_FALSE(shown.at("exists").get<bool>());

    std::vector<std::string> install = {"schedule", "--config", config, "--no-aax", "--json"};
    const auto f = FolderArgs();
    install.insert(install.end(), f.begin(), f.begin() + 4);
    const CliResult made = Cli(install);
    ASSERT_EQ(made.code, 0) << made.err;
    const json result = Parse(made);
    const fs::path program = P(result.at("program").get<std::string>()), saved = P(result.at("config").get<std::string>());
    EXPECT_EQ(program.filename(), "vantorel-cli.exe");
    EXPECT_EQ(ReadFile(program), ReadFile("Z:" + std::string(VANTOREL_CLI_UNIX)));
    // Saved anew from what was read: the member no configuration has is gone.
    EXPECT_EQ(ReadFile(saved),
              "\xEF\xBB\xBF" R"({"DemoList":[],"LicList":[{"Checked":true,"Text":"UAD 4K Buss Compressor"}]})");

    shown = Parse(Cli({"schedule", "--show", "--json"}));
    EXPECT_TRUE(shown.at("exists").get<bool>());
    EXPECT_EQ(shown.at("task"), "\\Vantorel\\Re-clean plug-in folders");
    const CliResult text = Cli({"schedule", "--show"});
    EXPECT_NE(text.out.find("Last run: never"), std::string::npos) << text.out;

    // The saved copy serves a clean as the task runs it.
    const CliResult run = Cli({"clean", "--if-needed", "--yes", "--config", U8(saved), "--desktop", U8(desktop),
                               "--vst3", U8(folders[0]), "--vst2", U8(folders[1]), "--no-aax", "--json"});
    EXPECT_EQ(run.code, 0) << run.err;

    const CliResult removed = Cli({"schedule", "--remove", "--json"});
    ASSERT_EQ(removed.code, 0) << removed.err;
    EXPECT_TRUE(Parse(removed).at("taskRemoved").get<bool>());
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(program.parent_path()));
    EXPECT_FALSE(fs::exists(saved.parent_path()));
    EXPECT_FALSE(Parse(Cli({"schedule", "--show", "--json"})).at("exists").get<bool>());
}
#endif

}  // namespace
