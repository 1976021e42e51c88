// vantorel-cli's progress line as a terminal sees it: the real binary with its standard error on
// a pseudo-terminal shows one line per item, rewritten in place, and leaves it blank at the end;
// with standard error in a file it writes no progress at all.
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs vantorel-cli with stdin from /dev/null, stdout into a file and stderr on a new
// pseudo-terminal (or into a file); returns what reached stderr.
std::string RunWithStderr(const std::vector<std::string>& args, const fs::path& scratch, bool terminal)
{
    int master = -1, slave = -1;
    if (terminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(grantpt(master), 0);
        EXPECT_EQ(unlockpt(master), 0);
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave, 0);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = (scratch / "stdout.txt").string(), err = (scratch / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (terminal)
        posix_spawn_file_actions_adddup2(&actions, slave, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{VANTOREL_CLI_UNIX};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (!terminal) {
        int status = 0;
        waitpid(pid, &status, 0);
        return ReadAll(err);
    }
    ::close(slave);
    std::string seen;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) break;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program has closed its end
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(master);
    return seen;
}

TEST(CliProgress, OnATerminalOneLineFollowsTheItemsAndIsBlankAtTheEndElseNothing)
{
    const vantorel::test::TempFolder folder("cli-progress");
    const fs::path& root = folder.Root();
    const fs::path desktop = root / "Desktop", vst3 = root / "VST3" / "Universal Audio";
    fs::create_directories(desktop);
    for (const char* key : {"UAD Pultec EQP-1A", "UAD Neve 1073"}) {
        fs::create_directories(vst3 / (std::string(key) + ".vst3") / "Contents");
        std::ofstream(vst3 / (std::string(key) + ".vst3") / "Contents" / "binary") << key;
    }
    std::ofstream(desktop / "UADSystemProfile.txt") << "UAD Pultec Passive EQ Collection: Authorized\r\n"
                                                       "UAD Neve 1073 Preamp and EQ Collection: Demo\r\n";
    const std::vector<std::string> args{"clean", "--profile", (desktop / "UADSystemProfile.txt").string(),
                                        "--vst3", vst3.string(), "--no-vst2", "--no-aax",
                                        "--desktop", desktop.string(), "--yes"};

    const std::string shown = RunWithStderr(args, root, true);
    // The pass's two items, in the order the folder lists them, each on the same line.
    const bool pultecFirst = shown.find("1 of 2  UAD Pultec EQP-1A") != std::string::npos;
    for (const std::string& item : {std::string(pultecFirst ? "1 of 2  UAD Pultec EQP-1A" : "1 of 2  UAD Neve 1073"),
                                    std::string("\rVST3, pass 1: 2 of 2  "), std::string("\rVST3, pass 2: 1 of 1  ")})
        EXPECT_NE(shown.find(item), std::string::npos) << item << " in " << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.find('\n'), std::string::npos) << ::testing::PrintToString(shown);
    // Blank at the end: blanks over the last text, and the cursor back at the start.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.back(), '\r');
    const std::size_t lastText = shown.rfind('\r', shown.size() - 2);
    EXPECT_EQ(shown.find_first_not_of(' ', lastText + 1), shown.size() - 1) << ::testing::PrintToString(shown);

    // The run in a file: no progress, and the clean-up did the same.
    fs::remove_all(root / "VST3");
    for (const char* key : {"UAD Pultec EQP-1A", "UAD Neve 1073"}) {
        fs::create_directories(vst3 / (std::string(key) + ".vst3") / "Contents");
        std::ofstream(vst3 / (std::string(key) + ".vst3") / "Contents" / "binary") << key;
    }
    EXPECT_EQ(RunWithStderr(args, root, false), "");
    EXPECT_FALSE(fs::exists(vst3 / "UAD Neve 1073.vst3"));
}

}  // namespace
