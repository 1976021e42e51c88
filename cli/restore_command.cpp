// restore: the removal folder's items back where they came from, by the core's restore.
#include "cleanup/folders.h"
#include "cleanup/restore.h"
#include "cli/common.h"
#include "cli/console.h"
#include "cli/interrupt.h"
#include "cli/progress.h"

namespace vantorel::cli {

int RestoreCommand(const std::vector<std::string>& args)
{
    const Options o = ParseOptions("restore", args);
    if (o.help) return WriteOut(CommandHelp("restore")), kDone;
    ExpectOperands(o, 1, "REMOVAL_FOLDER");
    const fs::path removalDir = platform::PathFromUtf8(o.operands[0]);

    RestoreOptions options;
    // Each format's enabled flag and folder are copied from the parsed options, so --no- options
    // and folder options steer the restore.
    for (const FormatInfo& f : Formats) {
        options.enabled[f.format] = o.folders[f.format].enabled;
        options.folders[f.format] = o.folders[f.format].folder;
    }
    options.planOnly = o.planOnly;
    RestoreReport report;
    // The guard and the progress line live inside the try block. The line is cleared on leaving
    // it, before a refusal is turned into an InputError.
    try {
        // Ctrl+C stops the restore after the item in flight, as the window's Cancel does.
        InterruptGuard interrupts;
        // A plan-only restore moves nothing, so it shows no progress line even on a terminal.
        ProgressLine line(ErrorIsTerminal() && !o.planOnly, [](std::string_view text) { WriteErr(text); });
        RestoreProgress progress(line);
        report = Restore(removalDir, options, &platform::Now, &progress);
    } catch (const RestoreRefused& e) {
        std::string why = e.what();
        // When both the format and a recorded folder are known, the hint offers two choices: name
        // the folder or skip the format. With only the format known, it asks for the folder ending
        // in VendorFolder. Otherwise the refusal's own message stands alone.
        if (e.folderToName && e.recordedFolder)
            why += " To restore there, name that folder with --" + std::string(InfoOf(*e.folderToName).option) +
                   "; to leave these items alone, give --no-" + std::string(InfoOf(*e.folderToName).option) + ".";
        else if (e.folderToName)
            why += " Name the folder that ends in \"" + std::string(VendorFolder) + "\" with --" +
                   std::string(InfoOf(*e.folderToName).option) + ".";
        throw InputError(why);
    }
    // A failed log write is reported but does not stop the output. A real restore without a log
    // file still ends with kItemErrors through the code below.
    if (!report.logError.empty())
        WriteErr("vantorel-cli: the restore log could not be written: " + Shown(report.logError) + "\n");
    // A plan only shows; what it reports would be an error of the real restore.
    const int code =
        !o.planOnly && (report.AnyItemError() || report.logFile.empty() || report.cancelled) ? kItemErrors : kDone;

    if (o.json) {
        Json list = Json::array();
        for (const auto& i : report.items) {
            Json j = {{"tag", InfoOf(i.format).tag}, {"source", U8(i.inRemoval)}, {"destination", U8(i.home)},
                      {"result", RestoreResultName(i.result)}};
            if (!i.error.empty()) j["error"] = i.error;
            if (!i.settled.empty()) j["settled"] = i.settled;
            list.push_back(std::move(j));
        }
        Json skipped = Json::array();
        for (const Format f : report.skipped) skipped.push_back(InfoOf(f).tag);
        Json unaccounted = Json::array();
        for (const auto& p : report.unaccounted) unaccounted.push_back(U8(p));
        // logFile is JSON null when no log was written. Each item's error and settled members
        // appear only when non-empty.
        Json doc = {{"removalDir", U8(removalDir)}, {"plan", o.planOnly}, {"fromRecord", report.fromRecord},
                    {"logFile", report.logFile.empty() ? Json() : Json(U8(report.logFile))},
                    {"skipped", skipped}, {"items", list}, {"unaccounted", unaccounted},
                    {"unreadableLines", report.unreadableLines}};
        if (report.cancelled) doc["cancelled"] = true;
        WriteOut(Dump(doc));
        return code;
    }
    std::string out = std::string(o.planOnly ? "Plan only: nothing is moved.\n" : "") + "Removal folder: " +
                      ShownPath(removalDir) + "\n";
    if (!report.fromRecord) out += "No run record: items go back by the folder's layout.\n";
    for (const FormatInfo& f : Formats) {
        // A skipped format gets its own note. A format not in report.formats then gets no heading
        // and no items.
        if (std::find(report.skipped.begin(), report.skipped.end(), f.format) != report.skipped.end())
            out += "\n" + std::string(f.tag) + "  left alone (--no-" + std::string(f.option) + ")\n";
        if (std::find(report.formats.begin(), report.formats.end(), f.format) == report.formats.end()) continue;
        out += "\n" + std::string(f.tag) + "  back to " +
               (report.fromRecord ? std::string("where each item was") : ShownPath(o.folders[f.format].folder)) + "\n";
        for (const auto& i : report.items) {
            if (i.format != f.format) continue;
            const std::string word = i.result == RestoreResult::Planned ? "restore" : std::string(RestoreResultName(i.result));
            // Words are padded to ten columns ("restore" gets three spaces). The settled and error
            // lines below are indented twelve spaces, the same column as the name.
            out += "  " + word + std::string(word.size() < 10 ? 10 - word.size() : 1, ' ') + Shown(i.name) + "\n";
            if (!i.settled.empty()) out += "            " + Shown(i.settled) + "\n";
            if (!i.error.empty()) out += "            " + Shown(i.error) + "\n";
        }
    }
    if (!report.unaccounted.empty()) {
        out += "\nNot in the run record, these stay in the removal folder:\n";
        for (const auto& p : report.unaccounted) out += "  " + ShownPath(p) + "\n";
    }
    for (const std::size_t line : report.unreadableLines)
        out += "\nThe run record's line " + std::to_string(line) + " cannot be read.";
    if (!report.unreadableLines.empty()) out += "\n";
    out += "\n";
    // The restored count, cancel note and log path appear only for a real restore; a plan shows
    // just "Nothing to restore." when it is empty.
    if (report.Total() == 0) out += "Nothing to restore.\n";
    if (!o.planOnly) {
        out += std::to_string(report.Count(RestoreResult::Restored)) + " of " + std::to_string(report.Total()) +
               " items restored.\n";
        if (report.cancelled)
            out += "Cancelled after " + std::to_string(report.items.size()) +
                   " items; restore the same folder again to bring back the rest.\n";
        if (!report.logFile.empty()) out += "Log: " + ShownPath(report.logFile) + "\n";
    }
    WriteOut(out);
    return code;
}

}  // namespace vantorel::cli
