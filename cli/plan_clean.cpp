// plan and clean: the window's clean-up, shown beforehand or performed. Both outputs come from
// the engine's records: the plan's decisions, and the run's own results item by item.
#include <algorithm>
#include <functional>
#include <system_error>

#include "cleanup/present.h"
#include "cleanup/record.h"
#include "cleanup/session.h"
#include "cli/common.h"
#include "cli/console.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "platform/platform.h"

namespace vantorel::cli {

namespace {

// The indented lines under an item: each matching row, a miss, the mono rule.
std::string Reasons(const Decision& d)
{
    // Each reason line is indented ten spaces. An item line's path starts at column nine ("  "
    // plus a word padded to seven), so the reasons sit one column deeper than the path they
    // explain.
    std::string out;
    for (const auto& line : ReasonLines(d)) out += "          " + Shown(line) + "\n";
    return out;
}

Json DecisionJson(const Decision& d)
{
    Json matches = Json::array();
    for (const auto& m : d.matches)
        matches.push_back({{"list", ListName(m.list)}, {"row", m.row}, {"name", m.name}, {"keep", m.keepText}});
    // PlanCommand merges this object into each item's JSON with update, so these keys sit beside
    // tag, fileKey, source and destination; a shared key name would overwrite the item's own
    // value.
    return {
        {"outcome", OutcomeName(d.outcome)},
        {"inCatalogue", d.inCatalogue},
        {"licenceNames", d.licenceNames},
        {"licensed", {{"found", d.licensed.found}, {"keep", d.licensed.keep}}},
        {"demo", {{"found", d.demo.found}, {"keep", d.demo.keep}}},
        {"notFound", d.NotFound()},
        {"mono", d.mono},
        {"matches", matches},
    };
}

Json FoldersJson(const Run& run)
{
    Json folders = Json::array();
    for (const FormatInfo& f : Formats) {
        const FolderOption& o = run.options.folders[f.format];
        // The error_code overload of is_directory means a folder that cannot be examined reports
        // "exists": false instead of throwing out of the JSON output.
        std::error_code ec;
        folders.push_back({{"tag", f.tag}, {"folder", U8(o.folder)}, {"enabled", o.enabled},
                           {"exists", fs::is_directory(o.folder, ec)}});
    }
    return folders;
}

std::string FolderState(const FolderOption& f, const FormatInfo& info)
{
    std::error_code ec;
    // The disabled case is tested first, so a folder turned off by its option reads "off" even
    // when it is also missing. An empty result means the folder is enabled and is a directory, and
    // the heading then gets no parentheses.
    if (!f.enabled) return "off: --no-" + std::string(info.option);
    if (!fs::is_directory(f.folder, ec)) return "not found, skipped";
    return "";
}

std::string Relative(const fs::path& p, const fs::path& base)
{
    return Shown(SubPath(p, base));
}

// Both outputs list the items folder by folder; `each` hands over every item with its place in the
// order, one at a time, and `word` gives the first word of an item's line. The plan adds why, where
// a removed item goes, and which items would take the same place.
template <class Item, class Word>
std::string ItemsText(const Run& run,
                      const std::function<void(const std::function<void(const Item&, std::size_t)>&)>& each,
                      const fs::path& removalDir, bool reasons, Word word,
                      const std::vector<std::vector<fs::path>>& clashesWith = {})
{
    // One walk over the items, each line kept with its folder's: a report gives its items out
    // one at a time, and that costs.
    PerFormat<std::string> lines;
    // Lines are gathered per format and joined later in the order of Formats. The heading order
    // therefore does not depend on the order in which `each` hands the items over.
    each([&](const Item& item, std::size_t index) {
        const FolderOption& folder = run.options.folders[item.format];
        std::string& out = lines[item.format];
        const std::string w = word(item);
        // The word is padded to seven columns: "move" gets three spaces, "FAILED" one. A word of
        // seven letters or more gets a single space so it never runs into the path.
        out += "  " + w + std::string(w.size() < 7 ? 7 - w.size() : 1, ' ') + Relative(item.source, folder.folder) + "\n";
        // The clean output passes false here, so each of its items is one line with no reasons,
        // destination or clashes.
        if (!reasons) return;
        out += Reasons(item.decision);
        // The destination line appears only for items being removed. An empty destination means no
        // place could be named for the item, and its destinationError is shown instead.
        if (item.decision.outcome == Outcome::Removing)
            out += "          to       " +
                   (item.destination.empty() ? Shown(item.destinationError) : Relative(item.destination, removalDir)) +
                   "\n";
        // clashesWith defaults to empty, so the clean output never gets clash lines. The plan
        // sizes it to the item count, so its index lines up with `each`'s index.
        if (index < clashesWith.size())
            for (const fs::path& other : clashesWith[index])
                out += "          clash    the same place as " + Relative(other, folder.folder) + "\n";
    });
    std::string out;
    // Every format gets a heading, even one with no items, so a disabled or missing folder is
    // still reported with its state.
    for (const FormatInfo& f : Formats) {
        const FolderOption& folder = run.options.folders[f.format];
        const std::string state = FolderState(folder, f);
        out += "\n" + std::string(f.tag) + "  " + ShownPath(folder.folder) + (state.empty() ? "" : "  (" + state + ")") +
               "\n" + lines[f.format];
    }
    return out;
}

// A folder that cannot be listed stops the plan before anything has moved.
std::vector<PlannedItem> Plan(const CleanupInput& input, const fs::path& removalDir)
{
    try {
        // Any std::exception from planning is rethrown as InputError with the same message, so the
        // command reports it like any other bad input.
        return PlanRun(input, removalDir);
    } catch (const std::exception& e) {
        throw InputError(e.what());
    }
}

bool Confirmed(const Options& o)
{
    // With --yes there is no prompt. Without a terminal the function throws rather than treating
    // the silence as "no", so a script that forgets --yes fails instead of quietly changing
    // nothing.
    if (o.yes) return true;
    if (!InputIsTerminal())
        throw InputError("clean asks for confirmation, but there is no terminal to ask on; add --yes");
    WriteErr("Do you really want to clean up UAD Plugins? [y/N] ");
    const auto answer = ReadInputLine();
    // Only five spellings are accepted: "YES" confirms, but "yEs", an empty line or the end of
    // input (an empty optional) all decline.
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes" || *answer == "Yes" || *answer == "YES");
}

}  // namespace

int PlanCommand(const std::vector<std::string>& args)
{
    Run run = PrepareRun("plan", args);
    // Help is answered before anything is named, planned or read from the folders.
    if (run.options.help) return WriteOut(CommandHelp("plan")), kDone;
    // Plan only reports this name; CleanCommand takes its names from the CleanupSession, not from
    // this call.
    const RunNames names = NameFreeRun(run.desktop, &platform::Now);
    const std::vector<PlannedItem> plan = Plan(run.Input(), names.removalDir);
    // Only items whose outcome is Removing count as moves; the summary's keep count is everything
    // else. For example, 93 items with 12 to remove give move 12 and keep 81.
    const auto moves = std::count_if(plan.begin(), plan.end(),
                                     [](const PlannedItem& i) { return i.decision.outcome == Outcome::Removing; });
    // clashes is indexed like plan, and clashes[i] holds the indexes of the other items that clash
    // with item i.
    const auto clashes = FindClashes(plan);
    // This only warns on standard error; the plan is still printed and the command still returns
    // kDone.
    if (!HasLicensedPlugin(run.Input()))
        WriteErr("vantorel-cli: note: the profile lists no licensed plug-in, so \"clean\" would refuse to run\n");
    if (run.options.json) {
        Json items = Json::array();
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const PlannedItem& item = plan[i];
            Json j = {{"tag", item.tag}, {"fileKey", item.fileKey}, {"source", U8(item.source)},
                      {"destination", U8(item.destination)}};
            j.update(DecisionJson(item.decision));
            // clashesWith is added only to items that clash, so its absence means no clash.
            if (!clashes[i].empty()) {
                Json others = Json::array();
                for (const std::size_t other : clashes[i]) others.push_back(U8(plan[other].source));
                j["clashesWith"] = others;
            }
            items.push_back(std::move(j));
        }
        const Json doc = {{"removalDir", U8(names.removalDir)}, {"keepMono", run.options.keepMono},
                          {"folders", FoldersJson(run)}, {"items", items},
                          {"summary", {{"move", moves}, {"keep", static_cast<long>(plan.size()) - moves}}}};
        WriteOut(Dump(doc));
        return kDone;
    }
    std::string out = "Plan only: nothing is moved. A clean-up now would use the removal folder\n  " +
                      ShownPath(names.removalDir) + "\n";
    // Adapts the vector to ItemsText's visitor form. It passes the vector index, so clashesWith[i]
    // belongs to the item being printed.
    const auto each = [&](const std::function<void(const PlannedItem&, std::size_t)>& visit) {
        for (std::size_t i = 0; i < plan.size(); ++i) visit(plan[i], i);
    };
    std::vector<std::vector<fs::path>> clashesWith(plan.size());
    // The index lists are turned into source paths, because ItemsText prints paths, not indexes.
    for (std::size_t i = 0; i < plan.size(); ++i)
        for (const std::size_t other : clashes[i]) clashesWith[i].push_back(plan[other].source);
    out += ItemsText<PlannedItem>(run, each, names.removalDir, true, [](const PlannedItem& i) {
        // Both words are four letters, so every plan item's path starts in the same column.
        return std::string(i.decision.outcome == Outcome::Removing ? "move" : "keep");
    }, clashesWith);
    out += "\n" + PlanSummary(plan) + "\n";
    WriteOut(out);
    return kDone;
}

int CleanCommand(const std::vector<std::string>& args)
{
    Run run = PrepareRun("clean", args);
    if (run.options.help) return WriteOut(CommandHelp("clean")), kDone;
    // The licence check comes before --if-needed and the prompt, so an unusable profile fails even
    // when there would be nothing to clean. The message names the profile when one was given,
    // otherwise the config file.
    if (!HasLicensedPlugin(run.Input()))
        throw InputError("\"" + U8(run.options.profile ? *run.options.profile : *run.options.config) +
                         "\" lists no licensed (\"Authorized\") plug-in; a clean-up needs at least one");
    // With the ifNeeded option set and nothing to clean, the command ends with kDone without
    // asking and without starting a session.
    if (run.options.ifNeeded && NothingToClean(run)) return kDone;
    if (!Confirmed(run.options)) {
        WriteErr("Nothing was changed.\n");
        return kDone;
    }

    // The window's run, step by step, in a removal folder no other run uses.
    CleanupLog log;
    const CleanupInput input = run.Input();
    RunEvent event(run.options.ifNeeded);
    CleanupSession session(input, run.desktop, log);
    // The removal folder comes from the session itself, and the event is told it before the run
    // starts, so a later Failure event belongs to that folder.
    const RunNames& names = session.Names();
    event.Folder(names.removalDir);
    // The report is declared outside the guarded block so it outlives the interrupt guard and the
    // progress line, and is read after both are gone.
    RunReport report;
    {
        // Ctrl+C stops the run as the window's Cancel does, and the run's end is still written.
        InterruptGuard interrupts;
        try {
            // On a terminal, one line that follows the items; it is gone before anything else is said.
            ProgressLine line(ErrorIsTerminal(), [](std::string_view text) { WriteErr(text); });
            CleanProgress progress(line);
            report = session.Run(&progress);
        } catch (const std::exception& e) {
            // Items may have moved already, so this is no input error: say where they are.
            event.Failure(e.what());
            WriteErr("vantorel-cli: the clean-up stopped: " + Shown(e.what()) +
                     "\nThe run record and the items moved so far are in " + ShownPath(names.removalDir) +
                     "; no log was written.\n");
            // Items may already sit in the removal folder, so this ends with kItemErrors rather
            // than as an input error.
            return kItemErrors;
        }
        try {
            // Finish runs after the progress line has been cleared. A failure here is reported and
            // also ends with kItemErrors.
            session.Finish();
        } catch (const std::exception& e) {
            event.Failure(e.what());
            WriteErr("vantorel-cli: the clean-up stopped: " + Shown(e.what()) + "\n");
            return kItemErrors;
        }
    }

    std::vector<std::string> errors;
    for (std::size_t i = 0; i < report.StepCount(); ++i) {
        const ItemRecord step = report.Step(i);
        // Each failed step yields one message of the form "Error processing KEY. reason", in step
        // order.
        if (step.result == ItemResult::Failed) errors.push_back("Error processing " + step.fileKey + ". " + step.error);
    }
    const auto moved = static_cast<long>(report.Count(ItemResult::Moved));
    const auto failed = static_cast<long>(report.Count(ItemResult::Failed));
    // kDone only when no step failed and the run was not cancelled; any one of these gives
    // kItemErrors.
    const int code = errors.empty() && failed == 0 && !report.cancelled ? kDone : kItemErrors;
    // stoppedIn is the format tag where a cancel stopped the run, and empty when the report names
    // no such format.
    const std::string stoppedIn = report.stoppedIn ? std::string(InfoOf(*report.stoppedIn).tag) : std::string();
    event.Counts(moved, failed);

    if (run.options.json) {
        Json list = Json::array();
        report.ForEachItem([&](const ItemRecord& item) {
            list.push_back({{"tag", item.tag}, {"fileKey", item.fileKey}, {"source", U8(item.source)},
                            {"destination", U8(item.destination)}, {"outcome", OutcomeName(item.decision.outcome)},
                            {"result", ItemResultName(item.result)}});
        });
        Json doc = {{"removalDir", U8(names.removalDir)}, {"logFile", U8(names.logFile)},
                    {"runRecord", U8(session.Record().File())}, {"keepMono", run.options.keepMono},
                          {"folders", FoldersJson(run)}, {"items", list}, {"errors", errors}, {"log", log.Lines()},
                          {"summary", {{"moved", moved}, {"failed", failed}}}};
        if (report.cancelled)
            doc["cancelled"] = {{"tag", stoppedIn}, {"pass", report.stoppedInPass}, {"before", U8(report.stoppedBefore)}};
        WriteOut(Dump(doc));
        return code;
    }
    std::string out = "Removal folder: " + ShownPath(names.removalDir) + "\n";
    const auto each = [&](const std::function<void(const ItemRecord&, std::size_t)>& visit) {
        // ForEachItem passes no index, so a counter supplies one. With clashesWith left empty,
        // ItemsText uses it for nothing.
        std::size_t index = 0;
        report.ForEachItem([&](const ItemRecord& item) { visit(item, index++); });
    };
    out += ItemsText<ItemRecord>(run, each, names.removalDir, false, [](const ItemRecord& i) {
        // A failed item is marked in capitals so it stands out; every other result is shown by its
        // name.
        return i.result == ItemResult::Failed ? std::string("FAILED") : std::string(ItemResultName(i.result));
    });
    if (!errors.empty()) {
        out += "\nErrors:\n";
        for (const auto& e : errors) out += "  " + Shown(e) + "\n";
    }
    if (report.cancelled)
        out += "\nCancelled in " + stoppedIn + ", pass " + std::to_string(report.stoppedInPass) + ", before " +
               ShownPath(report.stoppedBefore) + "; nothing after it was looked at.\n";
    out += "\nClean up finished! " + std::to_string(moved) + " moved, " + std::to_string(failed) + " failed.\n";
    // The log file's path is printed from the session's names, whatever the outcome of the items.
    out += "Log: " + ShownPath(names.logFile) + "\n";
    WriteOut(out);
    return code;
}

}  // namespace vantorel::cli
