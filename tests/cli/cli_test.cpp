// vantorel-cli through the real binary: natively a child process, in the Windows build the .exe
// started with CreateProcessW under Wine. Every test works in a throw-away tree of its own with
// a Desktop, a profile and the three plug-in folders.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
// posix_spawn is handed this environment so each child runs with the same variables as the test
// process.
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vantorel::platform::PathFromUtf8;
using vantorel::platform::PathToUtf8;

// Every path built from the tests' literal UTF-8 names goes through the platform's conversion.
// This keeps the non-ASCII Desktop and sub-folder names byte-for-byte equal to the strings the
// program receives as arguments and prints in its JSON.
fs::path P(const std::string& utf8)
{
    return PathFromUtf8(utf8);
}

// This is the inverse of P. It is used for command-line arguments, for comparing paths with the
// strings in the program's JSON, and for failure messages.
std::string U8(const fs::path& p)
{
    return PathToUtf8(p);
}

void WriteFile(const fs::path& file, const std::string& bytes)
{
    // Parent folders are made first, so Install and the tests can write an item at any depth
    // without preparing its folder.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    // An ASSERT inside a void helper only leaves the helper. The failure is recorded, but the
    // calling test goes on.
    ASSERT_TRUE(out.good()) << U8(file);
}

std::string ReadFile(const fs::path& file)
{
    // A file that cannot be opened gives an empty string, because nothing is copied out of an
    // unopened buffer.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct CliResult {
    // This stays -1 when the child could not be started, and out and err then stay empty.
    int code = -1;
    std::string out, err;
};

// Standard input is the null device, so the program never sees a terminal.
CliResult RunCli(const std::vector<std::string>& args, const fs::path& scratch)
{
    // Both streams go to files in the scratch folder and are read only after the child has ended,
    // so nothing has to drain them while it runs.
    const fs::path outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    CliResult r;
#ifdef _WIN32
    // The build names the exe by its Linux path; Wine shows the Linux root as drive Z:.
    std::string exe = "Z:" + std::string(VANTOREL_CLI_UNIX);
    // CreateProcessW gets a Windows path, so the Linux separators become backslashes after the
    // drive prefix.
    std::replace(exe.begin(), exe.end(), '/', '\\');
    auto quote = [](const std::wstring& a) {
        std::wstring q = L"\"";
        std::size_t backslashes = 0;
        for (wchar_t c : a) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // A quote needs its preceding backslashes doubled plus one of its own; any other
            // character leaves them as they were.
            q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            q.push_back(c);
        }
        // The trailing backslashes are doubled so the closing quote added next is not read as
        // escaped.
        q.append(backslashes * 2, L'\\');
        return q + L"\"";
    };
    // The application name passed to CreateProcessW is null, so the program is found from this
    // first quoted token, and the child's argv[0] is the full exe path.
    std::wstring cmd = quote(vantorel::platform::Widen(exe));
    for (const auto& a : args) cmd += L" " + quote(vantorel::platform::Widen(a));
    // The handles must be inheritable: they reach the child only through STARTF_USESTDHANDLES
    // together with the inherit flag set to TRUE at the CreateProcessW call.
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    // The share flags let another opener read or write the output files while the child still
    // holds them.
    auto open = [&](const fs::path& f, DWORD access, DWORD disposition) {
        return CreateFileW(f.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE in = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
    // CREATE_ALWAYS truncates whatever an earlier run left in the file.
    HANDLE out = open(outFile, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = open(errFile, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // cmd.data() gives CreateProcessW the writable buffer it requires for the command line.
    // Passing TRUE is what lets the three inheritable handles through.
    const bool started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The parent's copies are closed whether or not the start worked. The child keeps its own
    // inherited copies, and the files are read only after it has ended.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        ADD_FAILURE() << "cannot start " << exe << ": " << GetLastError();
        return r;
    }
    // The wait is limited to 120 seconds. If the child is still running after that,
    // GetExitCodeProcess reports STILL_ACTIVE as the code.
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    r.code = static_cast<int>(code);
#else
    // The binary's path comes from the build. posix_spawn is not given a search path, so it must
    // be a full or relative path, not a bare name.
    std::vector<std::string> argv{VANTOREL_CLI_UNIX};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // cargv points into the strings owned by argv, so argv must stay alive until posix_spawn has
    // returned.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptors 0, 1 and 2 are reopened before the program starts. The output
    // files are truncated on each run and created with mode 0644.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno; any nonzero value means the
    // child did not start.
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << rc;
        return r;
    }
    int status = 0;
    // This blocks until the child ends, with no time limit on this side.
    waitpid(pid, &status, 0);
    // A child ended by a signal is reported as 128 plus the signal number, as shells do. For
    // example, SIGKILL (9) gives 137.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
    // The output is read only after the child has ended, so both files are complete.
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    // A service that the program started (Wine's Task Scheduler) may hold them open still; the
    // next run writes them anew all the same.
    std::error_code ec;
    // The non-throwing overload keeps a failed removal from failing the test. Removing the files
    // also keeps scratch empty, which matters because scratch lies inside the tree that Snapshot
    // compares with the original.
    fs::remove(outFile, ec);
    fs::remove(errFile, ec);
    return r;
}

json Parse(const CliResult& r)
{
    try {
        // The whole of standard output must be one JSON document; any text printed around it makes
        // parsing fail.
        return json::parse(r.out);
    } catch (const std::exception& e) {
        // Both streams go into the failure message. The empty object that is returned makes later
        // at() calls throw, which gtest then reports as a failure of that test.
        ADD_FAILURE() << "not JSON: " << e.what() << "\n" << r.out << "\nstderr: " << r.err;
        return json::object();
    }
}

// Every entry below root: its relative path, and a file's bytes or "<dir>".
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    // A std::map keeps entries sorted by relative path, so two snapshots compare equal only when
    // they hold the same entries with the same bytes.
    std::map<std::string, std::string> tree;
    // The iterator has no error_code, so an entry that cannot be listed throws out of the test.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = U8(e.path().lexically_relative(root));
        // The "file:" prefix keeps a file whose contents happen to be "<dir>" distinct from a
        // directory. Example: a VST item with the bytes "library X.dll" is stored as "file:library
        // X.dll".
        tree[rel] = e.is_directory() ? "<dir>" : "file:" + ReadFile(e.path());
    }
    return tree;
}

// The tags' folders as the clean-up's removal folder names them.
constexpr const char* kTags[] = {"VST3", "VST", "AAX"};
// Entries are index-aligned with kTags. Index 0 is a .vst3 bundle, index 1 a single .dll file, and
// index 2 a .aaxplugin bundle; Install's kind argument uses these indices.
constexpr const char* kExtensions[] = {".vst3", ".dll", ".aaxplugin"};

// A small installation: each key in all three formats, one sub-folder with a non-ASCII name,
// entries that a run must never touch, and a profile on a Desktop whose name is not ASCII.
class CliTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // scratch lies inside root, so every snapshot includes it; RunCli therefore removes its
        // output files after each run.
        scratch = root / "scratch";
        desktop = root / P("Schreibtisch \xC3\x9C \xE2\x9C\x93");  // "Schreibtisch Ü ✓"
        plugins = root / "Plugins";
        fs::create_directories(scratch);
        fs::create_directories(desktop);
        // folders[k] is the plug-in folder for kTags[k]. All three end in the same named
        // sub-folder, and FolderArgs passes them in this order.
        for (const char* tag : kTags) folders.push_back(plugins / tag / "Universal Audio");
        // Each format gets the six keys, the sub-folder's mono item and one more entry: eight
        // items per format, 24 in all. The plan test expects exactly seven keys per format, so the
        // eighth entry must never appear among a plan's items.
        for (std::size_t k = 0; k < 3; ++k) {
            for (const auto& key : kKeys) Install(k, P(key));
            Install(k, P(kSubFolder) / "UAD Neve 1073(m)");
            Install(k, P("Console Link"));
        }
        // This is a .vst3 stored as a plain file rather than a bundle, and it also lies outside
        // the plan test's expected items.
        WriteFile(folders[0] / "UAD Raw.vst3", "a VST3 plug-in stored as one file");
        // The profile uses CRLF line ends. Licences read "Authorized for all devices", while demos
        // appear in three other states: days remaining, not started and expired.
        WriteFile(desktop / "UADSystemProfile.txt",
                  "UAD Detailed System Profile\r\n"
                  "UAD Pultec Passive EQ Collection: Authorized for all devices\r\n"
                  "UAD 4K Buss Compressor: Authorized for all devices\r\n"
                  "UAD Neve 1073 Preamp and EQ Collection: Demo, 3 days remaining\r\n"
                  "UAD Pultec EQP-1A Legacy EQ: Authorized for all devices\r\n"
                  "UAD EMT 140 Plate Reverb: Demo not started\r\n"
                  "UAD Neve 1073 Legacy EQ: Demo expired\r\n");
        // The original snapshot is taken after all setup, so it includes the empty scratch folder,
        // the Desktop with its profile, and every installed item. Each test compares later trees
        // against it.
        original = Snapshot(root);
    }

    void TearDown() override
    {
        // otherDesktop lies outside root, on another volume, so it is removed here explicitly.
        // Errors are ignored.
        std::error_code ignored;
        if (!otherDesktop.empty()) fs::remove_all(otherDesktop, ignored);
    }

    void Install(std::size_t kind, const fs::path& key)
    {
        // The item name is the key plus its extension, joined as native strings; this works for
        // std::string on POSIX and std::wstring on Windows alike. A key with a sub-folder, such as
        // the sub-folder's mono key, puts the item one level deeper.
        const fs::path item = folders[kind] / (key.native() + P(kExtensions[kind]).native());
        const std::string name = U8(item.filename());
        // A VST item is a single file holding "library " plus its name. Example: kind 1 with
        // "Console Link" writes "library Console Link.dll".
        if (kind == 1) {
            WriteFile(item, "library " + name);
        } else {
            // The two bundle formats get a binary named after the bundle and a moduleinfo.json
            // that carries the bundle's name. For kind 0, "Console Link" gives Console
            // Link.vst3/Contents/x86_64-win/Console Link.vst3 containing "binary Console
            // Link.vst3".
            WriteFile(item / "Contents" / "x86_64-win" / item.filename(), "binary " + name);
            WriteFile(item / "Contents" / "Resources" / "moduleinfo.json", "{\"Name\":\"" + name + "\"}");
        }
    }

    std::vector<std::string> FolderArgs() const
    {
        // The order is VST3, VST2, AAX, matching folders. The schedule test takes the first four
        // entries to pass only VST3 and VST2.
        return {"--vst3", U8(folders[0]), "--vst2", U8(folders[1]), "--aax", U8(folders[2])};
    }
    std::vector<std::string> RunArgs(const std::string& command, std::vector<std::string> extra = {}) const
    {
        // The layout is fixed: [0] is the command, [1] "--profile", [2] the profile path, [3]
        // "--desktop" and [4] the Desktop path. The cross-volume tests overwrite args[4] to put
        // the Desktop elsewhere.
        std::vector<std::string> a{command, "--profile", U8(desktop / "UADSystemProfile.txt"), "--desktop",
                                   U8(desktop)};
        const auto f = FolderArgs();
        a.insert(a.end(), f.begin(), f.end());
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    // Every run writes its output into the same scratch files, so runs must be sequential.
    CliResult Cli(const std::vector<std::string>& args) const { return RunCli(args, scratch); }

    // The one folder a clean-up made on the Desktop.
    fs::path RemovalFolder() const
    {
        // Only directories count, so the profile file on the Desktop is skipped.
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(desktop))
            if (e.is_directory()) found.push_back(e.path());
        // The check needs exactly one folder. A test that runs more than one clean-up either
        // deletes the earlier removal folder or takes each path from the JSON instead. With
        // several folders present, which one is returned depends on listing order.
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found.front();
    }

    // The second key is the first key's "(m)" variant, and the third is the legacy key. The fifth
    // key is missing from the profile but known to the catalogue; the sixth is in neither.
    // PlanExplainsEachDecision depends on each of these.
    static constexpr const char* kKeys[] = {
        "UAD 4K Buss Compressor", "UAD 4K Buss Compressor(m)", "UAD Pultec EQP-1A Legacy",
        "UAD Neve 1073",          "UAD Cooper Time Cube",      "UAD Meter Bridge",
    };
    // This sub-folder puts one item a level below a plug-in folder, so a plan has to descend into
    // sub-folders to list it.
    static constexpr const char* kSubFolder = "Powered Plug-Ins \xC3\x84\xC3\x96";  // "Powered Plug-Ins ÄÖ"

    // tree_ is declared before root, so it is constructed first; root's initialiser reads it, and
    // this member order must be kept.
    vantorel::test::TempFolder tree_{"cli"};
    const fs::path root = tree_.Root();
    // otherDesktop stays empty unless a cross-volume test sets it, and TearDown removes it only
    // then.
    fs::path scratch, desktop, plugins, otherDesktop;
    std::vector<fs::path> folders;
    std::map<std::string, std::string> original;
};

// A plan's or a clean-up's items as (tag, source) -> outcome, and the same with the destination.
// The destination is taken below the removal folder, whose time stamp differs between the two.
std::map<std::pair<std::string, std::string>, std::string> Outcomes(const json& doc)
{
    std::map<std::pair<std::string, std::string>, std::string> m;
    // removalDir must be a string here. Each destination is shown relative to it, for example
    // "removing -> VST3/..." below the removal folder.
    const fs::path removal = P(doc.at("removalDir").get<std::string>());
    for (const auto& item : doc.at("items")) {
        const fs::path destination = P(item.at("destination").get<std::string>());
        m[{item.at("tag").get<std::string>(), item.at("source").get<std::string>()}] =
            item.at("outcome").get<std::string>() + " -> " + U8(destination.lexically_relative(removal));
    }
    return m;
}

struct PlanCase {
    // This name becomes the SCOPED_TRACE label for the case.
    const char* name;
    // These options go into plan and clean alike; --json, and --yes for the clean-up, are added on
    // top.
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
        // The lambda copies the case's options and appends --json to the copy.
        const CliResult plan = Cli(RunArgs("plan", [&] { auto o = c.options; o.push_back("--json"); return o; }()));
        ASSERT_EQ(plan.code, 0) << plan.err;
        const json planned = Parse(plan);
        // A plan must write nothing at all, not even a log or a removal folder.
        EXPECT_EQ(Snapshot(root), original) << "a plan changed the tree";

        // Every UAD bundle and library, in every format, with the expected decision; nothing else.
        std::map<std::pair<std::string, std::string>, std::string> expected;
        // Seven entries per format, three formats: 21 expected items, each keyed by tag and full
        // source path.
        for (std::size_t k = 0; k < 3; ++k) {
            for (std::size_t i = 0; i <= std::size(kKeys); ++i) {
                // Index 6, one past kKeys, stands for the sub-folder's mono item. For k = 2 that
                // gives folders[2]/<sub-folder>/"...(m).aaxplugin".
                const fs::path key = i < std::size(kKeys) ? P(kKeys[i]) : P(kSubFolder) / "UAD Neve 1073(m)";
                expected[{kTags[k], U8(folders[k] / (key.native() + P(kExtensions[k]).native()))}] = c.expected[i];
            }
        }
        std::map<std::pair<std::string, std::string>, std::string> got;
        for (const auto& item : planned.at("items"))
            got[{item.at("tag").get<std::string>(), item.at("source").get<std::string>()}] =
                item.at("outcome").get<std::string>();
        // The comparison is exact, so any extra item, such as the eighth entry or the plain-file
        // .vst3, fails the case.
        EXPECT_EQ(got, expected);

        // --yes is required because standard input is the null device;
        // CleanWithoutATerminalOrYesRefuses shows the refusal without it.
        const CliResult clean = Cli(RunArgs("clean", [&] { auto o = c.options; o.insert(o.end(), {"--yes", "--json"}); return o; }()));
        ASSERT_EQ(clean.code, 0) << clean.err;
        const json cleaned = Parse(clean);
        // The clean-up's items, decisions and relative destinations must match the plan's one for
        // one.
        EXPECT_EQ(Outcomes(cleaned), Outcomes(planned));
        const fs::path removal = RemovalFolder();
        // The reported folder must be the one that actually appeared on the Desktop.
        EXPECT_EQ(cleaned.at("removalDir").get<std::string>(), U8(removal));

        // The log, the disk and the report all say the same per item.
        std::multiset<std::string> removingLines, plannedRemovals;
        // Each log line that records a removal holds a 14-character marker: space, dash, space,
        // "Removing" and three spaces. The rest of the line is the item's file key.
        for (const auto& line : cleaned.at("log")) {
            const std::string text = line.get<std::string>();
            if (const auto at = text.find(" - Removing   "); at != std::string::npos)
                removingLines.insert(text.substr(at + 14));
        }
        for (const auto& item : cleaned.at("items")) {
            const fs::path source = P(item.at("source").get<std::string>());
            const fs::path destination = P(item.at("destination").get<std::string>());
            // The tie between plan and result is checked both ways: a removed item is gone from
            // its source and present at its destination; a kept item is the other way round.
            const bool removing = item.at("outcome") == "removing";
            if (removing) plannedRemovals.insert(item.at("fileKey").get<std::string>());
            EXPECT_EQ(item.at("result"), removing ? "moved" : "kept") << U8(source);
            EXPECT_EQ(fs::exists(source), !removing) << U8(source);
            EXPECT_EQ(fs::exists(destination), removing) << U8(destination);
            const fs::path below = removal / item.at("tag").get<std::string>() / "Universal Audio";
            // rfind with position 0 tests for a prefix: each destination must lie below
            // removal/<tag>/ and the same named sub-folder.
            EXPECT_EQ(U8(destination).rfind(U8(below), 0), 0u) << U8(destination);
        }
        EXPECT_EQ(removingLines, plannedRemovals);
        EXPECT_TRUE(fs::is_regular_file(P(cleaned.at("logFile").get<std::string>())));
        // "Cleanup finished" has 16 characters, so the last log line must end with exactly that
        // text.
        EXPECT_EQ(cleaned.at("log").back().get<std::string>().substr(cleaned.at("log").back().get<std::string>().size() - 16),
                  "Cleanup finished");

        const CliResult restore = Cli([&] {
            // Restore gets only the removal folder and the plug-in folders; it needs no profile
            // and no Desktop.
            std::vector<std::string> a{"restore", U8(removal), "--json"};
            const auto f = FolderArgs();
            a.insert(a.end(), f.begin(), f.end());
            return a;
        }());
        ASSERT_EQ(restore.code, 0) << restore.err;
        const json restored = Parse(restore);
        // Exactly the moved items come back, one restore item per removal.
        EXPECT_EQ(restored.at("items").size(), plannedRemovals.size());
        for (const auto& item : restored.at("items")) EXPECT_EQ(item.at("result"), "restored") << item.dump();

        // The removal folder keeps the two logs and the run record only; the rest of the tree
        // is as it was.
        std::set<std::string> left;
        // The set holds names in byte order, which fixes the positions. The clean-up's log comes
        // first. "Vantorel_restore_" sorts before "Vantorel_run.jsonl" because 'e' sorts before
        // 'u'.
        for (const auto& e : fs::directory_iterator(removal)) left.insert(U8(e.path().filename()));
        ASSERT_EQ(left.size(), 3u);
        EXPECT_EQ(left.begin()->rfind("Vantorel_", 0), 0u);
        EXPECT_EQ(std::next(left.begin())->rfind("Vantorel_restore_", 0), 0u);
        EXPECT_EQ(*std::prev(left.end()), "Vantorel_run.jsonl");
        // The removal folder is deleted first, since it still holds the logs and the record and
        // would otherwise differ from the original snapshot.
        fs::remove_all(removal);
        EXPECT_EQ(Snapshot(root), original);
    }
}

TEST_F(CliTree, RestoreAcrossVolumesGivesBackTheTree)
{
#ifdef _WIN32
    const fs::path other = "D:\\";
#else
    // On Linux, /dev/shm is a memory-backed file system and usually another volume than the
    // temporary tree.
    const fs::path other = "/dev/shm";
#endif
    std::error_code ec;
    // The error_code overload keeps a missing drive or folder from throwing; the test is then
    // skipped.
    if (!fs::is_directory(other, ec) || vantorel::platform::SameVolume(other, root))
        GTEST_SKIP() << "no second volume here";
    // The folder is registered in otherDesktop so that TearDown removes it.
    otherDesktop = other / root.filename();
    fs::create_directories(otherDesktop);
    auto args = RunArgs("clean", {"--yes", "--json", "--mono", "remove", "--legacy", "remove", "--remove",
                                  "UAD 4K Buss Compressor"});
    // Index 4 is the --desktop value in RunArgs' layout, so the removal folder lands on the other
    // volume.
    args[4] = U8(otherDesktop);
    const CliResult clean = Cli(args);
    ASSERT_EQ(clean.code, 0) << clean.out << clean.err;
    const json cleaned = Parse(clean);
    EXPECT_EQ(cleaned.at("summary").at("moved"), 15);  // all but the unknown two, in three formats
    // The tree must have changed, which shows that items really left root for the other volume.
    EXPECT_NE(Snapshot(root), original);

    std::vector<std::string> restore{"restore", cleaned.at("removalDir").get<std::string>()};
    const auto f = FolderArgs();
    restore.insert(restore.end(), f.begin(), f.end());
    const CliResult r = Cli(restore);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // After a move across volumes and back, every byte and folder is again as it was in the
    // original tree.
    EXPECT_EQ(Snapshot(root), original);
}

TEST_F(CliTree, TwoCleanUpsNeverShareARemovalFolder)
{
    // The first run removes what the lists say; the second, with mono removed too, finds more.
    const CliResult first = Cli(RunArgs("clean", {"--yes", "--json"}));
    // Both runs use the same Desktop and may start within the same second, yet each must get a
    // removal folder of its own.
    const CliResult second = Cli(RunArgs("clean", {"--yes", "--json", "--mono", "remove"}));
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    const fs::path a = P(Parse(first).at("removalDir").get<std::string>());
    const fs::path b = P(Parse(second).at("removalDir").get<std::string>());
    EXPECT_NE(a, b);
    // Each folder holds its own record and exactly one log, so neither run wrote into the other's
    // folder.
    for (const fs::path& removal : {a, b}) {
        EXPECT_TRUE(fs::is_regular_file(removal / "Vantorel_run.jsonl")) << U8(removal);
        int logs = 0;
        // Each comparison gives a bool, which adds 0 or 1 to the count.
        for (const auto& e : fs::directory_iterator(removal)) logs += U8(e.path().extension()) == ".log";
        EXPECT_EQ(logs, 1) << U8(removal);
    }
    // Restored in either order, the tree is whole again.
    for (const fs::path& removal : {a, b}) {
        // Each restore writes a log into its removal folder, so the folder is deleted before the
        // final snapshot.
        std::vector<std::string> args{"restore", U8(removal)};
        const auto f = FolderArgs();
        args.insert(args.end(), f.begin(), f.end());
        EXPECT_EQ(Cli(args).code, 0);
        fs::remove_all(removal);
    }
    EXPECT_EQ(Snapshot(root), original);
}

#ifndef _WIN32
// This test is POSIX-only because Windows does not allow control characters in file names.
TEST_F(CliTree, TextOutputShowsControlCharactersEscaped)
{
    // The name holds CR LF followed by text shaped like a log line. Text output must show it
    // escaped, so it cannot look like a separate line.
    WriteFile(folders[1] / "UAD Neve 1073\r\n01.01.26 00:00:00 - Removing   UAD Forged.dll", "library");
    const CliResult plan = Cli(RunArgs("plan", {"--mono", "remove"}));
    ASSERT_EQ(plan.code, 0) << plan.err;
    EXPECT_NE(plan.out.find("UAD Neve 1073\\r\\n01.01.26 00:00:00 - Removing   UAD Forged.dll"), std::string::npos)
        << plan.out;
    // No raw carriage return may appear anywhere in the text output.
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
        // The file is 256 blocks of 1 MiB: 268,435,456 bytes.
        std::ofstream out(big, std::ios::binary | std::ios::trunc);
        const std::string block(1 << 20, 'n');
        for (int i = 0; i < 256; ++i) out << block;
    }
    // The size is recorded, the file deleted and the snapshot taken without it, so Snapshot never
    // reads the large file. Then a zero-filled file of the same size takes its place.
    const auto bigSize = fs::file_size(big);
    fs::remove(big);
    auto snapshot = Snapshot(root);
    WriteFile(big, "");
    fs::resize_file(big, bigSize);

    // The run uses no --json and discards all output; the test only watches the removal folder.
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
    // The loop polls up to 200000 times. The removal folder may not exist yet, so errors go to ec
    // and just end that listing. removal keeps the last entry found on otherDesktop.
    for (int spin = 0; spin < 200000 && !partialSeen; ++spin) {
        for (const auto& e : fs::directory_iterator(otherDesktop, ec)) {
            removal = e.path();
            for (const auto& f : fs::directory_iterator(removal / "VST" / "Universal Audio", ec)) {
                // A name that starts with the library's name and is smaller than the full size
                // counts as a partial copy. file_size with an error_code returns the largest
                // uintmax_t on failure, so a vanished file never counts.
                if (U8(f.path().filename()).rfind("UAD Neve 1073.dll", 0) == 0 && fs::file_size(f.path(), ec) < bigSize)
                    partialSeen = true;
            }
        }
        int status = 0;
        // WNOHANG only checks whether the child has already ended. If it finished on its own, pid
        // becomes 0 and nothing is killed.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            break;
        }
    }
    if (pid != 0) {
        // SIGKILL stops the run with no chance to clean up; the following waitpid reaps the child.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // If the copy finished before it was seen, no interrupted state exists to check, so the test
    // stops.
    ASSERT_TRUE(partialSeen) << "the copy finished before it could be seen";
    // The record must already be on disk while the copy runs; restore relies on it to undo the
    // killed run.
    ASSERT_TRUE(fs::is_regular_file(removal / "Vantorel_run.jsonl"));

    std::vector<std::string> restore{"restore", U8(removal), "--json"};
    const auto f = FolderArgs();
    restore.insert(restore.end(), f.begin(), f.end());
    // Restore has to deal with the half-copied library as well as the items that were moved
    // completely.
    const CliResult r = Cli(restore);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // The library is back at its full size. It is then deleted, because the snapshot was taken
    // without it.
    EXPECT_EQ(fs::file_size(big), bigSize);
    fs::remove(big);
    EXPECT_EQ(Snapshot(root), snapshot);
    // Nothing of the library is left in the removal folder, whole or in part.
    for (const auto& e : fs::recursive_directory_iterator(removal))
        EXPECT_EQ(U8(e.path().filename()).find("UAD Neve 1073.dll"), std::string::npos) << U8(e.path());
}

// A folder whose full path is longer than the system takes: it cannot be listed, by root too.
// Made and removed through folder handles, since no call that takes the whole path can reach it.
fs::path MakeUnlistableFolder(const fs::path& parent)
{
    // The parent is made by path first; everything below it is made only through directory
    // descriptors.
    fs::create_directories(parent);
    // Each level adds 251 bytes to the path: a separator and 250 characters.
    const std::string part(250, 'd');
    fs::path deep = parent;
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
    // The loop descends through mkdirat and openat, always relative to the open descriptor, so no
    // call gets the full path. It stops once the path is longer than 4200 bytes or a call fails.
    // With a 60-byte parent, 16 levels reach 4076 bytes and a 17th reaches 4327.
    for (int depth = 0; fd >= 0 && U8(deep).size() <= 4200; ++depth) {
        if (::mkdirat(fd, part.c_str(), 0755) != 0) break;
        // If this open fails, next is -1 and the loop condition ends the descent.
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        deep /= part;
    }
    if (fd >= 0) ::close(fd);
    // The top level of the chain is returned, since that is what the caller removes. An empty path
    // means the chain never got long enough.
    return U8(deep).size() > 4200 ? parent / part : fs::path();
}

void RemoveThroughHandles(int parentFd, const char* name)
{
    // The function is for trees of directories only: for a plain file, both the open with
    // O_DIRECTORY and the removal with AT_REMOVEDIR fail.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        // After fdopendir, closedir closes fd; only when fdopendir fails is fd closed directly.
        if (DIR* dir = ::fdopendir(fd)) {
            // Names are collected before anything is removed, so the directory does not change
            // while readdir walks it.
            std::vector<std::string> names;
            while (const dirent* e = ::readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            // Each child is reached through this directory's own descriptor, never through a path.
            for (const auto& n : names) RemoveThroughHandles(::dirfd(dir), n.c_str());
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

// A sub-folder that cannot be listed stops the run after the folders before it have moved items;
// the user learns where those items are.
TEST_F(CliTree, ACleanUpStoppedByAnUnlistableSubFolderNamesTheRemovalFolder)
{
    // The deep chain sits inside the VST2 folder, which the run reaches after VST3.
    const fs::path deep = MakeUnlistableFolder(folders[1] / "Deep");
    ASSERT_FALSE(deep.empty()) << "cannot build a folder deeper than the system lists";
    // The chain is taken down right after the run, through handles, before any check can end the
    // test.
    const CliResult r = Cli(RunArgs("clean", {"--yes"}));
    {
        const int parent = ::open(deep.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        RemoveThroughHandles(parent, U8(deep.filename()).c_str());
        ::close(parent);
    }
    // An exit code of 1 means the run started and moved items, then stopped.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    const fs::path removal = RemovalFolder();
    EXPECT_NE(r.err.find("the clean-up stopped: "), std::string::npos) << r.err;
    // Standard error must name this exact removal folder, so the moved VST3 items can be found.
    EXPECT_NE(r.err.find(U8(removal)), std::string::npos) << r.err;
    // VST3 came first and moved its items before VST2 could not be listed.
    EXPECT_TRUE(fs::is_regular_file(removal / "Vantorel_run.jsonl"));
    EXPECT_TRUE(fs::is_directory(removal / "VST3" / "Universal Audio" / "UAD Neve 1073.vst3"));
    // The VST2 library is still in place because the VST2 folder could not be worked through.
    EXPECT_TRUE(fs::is_regular_file(folders[1] / "UAD Neve 1073.dll"));
    // The stopped run leaves its record in the removal folder but no log file there.
    for (const auto& e : fs::directory_iterator(removal)) EXPECT_NE(U8(e.path().extension()), ".log");
}
// Started with the given desktop, its standard output into a file; the caller waits for it.
pid_t SpawnCli(std::vector<std::string> args, const fs::path& out)
{
    // Standard output goes to out and standard error is discarded. A failed start returns pid 0.
    std::vector<std::string> argv{VANTOREL_CLI_UNIX};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Sends Ctrl+C's signal as soon as a copy of name grows in folder; the exit code, or -1 when the
// copy was never seen.
int InterruptDuringCopy(pid_t pid, const std::function<fs::path()>& folder, const std::string& name)
{
    std::error_code ec;
    bool seen = false;
    // The folder is asked for anew on each round, since a removal folder appears only once the run
    // has started.
    for (int spin = 0; spin < 400000 && !seen; ++spin) {
        for (const auto& e : fs::directory_iterator(folder(), ec)) {
            const std::string n = U8(e.path().filename());
            // Only a name that begins with name and differs from it counts; that is the copy in
            // flight under another name. Example: name plus any suffix counts, while name alone
            // does not.
            if (n != name && n.rfind(name, 0) == 0) seen = true;
        }
        int status = 0;
        // If the child ends before any copy is seen, the result is -1 and no signal is sent.
        if (waitpid(pid, &status, WNOHANG) == pid) return -1;
    }
    // SIGINT is the signal Ctrl+C sends. If no copy was seen within the polls, no signal is sent;
    // the child is awaited and the result is -1.
    if (seen) kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    // The conditional binds looser than &&, so the exit code is returned only when a copy was seen
    // and the child exited normally.
    return seen && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ctrl+C during a clean-up and then during a restore, each while a big library is copied to
// another volume: each finishes that item, stops, and says where; a second restore brings the
// tree back whole.
TEST_F(CliTree, CtrlCStopsACleanUpAndARestoreAfterTheItemInFlight)
{
    const fs::path other = "/dev/shm";
    std::error_code ec;
    if (!fs::is_directory(other, ec) || vantorel::platform::SameVolume(other, root))
        GTEST_SKIP() << "no second volume here";
    otherDesktop = other / root.filename();
    fs::create_directories(otherDesktop);
    const fs::path big = folders[1] / "UAD Neve 1073.dll";
    // 128 shifted by 20 gives 134,217,728 bytes.
    const std::uintmax_t bigSize = std::uintmax_t{128} << 20;
    // The library is deleted before the snapshot and then re-created zero-filled, so Snapshot
    // never reads it.
    fs::remove(big);
    const auto before = Snapshot(root);
    WriteFile(big, "");
    fs::resize_file(big, bigSize);
    const fs::path out = scratch / "out.json";

    auto args = RunArgs("clean", {"--yes", "--json"});
    args[4] = U8(otherDesktop);
    fs::path removal;
    // This sets removal, as a side effect, to the last entry on otherDesktop and returns that
    // folder's VST sub-folder.
    const auto removalVst2 = [&] {
        for (const auto& e : fs::directory_iterator(otherDesktop, ec)) removal = e.path();
        return removal / "VST" / "Universal Audio";
    };
    // The cancelled clean-up must exit with 1 after the interrupt.
    ASSERT_EQ(InterruptDuringCopy(SpawnCli(args, out), removalVst2, "UAD Neve 1073.dll"), 1);
    json doc = json::parse(ReadFile(out));
    ASSERT_TRUE(doc.contains("cancelled")) << doc.dump(2);
    // Before the next item: in the same pass, or the second when the library came last.
    EXPECT_EQ(doc["cancelled"]["tag"], "VST");
    // The library in flight went whole; nothing after it was looked at, so no AAX item moved.
    EXPECT_EQ(fs::file_size(removalVst2() / "UAD Neve 1073.dll"), bigSize);
    EXPECT_FALSE(fs::exists(big));
    // The AAX bundle is still in its plug-in folder, because AAX is reached after VST.
    EXPECT_TRUE(fs::is_directory(folders[2] / "UAD Neve 1073.aaxplugin"));
    const std::string log = ReadFile(P(doc["logFile"].get<std::string>()));
    // Log lines end in CRLF. The removal of the library comes before the cancellation, and after
    // it there is no further "Processing" line, only the closing "Cleanup finished".
    const auto cancelled = log.find(" - Cleanup cancelled\r\n");
    ASSERT_NE(cancelled, std::string::npos) << log;
    EXPECT_LT(log.find(" - Removing   UAD Neve 1073\r\n"), cancelled);
    EXPECT_EQ(log.find(" - Processing ", cancelled), std::string::npos) << log;
    EXPECT_NE(log.find(" - Cleanup finished\r\n", cancelled), std::string::npos) << log;
    const std::string record = ReadFile(removal / "Vantorel_run.jsonl");
    // The record marks the cancellation with the VST format and then a finished step.
    EXPECT_NE(record.find("{\"step\":\"cancelled\",\"format\":\"VST\","), std::string::npos) << record;
    EXPECT_NE(record.find("{\"step\":\"finished\"}"), std::string::npos) << record;

    const auto restoreArgs = [&](const fs::path& folder) {
        std::vector<std::string> a{"restore", U8(folder), "--json"};
        const auto f = FolderArgs();
        a.insert(a.end(), f.begin(), f.end());
        return a;
    };
    // The first restore undoes the cancelled clean-up; its removal folder stays on otherDesktop.
    const CliResult back = Cli(restoreArgs(removal));
    ASSERT_EQ(back.code, 0) << back.out << back.err;

    // Now a whole clean-up, so that the AAX items come after the library in the record.
    const CliResult whole = Cli(args);
    ASSERT_EQ(whole.code, 0) << whole.err;
    removal = P(Parse(whole).at("removalDir").get<std::string>());
    const auto restore = restoreArgs(removal);
    // This time the watch is on the VST2 plug-in folder, where the library is being copied back.
    ASSERT_EQ(InterruptDuringCopy(SpawnCli(restore, out), [&] { return folders[1]; }, "UAD Neve 1073.dll"), 1);
    doc = json::parse(ReadFile(out));
    // In a restore's JSON, cancelled is a plain boolean, unlike the clean-up's object with a tag.
    EXPECT_EQ(doc.value("cancelled", false), true) << doc.dump(2);
    EXPECT_EQ(fs::file_size(big), bigSize);
    // The AAX bundle is still in the removal folder, because restore stopped after the library and
    // AAX comes later in the record.
    EXPECT_TRUE(fs::is_directory(removal / "AAX" / "Universal Audio" / "UAD Neve 1073.aaxplugin"));
    const std::string restoreLog = ReadFile(P(doc["logFile"].get<std::string>()));
    EXPECT_NE(restoreLog.find(" - Restore cancelled\r\n"), std::string::npos) << restoreLog;

    // A second restore brings back what the interrupted one left.
    const CliResult again = Cli(restore);
    EXPECT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_EQ(fs::file_size(big), bigSize);
    fs::remove(big);
    fs::remove(out);
    // The out file lies in scratch, so it is deleted before the comparison.
    EXPECT_EQ(Snapshot(root), before);
}
#endif

// Two items that a clean-up would move to one place in the removal folder: the plan marks both,
// and the clean-up moves the first and reports the second, which stays where it is.
TEST_F(CliTree, PlanMarksItemsThatWouldTakeOnePlace)
{
    // This is a copy of a bundle one level deeper, below a "Versions" folder with the same named
    // sub-folder, so both would move to the same place in the removal folder.
    const fs::path second = folders[0] / "Versions" / "Universal Audio" / "UAD Neve 1073.vst3";
    fs::create_directories(second.parent_path());
    fs::copy(folders[0] / "UAD Neve 1073.vst3", second, fs::copy_options::recursive);
    const std::string firstShown = "UAD Neve 1073.vst3";
    // The text output shows sources relative to the VST3 folder.
    const std::string secondShown = U8(P("Versions") / "Universal Audio" / "UAD Neve 1073.vst3");

    const CliResult text = Cli(RunArgs("plan"));
    ASSERT_EQ(text.code, 0) << text.err;
    // Each of the two items gets a clash line naming the other.
    EXPECT_NE(text.out.find("          clash    the same place as " + secondShown + "\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("          clash    the same place as " + firstShown + "\n"), std::string::npos) << text.out;

    const json plan = Parse(Cli(RunArgs("plan", {"--json"})));
    int marked = 0;
    for (const auto& item : plan.at("items")) {
        if (!item.contains("clashesWith")) continue;
        ++marked;
        const std::string source = item.at("source");
        // The clashesWith member is a one-element array holding the other item's full source path.
        const std::string expected = source == U8(second) ? U8(folders[0] / "UAD Neve 1073.vst3") : U8(second);
        EXPECT_EQ(item.at("clashesWith"), json::array({expected})) << item.dump();
    }
    EXPECT_EQ(marked, 2);

    const CliResult clean = Cli(RunArgs("clean", {"--yes", "--json"}));
    // One item fails, which gives exit code 1.
    EXPECT_EQ(clean.code, 1) << clean.err;
    const json done = Parse(clean);
    // The first of the two in the plan's order moves, whichever the folder lists first.
    std::vector<std::string> results;
    for (const auto& item : done.at("items"))
        if (item.at("source") == U8(folders[0] / "UAD Neve 1073.vst3") || item.at("source") == U8(second))
            results.push_back(item.at("result"));
    // The expected order is one "moved" and then one "failed", in the order of the clean-up's
    // items.
    EXPECT_EQ(results, (std::vector<std::string>{"moved", "failed"}));
    // Comparing with "not equal" checks that exactly one of the two bundles is still in place.
    EXPECT_NE(fs::is_directory(second), fs::is_directory(folders[0] / "UAD Neve 1073.vst3"));
}

TEST_F(CliTree, RestoreWithoutARecordNamesTheOptionForTheFolderItNeeds)
{
    ASSERT_EQ(Cli(RunArgs("clean", {"--yes"})).code, 0);
    const fs::path removal = RemovalFolder();
    // Without the record, restore cannot know where the items came from.
    fs::remove(removal / "Vantorel_run.jsonl");
    const auto afterClean = Snapshot(root);

    // For --vst2 this gives the parent of the real folder, one level too high.
    std::vector<std::string> args{"restore", U8(removal), "--vst3", U8(folders[0]), "--vst2", U8(plugins),
                                  "--aax", U8(folders[2])};
    const CliResult r = Cli(args);
    // Exit code 2 with this message, and the tree is left as the clean-up made it.
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("Nothing was changed. Name the folder that ends in \"Universal Audio\" with --vst2."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Snapshot(root), afterClean);
}

// The record names the run's plug-in folders: restore follows it only into the folders given
// (or the defaults), and says which folder to give when they differ.
TEST_F(CliTree, RestoreGoesOnlyIntoTheRecordedFoldersWhenGiven)
{
    ASSERT_EQ(Cli(RunArgs("clean", {"--yes"})).code, 0);
    const fs::path removal = RemovalFolder();
    const auto afterClean = Snapshot(root);

    // Here too --vst2 names the parent of the recorded folder.
    std::vector<std::string> args{"restore", U8(removal), "--vst3", U8(folders[0]), "--vst2", U8(plugins),
                                  "--aax", U8(folders[2])};
    const CliResult refused = Cli(args);
    EXPECT_EQ(refused.code, 2) << refused.err;
    // The message names both folders, the recorded one and the one given, as well as the option to
    // change.
    EXPECT_NE(refused.err.find("came from \"" + U8(folders[1]) + "\""), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("is now \"" + U8(plugins) + "\""), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("with --vst2"), std::string::npos) << refused.err;
    EXPECT_EQ(Snapshot(root), afterClean);

    // The same folder, written with a trailing separator.
    args[5] = U8(folders[1] / "");
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // The default clean-up moved two items per format, three formats: 6 items.
    EXPECT_NE(r.out.find("6 of 6 items restored."), std::string::npos) << r.out;
    fs::remove_all(removal);
    EXPECT_EQ(Snapshot(root), original);
}

// Whatever the record does not account for stays, by name, and the exit code says so.
TEST_F(CliTree, RestoreNamesWhatTheRecordDoesNotAccountFor)
{
    ASSERT_EQ(Cli(RunArgs("clean", {"--yes"})).code, 0);
    const fs::path removal = RemovalFolder();
    // An entry that the run did not move is placed in the removal folder.
    WriteFile(removal / "VST" / "Universal Audio" / "Stranger.dll", "not moved by this run");
    std::vector<std::string> args{"restore", U8(removal)};
    const auto f = FolderArgs();
    args.insert(args.end(), f.begin(), f.end());
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.out.find("Not in the run record, these stay in the removal folder:\n  " +
                         U8(fs::path("VST") / "Universal Audio" / "Stranger.dll") + "\n"),
              std::string::npos)
        << r.out;
    // The stray entry counts as an item, so 6 of 7, and it gives exit code 1.
    EXPECT_NE(r.out.find("6 of 7 items restored."), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(removal / "VST" / "Universal Audio" / "Stranger.dll"), "not moved by this run");
}

TEST_F(CliTree, RestoreNeverReplacesAReinstalledItem)
{
    ASSERT_EQ(Cli(RunArgs("clean", {"--yes"})).code, 0);
    const fs::path removal = RemovalFolder();
    const fs::path reinstalled = folders[1] / "UAD Neve 1073.dll";
    const fs::path kept = removal / "VST" / "Universal Audio" / "UAD Neve 1073.dll";
    ASSERT_TRUE(fs::is_regular_file(kept));
    // A newer file now stands at the place a moved item came from.
    WriteFile(reinstalled, "a newer installation");
    const auto afterClean = Snapshot(root);

    std::vector<std::string> args{"restore", U8(removal), "--json"};
    const auto f = FolderArgs();
    args.insert(args.end(), f.begin(), f.end());
    // --plan is appended last so that pop_back can drop it later.
    args.push_back("--plan");
    const CliResult plan = Cli(args);
    EXPECT_EQ(plan.code, 0) << plan.err;
    // restore --plan writes nothing, not even a log in the removal folder.
    EXPECT_EQ(Snapshot(root), afterClean) << "restore --plan changed something";

    args.pop_back();
    const CliResult r = Cli(args);
    // One item cannot go back, which gives exit code 1.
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
    // Five of the six moved items are restored; the sixth is reported as "exists".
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
    // Each case must exit with 2, print an error starting with the program's name on standard
    // error, write nothing to standard output, and change nothing.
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
        // Only plan and clean take --desktop here.
        if (!args.empty() && (args[0] == "clean" || args[0] == "plan"))
            args.insert(args.begin() + 1, {"--desktop", U8(desktop)});
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 2) << r.out << r.err;
        EXPECT_EQ(r.err.rfind("vantorel-cli: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The tree differs from the original only by the three configuration files in scratch.
    EXPECT_EQ(Snapshot(root).size(), original.size() + 3);  // the three input files only
    fs::remove(scratch / "not-json.conf");
    fs::remove(scratch / "array.conf");
    fs::remove(scratch / "deep.conf");
    EXPECT_EQ(Snapshot(root), original);
}

TEST_F(CliTree, CleanWithoutATerminalOrYesRefuses)
{
    // Standard input is the null device and --yes is missing, so the clean-up refuses with exit
    // code 2 and names --yes.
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
    // The rows come in name order, not in the profile's line order. Licences are checked, and
    // demos are unchecked whatever their state.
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
    // Unchecking one licence row is enough to move the legacy key, even though its other licence
    // row stays checked.
    EXPECT_EQ(vst3["UAD Pultec EQP-1A Legacy"], "removing");
    EXPECT_EQ(vst3["UAD Neve 1073"], "keeping");
    EXPECT_EQ(vst3["UAD 4K Buss Compressor"], "stays");

    const CliResult text = Cli({"profile", U8(desktop / "UADSystemProfile.txt")});
    // Text output marks checked rows with [x] and unchecked rows with [ ].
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
    // The licence names are listed in the catalogue's order for this key.
    EXPECT_EQ(legacy.at("licenceNames"),
              json::parse(R"(["UAD Pultec Passive EQ Collection", "UAD Pultec EQP-1A Legacy EQ"])"));
    // Rows are 0-based indices into the lists in name order: in LicList, 0 is the first key's
    // licence, 1 the legacy one and 2 the collection.
    EXPECT_EQ(legacy.at("matches"), json::parse(R"([
        {"list": "LicList", "row": 2, "name": "UAD Pultec Passive EQ Collection", "keep": "True"},
        {"list": "LicList", "row": 1, "name": "UAD Pultec EQP-1A Legacy EQ", "keep": "True"}])"));
    EXPECT_EQ(vst3.at("UAD Neve 1073").at("matches"), json::parse(R"([
        {"list": "DemoList", "row": 2, "name": "UAD Neve 1073 Preamp and EQ Collection", "keep": "False"}])"));
    // The fifth key has no row but is known to the catalogue; the sixth key is in neither.
    EXPECT_TRUE(vst3.at("UAD Cooper Time Cube").at("notFound"));
    EXPECT_TRUE(vst3.at("UAD Cooper Time Cube").at("inCatalogue"));
    EXPECT_FALSE(vst3.at("UAD Meter Bridge").at("inCatalogue"));
    EXPECT_TRUE(vst3.at("UAD 4K Buss Compressor(m)").at("mono"));
    EXPECT_EQ(vst3.at("UAD 4K Buss Compressor(m)").at("outcome"), "removing");

    const CliResult text = Cli(RunArgs("plan", {"--mono", "remove"}));
    // The text block for one item: its action and name, then one indented reason per line.
    EXPECT_NE(text.out.find("  move   UAD 4K Buss Compressor(m).vst3\n"
                            "          licensed \"UAD 4K Buss Compressor\" True\n"
                            "          mono     \"(m)\" in the name; removed (--mono remove)\n"),
              std::string::npos)
        << text.out;
    // The "not found" line quotes the catalogue's licence name for the key.
    EXPECT_NE(text.out.find("UAD Cooper Time Cube.vst3\n          not found in List! (licence names \"UAD Cooper Time Cube Delay\")"),
              std::string::npos)
        << text.out;
}

TEST_F(CliTree, WhichVersionAndHelp)
{
    // which prints each licence name of the key on its own line, "(m)" included.
    const CliResult which = Cli({"which", "UAD Pultec EQP-1A Legacy(m)"});
    EXPECT_EQ(which.code, 0);
    EXPECT_EQ(which.out, "UAD Pultec Passive EQ Collection\nUAD Pultec EQP-1A Legacy EQ\n");
    // A space before "(m)", or lower case, matches nothing and gives exit code 1.
    EXPECT_EQ(Cli({"which", "UAD Pultec EQP-1A Legacy (m)"}).code, 1);
    EXPECT_EQ(Cli({"which", "uad pultec eqp-1a"}).code, 1);

    // VANTOREL_VERSION comes from the build, so the output must match it exactly.
    EXPECT_EQ(Cli({"--version"}).out, VANTOREL_VERSION "\n");
    // Help exits with 0 for every command, schedule included, and starts with the usage line for
    // that command.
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
    // With both demo names kept, the default choices leave nothing to move.
    const std::vector<std::string> keepAll = {"--if-needed", "--yes", "--keep", "UAD Neve 1073 Preamp and EQ Collection",
                                              "--keep", "UAD Neve 1073 Legacy EQ"};
    const CliResult text = Cli(RunArgs("clean", keepAll));
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, "Nothing to clean up.\n");
    const CliResult data = Cli(RunArgs("clean", [&] { auto o = keepAll; o.push_back("--json"); return o; }()));
    EXPECT_EQ(data.code, 0) << data.err;
    const json nothing = Parse(data);
    // With nothing to move, removalDir is null, the items are empty and both counts are zero.
    EXPECT_TRUE(nothing.at("removalDir").is_null());
    EXPECT_TRUE(nothing.at("items").empty());
    EXPECT_EQ(nothing.at("summary"), json::parse(R"({"moved": 0, "failed": 0})"));
    EXPECT_EQ(Snapshot(root), original) << "no removal folder, no log, no record";

    // Without the keeps, the same options perform a real clean-up.
    const CliResult clean = Cli(RunArgs("clean", {"--if-needed", "--yes", "--json"}));
    ASSERT_EQ(clean.code, 0) << clean.err;
    const json cleaned = Parse(clean);
    EXPECT_GT(cleaned.at("summary").at("moved").get<int>(), 0);
    const fs::path removal = RemovalFolder();
    EXPECT_TRUE(fs::exists(removal / "Vantorel_run.jsonl"));
    EXPECT_TRUE(fs::exists(P(cleaned.at("logFile").get<std::string>())));

    const auto afterClean = Snapshot(root);
    // Right after a clean-up there is nothing left to move, so no new folder or log appears.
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
    // The saved rows are not in name order: the unchecked collection licence comes before the
    // checked first key.
    WriteFile(scratch / "keep.conf", "\xEF\xBB\xBF"
              R"({"DemoList":[{"Checked":false,"Text":"UAD Neve 1073 Preamp and EQ Collection"}],)"
              R"("LicList":[{"Checked":false,"Text":"UAD Pultec Passive EQ Collection"},)"
              R"({"Checked":true,"Text":"UAD 4K Buss Compressor"}]})");
    // An item installed in all three formats that no saved row names.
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
    // Row 1 shows the saved order is kept; sorted by name, the first key's row would have been row
    // 0.
    EXPECT_EQ(items.at("UAD 4K Buss Compressor").at("outcome"), "stays");
    EXPECT_EQ(items.at("UAD 4K Buss Compressor").at("matches"), json::parse(R"([
        {"list": "LicList", "row": 1, "name": "UAD 4K Buss Compressor", "keep": "True"}])"));
    // The legacy key's only saved row is unchecked, and the demo row is unchecked too, so both
    // move.
    EXPECT_EQ(items.at("UAD Pultec EQP-1A Legacy").at("outcome"), "removing");
    EXPECT_EQ(items.at("UAD Neve 1073").at("outcome"), "removing");
    // The new item has no row, so it is reported as not found and kept.
    EXPECT_EQ(items.at("UAD EMT 140").at("outcome"), "keeping");
    EXPECT_TRUE(items.at("UAD EMT 140").at("notFound"));
    // The profile names it (a demo): only the configuration's lists leave it alone.
    const CliResult withProfile = Cli(RunArgs("plan", {"--json"}));
    ASSERT_EQ(withProfile.code, 0) << withProfile.err;
    // With the profile, the new item is a demo and moves.
    EXPECT_EQ(vst3(Parse(withProfile)).at("UAD EMT 140").at("outcome"), "removing");

    const CliResult clean = Cli(noProfile("clean", {"--yes", "--json"}));
    ASSERT_EQ(clean.code, 0) << clean.err;
    for (std::size_t k = 0; k < 3; ++k) {
        // In every format, the new item stays and the demo item is moved.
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
    // On non-Windows systems every schedule action is refused with exit code 2, while its help
    // still works.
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
    // The configuration carries an extra member to show that the saved copy is rewritten.
    WriteFile(scratch / "keep.conf", "\xEF\xBB\xBF"
              R"({"DemoList":[],"LicList":[{"Checked":true,"Text":"UAD 4K Buss Compressor"}],"Extra":1})");
    const std::string config = U8(scratch / "keep.conf");
    // What is broken changes nothing.
    EXPECT_EQ(Cli({"schedule", "--config", U8(scratch / "missing.conf")}).code, 2);
    EXPECT_EQ(Cli({"schedule", "--config", config, "--vst3", "relative\\folder"}).code, 2);
    EXPECT_EQ(Cli({"schedule", "--show", "--remove"}).code, 2);
    // The exit code is not checked, since there may be no task to remove.
    Cli({"schedule", "--remove"});  // whatever an earlier, broken run of this test left
    // The task must not exist before the install begins.
    json shown = Parse(Cli({"schedule", "--show", "--json"}));
    ASSERT_FALSE(shown.at("exists").get<bool>());

    // --no-aax together with only the first four folder arguments schedules VST3 and VST2.
    std::vector<std::string> install = {"schedule", "--config", config, "--no-aax", "--json"};
    const auto f = FolderArgs();
    install.insert(install.end(), f.begin(), f.begin() + 4);
    const CliResult made = Cli(install);
    ASSERT_EQ(made.code, 0) << made.err;
    const json result = Parse(made);
    const fs::path program = P(result.at("program").get<std::string>()), saved = P(result.at("config").get<std::string>());
    EXPECT_EQ(program.filename(), "vantorel-cli.exe");
    // The installed program is a byte-for-byte copy of the built exe.
    EXPECT_EQ(ReadFile(program), ReadFile("Z:" + std::string(VANTOREL_CLI_UNIX)));
    // Saved anew from what was read: the member no configuration has is gone.
    EXPECT_EQ(ReadFile(saved),
              "\xEF\xBB\xBF" R"({"DemoList":[],"LicList":[{"Checked":true,"Text":"UAD 4K Buss Compressor"}]})");

    shown = Parse(Cli({"schedule", "--show", "--json"}));
    EXPECT_TRUE(shown.at("exists").get<bool>());
    // The task lives in its own folder in the Task Scheduler.
    EXPECT_EQ(shown.at("task"), "\\Vantorel\\Re-clean plug-in folders");
    const CliResult text = Cli({"schedule", "--show"});
    // A task that has not run yet shows "Last run: never".
    EXPECT_NE(text.out.find("Last run: never"), std::string::npos) << text.out;

    // The saved copy serves a clean as the task runs it.
    const CliResult run = Cli({"clean", "--if-needed", "--yes", "--config", U8(saved), "--desktop", U8(desktop),
                               "--vst3", U8(folders[0]), "--vst2", U8(folders[1]), "--no-aax", "--json"});
    EXPECT_EQ(run.code, 0) << run.err;

    const CliResult removed = Cli({"schedule", "--remove", "--json"});
    ASSERT_EQ(removed.code, 0) << removed.err;
    // Removal deletes the task, both copies and the folders that held them.
    EXPECT_TRUE(Parse(removed).at("taskRemoved").get<bool>());
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(program.parent_path()));
    EXPECT_FALSE(fs::exists(saved.parent_path()));
    EXPECT_FALSE(Parse(Cli({"schedule", "--show", "--json"})).at("exists").get<bool>());
}
#endif

}  // namespace
