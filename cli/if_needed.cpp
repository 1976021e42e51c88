// The clean that a scheduled task runs after every update: most days nothing has come back, and
// then it leaves nothing behind, not even an empty removal folder or a log; a run that moved
// something, or failed, is told to the system's event log for whoever looks later.
#include <algorithm>

#include "cli/common.h"
#include "cli/console.h"
#include "platform/platform.h"
#include "platform/schedule.h"

namespace vantorel::cli {

bool NothingToClean(const Run& run)
{
    // The plan decides by the run's own rules; the folder it names is only for destinations.
    const RunNames names = NameRun(run.desktop, &platform::Now);
    std::vector<PlannedItem> plan;
    try {
        plan = PlanRun(run.Input(), names.removalDir);
    } catch (const std::exception& e) {
        throw InputError(e.what());
    }
    if (std::any_of(plan.begin(), plan.end(),
                    [](const PlannedItem& i) { return i.decision.outcome == Outcome::Removing; }))
        return false;
    if (run.options.json) {
        // The shape of a clean-up's report, with nothing in it and no folder or files made.
        const Json doc = {{"removalDir", nullptr}, {"logFile", nullptr}, {"runRecord", nullptr},
                          {"keepMono", run.options.keepMono}, {"items", Json::array()}, {"errors", Json::array()},
                          {"log", Json::array()}, {"summary", {{"moved", 0}, {"failed", 0}}},
                          {"message", "Nothing to clean up."}};
        WriteOut(Dump(doc));
    } else {
        WriteOut("Nothing to clean up.\n");
    }
    return true;
}

RunEvent::~RunEvent()
{
    if (!enabled_) return;
    try {
        const bool failedRun = !counted_ || failed_ > 0 || !failure_.empty();
        if (!failedRun && moved_ == 0) return;
        std::string text;
        if (counted_)
            text = "Vantorel re-cleaned the plug-in folders: " + std::to_string(moved_) + " moved, " +
                   std::to_string(failed_) + " failed.";
        else
            text = "Vantorel's re-clean of the plug-in folders stopped.";
        if (!failure_.empty()) text += "\r\n" + failure_;
        text += "\r\nRemoval folder: " + U8(removalDir_);
        platform::ReportToEventLog(failedRun ? platform::EventKind::Error : platform::EventKind::Information, text);
    } catch (...) {
        // The run's own report on the console stands; the event is extra.
    }
}

}  // namespace vantorel::cli
