// schedule: keeps the plug-in folders clean after every update without being asked. It installs a
// copy of this program and the choices where only administrators can write, and a scheduled
// task that runs them (schedule/schedule.h); --show and --remove look after it.
#include "cli/common.h"
#include "cli/console.h"
#include "config/config.h"
#include "platform/platform.h"
#include "platform/schedule.h"
#include "schedule/schedule.h"

namespace vantorel::cli {

namespace {

// The full task name is the task folder and the task name joined by a backslash, as Task Scheduler
// writes task paths.
const std::string kTaskPath = std::string(kTaskFolder) + "\\" + kTaskName;

int Install(platform::ScheduleHost& host, const Options& o)
{
    // Read as any input is, and saved anew from what was read: the task never runs on the
    // bytes as given.
    const Lists lists = LoadConfigLists(*o.config);
    // A configuration with no licensed row is refused before anything is installed, the same rule
    // clean enforces.
    if (lists.licList.RowCount() == 0)
        throw InputError("\"" + U8(*o.config) +
                         "\" lists no licensed (\"Authorized\") plug-in; a clean-up needs at least one");
    ScheduleChoices choices;
    choices.keepMono = o.keepMono;
    // Each format's folder and enabled flag go into the choices saved for the scheduled run.
    for (const FormatInfo& f : Formats)
        choices.folders[f.format] = {o.folders[f.format].folder, o.folders[f.format].enabled};
    ScheduleResult result;
    try {
        result = InstallSchedule(host, host.RunningProgram(), ConfigText(lists.demoList, lists.licList), choices);
    } catch (const std::invalid_argument& e) {
        // Only std::invalid_argument from the install becomes an InputError; any other exception
        // passes through unchanged.
        throw InputError(e.what());
    }
    if (o.json) {
        WriteOut(Dump({{"task", kTaskPath}, {"program", U8(result.program)}, {"config", U8(result.config)}}));
        return kDone;
    }
    WriteOut("The plug-in folders are re-cleaned at every logon and once a day.\n"
             "  task      " + Shown(kTaskPath) + "\n"
             "  program   " + ShownPath(result.program) + "\n"
             "  choices   " + ShownPath(result.config) + "\n");
    return kDone;
}

int Show(platform::ScheduleHost& host, const Options& o)
{
    const platform::TaskState state = host.QueryTask(kTaskFolder, kTaskName);
    if (o.json) {
        // lastRun and lastResult start as null, so both keys are always present. lastRun is filled
        // only when there is a last run, and the result members only when the task exists.
        Json doc = {{"task", kTaskPath}, {"exists", state.exists}, {"lastRun", nullptr}, {"lastResult", nullptr}};
        if (state.exists) {
            if (state.lastRun) doc["lastRun"] = LastRunText(state);
            doc["lastResult"] = state.lastResult;
            doc["lastResultText"] = LastResultText(state);
        }
        WriteOut(Dump(doc));
        return kDone;
    }
    if (!state.exists) {
        WriteOut("No re-clean is scheduled.\n");
        return kDone;
    }
    WriteOut("Task: " + Shown(kTaskPath) + "\n" + "Last run: " + LastRunText(state) + "\n" +
             (state.lastRun ? "Last result: " + LastResultText(state) + "\n" : std::string()));
    return kDone;
}

int Remove(platform::ScheduleHost& host, const Options& o)
{
    // The removal result lists the files removed and those left because they hold other things
    // too, along with whether the task itself was removed.
    const RemoveResult r = RemoveSchedule(host);
    if (o.json) {
        Json removed = Json::array(), stayed = Json::array();
        for (const auto& p : r.removed) removed.push_back(U8(p));
        for (const auto& p : r.stayed) stayed.push_back(U8(p));
        WriteOut(Dump({{"taskRemoved", r.taskRemoved}, {"removed", removed}, {"stayed", stayed}}));
        return kDone;
    }
    std::string out = r.taskRemoved ? "Removed the task " + Shown(kTaskPath) + ".\n" : "No re-clean was scheduled.\n";
    for (const auto& p : r.removed) out += "Removed " + ShownPath(p) + "\n";
    for (const auto& p : r.stayed) out += "Left " + ShownPath(p) + ": it holds other things too.\n";
    WriteOut(out);
    return kDone;
}

}  // namespace

int ScheduleCommand(const std::vector<std::string>& args)
{
    const Options o = ParseOptions("schedule", args);
    if (o.help) return WriteOut(CommandHelp("schedule")), kDone;
    ExpectOperands(o, 0, "");
    // Exactly one of the three must be given. --show with --remove counts 2, and no choice at all
    // counts 0; both are usage errors.
    if (int(o.config.has_value()) + int(o.show) + int(o.remove) != 1)
        throw UsageError("schedule takes one of --config FILE, --show or --remove");
    platform::ScheduleHost* host = platform::SystemScheduleHost();
    // No schedule host means the system has no Task Scheduler, and the command stops before doing
    // anything.
    if (!host) throw InputError("schedule works on Windows only, with its Task Scheduler");
    // Showing only reads the task, so it is answered before the administrator check.
    if (o.show) return Show(*host, o);
    // Changing nothing without the rights to change it all.
    if (!host->Elevated())
        throw InputError("schedule needs administrator rights; run it from an elevated prompt. Nothing was changed.");
    return o.remove ? Remove(*host, o) : Install(*host, o);
}

}  // namespace vantorel::cli
