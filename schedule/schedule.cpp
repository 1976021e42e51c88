/*
 * Builds, installs and removes a scheduled task that runs this program's clean command with the
 * saved choices at logon and once a day, and turns the task's state into text. InstallSchedule
 * checks rights and folder paths, builds the command line with TaskArguments and the task with
 * TaskXml, then copies the program and configuration into protected folders through the
 * ScheduleHost before registering the task. If any step fails, it puts back the earlier files,
 * removes folders it created, and rethrows. RemoveSchedule deletes the task, both files and any
 * folders left empty. All system access goes through the host, so the order of calls on it is the
 * order in which changes happen.
 */
#include "schedule/schedule.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;
using platform::PathFromUtf8;
using platform::PathToUtf8;

std::string QuoteArgument(std::string_view argument)
{
    // Backslashes are literal except in front of a quote, where each one needs a second, as do
    // those before the closing quote.
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are counted rather than copied until the next character shows whether they
        // come before a quote.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    // A trailing run is doubled so that its last backslash does not escape the closing quote.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

namespace {

// A path that UTF-8 cannot carry exactly (a name that is no valid Unicode) would make the task
// name another file or folder than the one chosen.
std::string ExactText(const fs::path& p, std::string_view what)
{
    // The text is converted back and compared with the path, so any loss in conversion is caught
    // here rather than when the task runs.
    const std::string text = PathToUtf8(p);
    if (PathFromUtf8(text) != p)
        throw std::invalid_argument("The " + std::string(what) + " \"" + text +
                                    "\" has a name that a scheduled task cannot hold.");
    return text;
}

// Only the five markup characters are escaped; bytes of 0x80 and above pass through, so multi-byte
// UTF-8 stays intact. Tab, CR and LF are below 0x20 and also throw.
std::string XmlText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                throw std::invalid_argument("A control character cannot be part of a scheduled task.");
            out.push_back(c);
        }
    }
    return out;
}

// Pads to two digits and keeps only the last two: 7 gives "07" and 2024 gives "24".
std::string Two(int n)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n % 100);
    return buffer;
}

}  // namespace

// Each format in Formats adds either --no-<option> or --<option> followed by its quoted folder.
// Removing mono is only spelled out when it is not kept. A path that does not survive UTF-8 throws
// std::invalid_argument.
std::string TaskArguments(const fs::path& config, const ScheduleChoices& choices)
{
    std::string args = "clean --if-needed --yes --config " + QuoteArgument(ExactText(config, "configuration"));
    for (const FormatInfo& f : Formats) {
        const ScheduledFolder& folder = choices.folders[f.format];
        if (!folder.enabled) {
            args += " --no-" + std::string(f.option);
            continue;
        }
        args += " --" + std::string(f.option) + " " + QuoteArgument(ExactText(folder.folder, "plug-in folder"));
    }
    if (!choices.keepMono) args += " --mono remove";
    return args;
}

std::string TaskXml(const TaskDefinition& task)
{
    // Escaped once and used twice: in the logon trigger and in the principal.
    const std::string user = XmlText(task.userId);
    // Element order follows the scheduler's schema, which checks it.
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
           "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
           "  <RegistrationInfo>\n"
           "    <Author>Vantorel</Author>\n"
           "    <Description>Moves the UAD plug-ins that an update has put back out of the plug-in folders "
           "again, with the choices saved in Vantorel. Does nothing when there is nothing to move.</Description>\n"
           "  </RegistrationInfo>\n"
           "  <Triggers>\n"
           "    <LogonTrigger>\n"
           "      <Enabled>true</Enabled>\n"
           "      <UserId>" + user + "</UserId>\n"
           "      <Delay>PT2M</Delay>\n"
           "    </LogonTrigger>\n"
           "    <CalendarTrigger>\n"
           "      <StartBoundary>" + XmlText(task.startBoundary) + "</StartBoundary>\n"
           "      <Enabled>true</Enabled>\n"
           "      <ScheduleByDay>\n"
           "        <DaysInterval>1</DaysInterval>\n"
           "      </ScheduleByDay>\n"
           "    </CalendarTrigger>\n"
           "  </Triggers>\n"
           "  <Principals>\n"
           "    <Principal id=\"Author\">\n"
           "      <UserId>" + user + "</UserId>\n"
           "      <LogonType>InteractiveToken</LogonType>\n"
           "      <RunLevel>HighestAvailable</RunLevel>\n"
           "    </Principal>\n"
           "  </Principals>\n"
           "  <Settings>\n"
           "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
           "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
           "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
           "    <StartWhenAvailable>true</StartWhenAvailable>\n"
           "    <ExecutionTimeLimit>PT10M</ExecutionTimeLimit>\n"
           "    <Enabled>true</Enabled>\n"
           "  </Settings>\n"
           "  <Actions Context=\"Author\">\n"
           "    <Exec>\n"
           "      <Command>" + XmlText(task.program) + "</Command>\n"
           "      <Arguments>" + XmlText(task.arguments) + "</Arguments>\n"
           "    </Exec>\n"
           "  </Actions>\n"
           "</Task>\n";
}

namespace {

// Called first by both entry points, so a refusal happens before any change.
void NeedAdministrator(platform::ScheduleHost& host)
{
    if (!host.Elevated())
        throw std::runtime_error("Re-cleaning after updates needs administrator rights: the task and the copies it "
                                 "runs are kept where only administrators can write. Nothing was changed.");
}

bool Exists(const fs::path& p)
{
    std::error_code ec;
    // symlink_status counts a dangling link as present. Any error makes the path count as absent.
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

std::optional<std::string> ReadIfThere(const fs::path& file)
{
    // An absent file gives nullopt. A file that is present but unreadable throws from
    // ReadWholeFile.
    if (!Exists(file)) return std::nullopt;
    return platform::ReadWholeFile(file);
}

}  // namespace

ScheduleResult InstallSchedule(platform::ScheduleHost& host, const fs::path& program, std::string_view configText,
                               const ScheduleChoices& choices)
{
    NeedAdministrator(host);
    const fs::path programFolder = host.ProgramFolder(), dataFolder = host.DataFolder();
    // The fixed install locations, returned to the caller on success.
    const ScheduleResult result{programFolder / kInstalledProgramName, dataFolder / kSavedConfigName};

    // Everything that can be refused is settled before anything changes. The task starts in the
    // system's folder, where a relative folder name would point.
    for (const FormatInfo& f : Formats) {
        const ScheduledFolder& folder = choices.folders[f.format];
        // Only enabled folders are checked; a disabled folder's path is never used.
        if (folder.enabled && !folder.folder.is_absolute())
            throw std::invalid_argument("The " + std::string(f.tag) + " folder \"" + PathToUtf8(folder.folder) +
                                        "\" is no full path; a scheduled task needs one.");
    }
    // The daily trigger starts today at 12:00 local time. Month 3 and day 9 give
    // "-03-09T12:00:00".
    const platform::LocalTime now = host.Now();
    const std::string xml = TaskXml({ExactText(result.program, "program"), TaskArguments(result.config, choices),
                                     host.UserId(),
                                     std::to_string(now.year) + "-" + Two(now.month) + "-" + Two(now.day) +
                                         "T12:00:00"});
    std::error_code ec;
    // Started from the installed copy itself: that copy is already in place (and in use).
    const bool copyProgram = !fs::equivalent(program, result.program, ec);
    // The source is read before anything is written, so a read failure leaves nothing changed.
    const std::string programBytes = copyProgram ? platform::ReadWholeFile(program) : std::string();
    // The earlier content is saved only when a task already existed. Without one, a failed install
    // removes what it wrote instead of restoring it.
    const bool hadTask = host.QueryTask(kTaskFolder, kTaskName).exists;
    // An earlier task runs the files in place: on failure they get their old content back.
    const std::optional<std::string> oldProgram = hadTask && copyProgram ? ReadIfThere(result.program) : std::nullopt;
    const std::optional<std::string> oldConfig = hadTask ? ReadIfThere(result.config) : std::nullopt;
    const bool hadProgramFolder = Exists(programFolder), hadDataFolder = Exists(dataFolder);

    try {
        // Folder, then file, for the program and then the data. The task is registered last, so it
        // never points at files that were not written.
        host.MakeProtectedFolder(programFolder);
        if (copyProgram) host.WriteProtectedFile(result.program, programBytes);
        host.MakeProtectedFolder(dataFolder);
        host.WriteProtectedFile(result.config, configText);
        host.RegisterTask(kTaskFolder, kTaskName, xml);
    } catch (...) {
        // Best effort: the failure that brought us here is what the user must read.
        auto putBack = [&](const fs::path& file, const std::optional<std::string>& old, bool ours) {
            try {
                if (old) host.WriteProtectedFile(file, *old);
                else if (ours) host.RemoveFile(file);
            } catch (const std::exception&) {
            }
        };
        // The program counts as this call's own only when it was copied and no task existed
        // before.
        putBack(result.program, oldProgram, copyProgram && !hadTask);
        putBack(result.config, oldConfig, !hadTask);
        try {
            // Folders are removed only if this call created them and only while they are empty.
            // The data folder goes first.
            if (!hadDataFolder) host.RemoveFolderIfEmpty(dataFolder);
            if (!hadProgramFolder) host.RemoveFolderIfEmpty(programFolder);
        } catch (const std::exception&) {
        }
        // Rethrows the original failure unchanged.
        throw;
    }
    return result;
}

RemoveResult RemoveSchedule(platform::ScheduleHost& host)
{
    NeedAdministrator(host);
    RemoveResult result;
    // The task is deleted before its files, so it is never left running against removed files.
    result.taskRemoved = host.DeleteTask(kTaskFolder, kTaskName);
    const fs::path programFolder = host.ProgramFolder(), dataFolder = host.DataFolder();
    // Each file that exists and is removed is listed in result.removed; a failed removal throws.
    for (const fs::path& file : {programFolder / kInstalledProgramName, dataFolder / kSavedConfigName}) {
        if (!Exists(file)) continue;
        host.RemoveFile(file);
        result.removed.push_back(file);
    }
    // Folders that still hold other entries are reported in result.stayed instead of
    // result.removed.
    for (const fs::path& folder : {dataFolder, programFolder}) {
        if (!Exists(folder)) continue;
        (host.RemoveFolderIfEmpty(folder) ? result.removed : result.stayed).push_back(folder);
    }
    return result;
}

std::string LastRunText(const platform::TaskState& state)
{
    // An empty lastRun means the task has not run yet.
    if (!state.lastRun) return "never";
    const platform::LocalTime& t = *state.lastRun;
    return std::to_string(t.year) + "-" + Two(t.month) + "-" + Two(t.day) + " " + Two(t.hour) + ":" + Two(t.minute) +
           ":" + Two(t.second);
}

std::string LastResultText(const platform::TaskState& state)
{
    // Codes 0 to 2 are this program's own exit codes. The two larger ones are scheduler states and
    // get their own words.
    switch (state.lastResult) {
    case 0: return "0 (done)";
    case 1: return "1 (done with item errors)";
    case 2: return "2 (bad usage or unreadable input)";
    case 0x41301: return "still running";
    case 0x41303: return "not run yet";
    default: break;
    }
    char buffer[16];
    // The cast prints negative results as eight hex digits: -1 gives "0xFFFFFFFF", which fits the
    // 16-byte buffer.
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(state.lastResult));
    return buffer;
}

}  // namespace vantorel
