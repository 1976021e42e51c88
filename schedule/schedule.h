// Re-cleaning after every update, unattended: a scheduled task that runs a copy of vantorel-cli
// with the saved choices at logon and once a day. What is installed, and the task's
// definition, are made here once for the command line and the window alike; the system's part
// is platform::ScheduleHost.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "cleanup/formats.h"
#include "platform/platform.h"
#include "platform/schedule.h"

namespace vantorel {

inline constexpr const char* kTaskFolder = "\\Vantorel";
inline constexpr const char* kTaskName = "Re-clean plug-in folders";
inline constexpr const char* kInstalledProgramName = "vantorel-cli.exe";
inline constexpr const char* kSavedConfigName = "Vantorel.conf";

struct ScheduledFolder {
    std::filesystem::path folder;
    bool enabled = true;
};

// What a re-clean runs with besides the lists: the folders and the mono choice.
struct ScheduleChoices {
    PerFormat<ScheduledFolder> folders;
    bool keepMono = true;
};

// Everything the task's XML names.
struct TaskDefinition {
    std::string program;      // the installed copy, a full path
    std::string arguments;    // one command line (TaskArguments)
    std::string userId;       // the logged-on user: the principal, and whose logon starts it
    std::string startBoundary;  // local time of the first daily run, "2026-12-13T12:00:00"
};

// One argument as the Windows command line carries it (the rules of CommandLineToArgvW): in
// quotes, with quotes and the backslashes before them doubled as needed.
std::string QuoteArgument(std::string_view argument);
// clean --if-needed --yes --config <config>, then every folder option; --mono remove when chosen.
std::string TaskArguments(const std::filesystem::path& config, const ScheduleChoices& choices);
// The task, as Task Scheduler 2.0 reads it: at the user's logon after two minutes and daily,
// highest privileges, a new instance ignored while one runs, started late when missed, ten
// minutes at most, on battery too. Throws std::invalid_argument for a text that XML cannot
// carry (control characters).
std::string TaskXml(const TaskDefinition& task);

struct ScheduleResult {
    std::filesystem::path program, config;
};

// Needs administrator rights (else std::runtime_error, nothing changed). Writes the copy of
// `program` and `configText` into the protected folders, then registers the task that runs
// them. When the registration fails, what this call wrote is taken away again, unless a task
// of an earlier call still runs those files.
ScheduleResult InstallSchedule(platform::ScheduleHost& host, const std::filesystem::path& program,
                               std::string_view configText, const ScheduleChoices& choices);

struct RemoveResult {
    bool taskRemoved = false;
    std::vector<std::filesystem::path> removed;  // files and folders taken away
    std::vector<std::filesystem::path> stayed;   // folders that held other things too
};
// The task and everything InstallSchedule wrote; needs administrator rights. Nothing there is fine.
RemoveResult RemoveSchedule(platform::ScheduleHost& host);

// "never", or the local time as "2026-12-13 12:00:00".
std::string LastRunText(const platform::TaskState& state);
// "0 (done)", "1 (done with item errors)", "2 (bad usage or unreadable input)", otherwise the
// number in hexadecimal.
std::string LastResultText(const platform::TaskState& state);

}  // namespace vantorel
