// vantorel-cli: the clean-up of the window, from a command line. It reads the same profile,
// applies the same configuration and list rules, and runs the same engine (PlanRun for a plan,
// NameFreeRun / ProcessFolders / FinishRun for a clean-up), so what it shows and does can never
// differ from the window's run. It adds one thing the window lacks: putting a removal folder's
// items back where they came from. Each command lives in a file of its own.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "cli/common.h"
#include "cli/console.h"
#include "platform/platform.h"

namespace vantorel::cli {

namespace {

constexpr const char* kCommands[] = {"profile", "plan", "clean", "restore", "which", "schedule"};

int Main(const std::vector<std::string>& argv)
{
    const std::string command = argv.size() > 1 ? argv[1] : "";
    const std::vector<std::string> args(argv.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(argv.size())),
                                        argv.end());
    try {
        if (command == "-h" || command == "--help") return WriteOut(MainHelp()), kDone;
        if (command == "--version") return WriteOut(VANTOREL_VERSION "\n"), kDone;
        if (command == "profile") return ProfileCommand(args);
        if (command == "plan") return PlanCommand(args);
        if (command == "clean") return CleanCommand(args);
        if (command == "restore") return RestoreCommand(args);
        if (command == "which") return WhichCommand(args);
        if (command == "schedule") return ScheduleCommand(args);
        if (command.empty()) throw UsageError("missing command");
        throw UsageError("unknown command '" + Shown(command) + "'");
    } catch (const InputError& e) {
        WriteErr("vantorel-cli: " + Shown(e.what()) + "\n");
        return kBadInput;
    } catch (const UsageError& e) {
        const bool known = std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
        WriteErr("vantorel-cli: " + Shown(e.what()) + "\nTry 'vantorel-cli " + (known ? command + " " : "") +
                 "--help'.\n");
        return kBadInput;
    } catch (const std::exception& e) {
        WriteErr("vantorel-cli: " + Shown(e.what()) + "\n");
        return kItemErrors;
    }
}

}  // namespace

}  // namespace vantorel::cli

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(vantorel::platform::Narrow(argv[i]));
    return vantorel::cli::Main(args);
}
#else
int main(int argc, char** argv)
{
    return vantorel::cli::Main(std::vector<std::string>(argv, argv + argc));
}
#endif
