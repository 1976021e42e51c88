#include "ui/cleanup_tools.h"

#include <algorithm>

#include "platform/platform.h"
#include "ui/preview_form.h"

namespace vantorel {

void AddCleanupToolsToSystemMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kPreviewCommand, L"Preview clean-up...");
    AppendMenuW(menu, MF_STRING, kRestoreCommand, L"Restore removed plug-ins...");
}

CleanupTool CleanupToolOf(WPARAM command) noexcept
{
    switch (command & 0xFFF0) {
    case kPreviewCommand: return CleanupTool::Preview;
    case kRestoreCommand: return CleanupTool::Restore;
    default: return CleanupTool::None;
    }
}

// --- Progress -------------------------------------------------------------------------------

std::size_t ExpectedSteps(const CleanupInput& input, const std::filesystem::path& removalDir)
{
    try {
        // Folder by folder, so that no more than one folder's plan is held at a time.
        std::size_t steps = 0;
        for (const FormatInfo& info : Formats) {
            const CleanupFolderInput& folder = input.folders[info.format];
            if (!ShouldProcess(folder))
                continue;
            for (const PlannedItem& item : PlanFolder(input, folder.folder, info.format, removalDir))
                steps += item.decision.outcome == Outcome::Removing ? 1 : 2;
        }
        return steps;
    } catch (const std::exception&) {
        return 0;  // the run itself meets the folder that cannot be listed, and says so
    }
}

void CleanupProgress::PassStarted(Format, int, std::size_t items)
{
    passStart_ = done_;
    passItems_ = items;
}

void CleanupProgress::ItemStarted(const PlannedItem& item, std::size_t)
{
    // A move that fails in the first pass is tried again in the second: one step more than
    // expected, so the count never runs out before the items do.
    const std::size_t total = std::max(expected_ ? expected_ : passStart_ + passItems_, done_ + 1);
    report_.Next(done_, total, FormatDisplayName(item.format) + ": " + platform::PathToUtf8(item.source));
    ++done_;
}

void RestoreProgress::ItemStarted(const RestoredItem& item, std::size_t index, std::size_t count)
{
    count_ = count;
    report_.Next(index, count, FormatDisplayName(item.format) + ": " + item.name);
}

std::string RestoreSummary(const RestoreReport& report, std::size_t total)
{
    total = std::max(total, report.items.size());
    std::string text = std::to_string(report.Count(RestoreResult::Restored)) + " of " + std::to_string(total) +
                       " items restored.";
    if (report.cancelled)
        text += "\nCancelled after " + std::to_string(report.items.size()) +
                " items; restore the same folder again to bring back the rest.";
    std::string stayed;
    for (const RestoredItem& item : report.items) {
        if (item.result == RestoreResult::Restored) continue;
        stayed += '\n';
        stayed += FormatDisplayName(item.format) + " " + item.name + ": " + item.error;
    }
    if (!stayed.empty()) text += "\n\nThese stay in the removal folder:" + stayed;
    if (!report.logFile.empty())
        text += "\n\nThe restore's log: " + platform::PathToUtf8(report.logFile);
    else if (!report.logError.empty())
        text += "\n\nThe restore's log could not be written: " + report.logError;
    return text;
}

}  // namespace vantorel
