/*
 * Adds two tool commands to a window's system menu and maps WM_SYSCOMMAND back to them, feeds
 * clean-up and restore progress into a ProgressReport, and writes the texts shown after a
 * cancelled clean-up or a restore. CleanupProgress counts distinct source paths across passes, so
 * an item met again in a later pass does not move the count on; RestoreProgress passes on the
 * restore's own index and count and keeps the count. RestoreSummary groups the items that stayed
 * by reason and sets the warning flag when anything stayed, the restore was cancelled, the record
 * had unreadable lines or the log could not be written.
 */
#include "ui/cleanup_tools.h"

#include <algorithm>

#include "cleanup/present.h"
#include "platform/platform.h"
#include "ui/preview_form.h"

namespace vantorel {

void AddCleanupToolsToSystemMenu(HWND window)
{
    // FALSE gets the window's own copy of the system menu, which may be changed.
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kPreviewCommand, L"&Preview clean-up...");
    AppendMenuW(menu, MF_STRING, kRestoreCommand, L"&Restore removed plug-ins...");
}

CleanupTool CleanupToolOf(WPARAM command) noexcept
{
    // The system uses the four low bits of WM_SYSCOMMAND's wParam, so they are masked off first:
    // 0x0113 & 0xFFF0 = 0x0110, the restore command.
    switch (command & 0xFFF0) {
    case kPreviewCommand: return CleanupTool::Preview;
    case kRestoreCommand: return CleanupTool::Restore;
    default: return CleanupTool::None;
    }
}

namespace {

// "1 item", "2 items".
std::string Items(std::size_t n) { return std::to_string(n) + (n == 1 ? " item" : " items"); }

// "3 of 4 items", "1 of 1 item": the noun follows the whole.
std::string OfItems(std::size_t part, std::size_t whole)
{
    // OfItems(0, 1) gives "0 of 1 item", OfItems(3, 4) gives "3 of 4 items".
    return std::to_string(part) + " of " + Items(whole);
}

}  // namespace

// --- Progress -------------------------------------------------------------------------------

void CleanupProgress::PassStarted(Format, int, std::size_t items)
{
    // Without an expected total, the pass ends at the distinct items seen so far plus this pass's
    // items: 5 seen and 3 planned makes a total of 8.
    passStart_ = seen_.size();
    passItems_ = items;
}

void CleanupProgress::ItemStarted(const PlannedItem& item, std::size_t)
{
    // The second pass meets the kept items again: the count stays where the first pass left it.
    seen_.insert(item.source);
    const std::size_t counted = seen_.size();
    // An item that appeared since the plan was made counts too, so the count never runs out
    // before the items do.
    const std::size_t total = std::max(expected_ ? expected_ : passStart_ + passItems_, counted);
    // counted - 1 is the zero-based position; a source seen before leaves counted unchanged, so
    // the report repeats its position.
    report_.Next(counted - 1, total, FormatDisplayName(item.format) + ": " + platform::PathToUtf8(item.source));
}

void RestoreProgress::ItemStarted(const RestoredItem& item, std::size_t index, std::size_t count)
{
    // Kept for Count() once the restore has returned.
    count_ = count;
    // The same kind of path as the clean-up shows: the item's place in its plug-in folder.
    report_.Next(index, count,
                 FormatDisplayName(item.format) + ": " + (item.home.empty() ? item.name : platform::PathToUtf8(item.home)));
}

std::string CancelledSummary(std::size_t moved, std::size_t toMove, const std::filesystem::path& removalDir)
{
    // The count is raised to at least moved, so the text never reads "5 of 3 items".
    toMove = std::max(toMove, moved);
    std::string text = "Clean-up cancelled. " + OfItems(moved, toMove) + (moved == 1 ? " was" : " were") +
                       " moved to " + platform::PathToUtf8(removalDir) + ".";
    // The restore hint appears only when something was actually moved.
    if (moved > 0)
        text += "\nTo put them back, choose \"Restore removed plug-ins...\" in the window's system menu "
                "(Alt+Space).";
    return text;
}

namespace {

// The reason an item stayed, without repeating that it stays: the summary says so once.
std::string ReasonOf(const RestoredItem& item)
{
    // The item's own error text is preferred to the result's generic name.
    std::string reason = item.error.empty() ? std::string(RestoreResultName(item.result)) : item.error;
    for (const std::string_view clause : {"; the item stays in the removal folder", "; it stays in the removal folder"}) {
        // The strict ">" keeps a reason that is nothing but the clause, rather than emptying it.
        if (reason.size() > clause.size() && reason.compare(reason.size() - clause.size(), clause.size(), clause) == 0)
            reason.erase(reason.size() - clause.size());
    }
    return reason;
}

}  // namespace

RestoreSummaryBox RestoreSummary(const RestoreReport& report, std::size_t total)
{
    // Stray files get listed too, so they add to a total that is already at least the items the
    // restore reached.
    total = std::max(total, report.items.size()) + report.unaccounted.size();
    RestoreSummaryBox box;
    // "Nothing to restore" only when nothing was counted, nothing was cancelled and the whole
    // record could be read.
    if (total == 0 && !report.cancelled && report.unreadableLines.empty()) {
        box.text = "Nothing to restore: every item of this folder is back in its place.";
    } else {
        box.text = OfItems(report.Count(RestoreResult::Restored), total) + " restored.";
        if (report.cancelled) {
            box.text += "\nCancelled after " + Items(report.items.size()) +
                        "; restore the same folder again to bring back the rest.";
        }
        // Each reason once, with every item it kept, in the order the restore met them.
        std::vector<std::pair<std::string, std::vector<std::string>>> reasons;
        for (const RestoredItem& item : report.items) {
            if (item.result == RestoreResult::Restored) continue;
            const std::string reason = ReasonOf(item);
            auto it = std::find_if(reasons.begin(), reasons.end(), [&](const auto& r) { return r.first == reason; });
            // A linear search keeps the reasons in the order they were first met; insert returns
            // the new entry to append to.
            if (it == reasons.end()) it = reasons.insert(reasons.end(), {reason, {}});
            it->second.push_back(FormatDisplayName(item.format) + " " + item.name);
        }
        if (!report.unaccounted.empty()) {
            std::vector<std::string> strays;
            for (const auto& stray : report.unaccounted) strays.push_back(platform::PathToUtf8(stray));
            // Files missing from the record form their own group, after the reasons of the
            // recorded items.
            reasons.emplace_back("not in the run record", std::move(strays));
        }
        if (!report.unreadableLines.empty()) {
            box.warning = true;
            box.text += "\nThe run record has lines that cannot be read:";
            for (const std::size_t line : report.unreadableLines) box.text += " " + std::to_string(line);
            box.text += '.';
        }
        if (!reasons.empty()) {
            box.warning = true;
            // The singular heading is used only for exactly one reason holding exactly one item.
            box.text += reasons.size() == 1 && reasons[0].second.size() == 1 ? "\n\nThis stays in the removal folder:"
                                                                            : "\n\nThese stay in the removal folder:";
            for (const auto& [reason, names] : reasons) {
                // A reason with one item goes on one line as "name: reason"; otherwise the reason
                // is a heading with the names indented below it.
                if (names.size() == 1) {
                    box.text += "\n" + names[0] + ": " + reason;
                    continue;
                }
                box.text += "\n" + reason + ":";
                for (const std::string& name : names) box.text += "\n    " + name;
            }
        }
        if (report.cancelled) box.warning = true;
    }
    // The log's path is shown whenever it was written; a log that could not be written is a
    // warning.
    if (!report.logFile.empty()) {
        box.text += "\n\nThe restore's log: " + platform::PathToUtf8(report.logFile);
    } else if (!report.logError.empty()) {
        box.text += "\n\nThe restore's log could not be written: " + report.logError;
        box.warning = true;
    }
    return box;
}

}  // namespace vantorel
