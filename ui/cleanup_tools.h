// The main window's safety net around a clean-up. Its system menu (the window icon's menu, also
// opened with Alt+Space) holds, below a separator, a preview of what a clean-up would do now
// and the restore of a removal folder; a clean-up and a restore report their progress, and
// stop on Cancel after the item in hand.
#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>

#include "cleanup/cleanup.h"
#include "cleanup/restore.h"
#include "ui/prompts.h"

namespace vantorel {

enum class CleanupTool { None, Preview, Restore };

// The system menu's commands for the two tools. They stay below 0xF000, and their four low bits
// are free for the system.
inline constexpr UINT kPreviewCommand = 0x0100;
inline constexpr UINT kRestoreCommand = 0x0110;

// Adds "Preview clean-up..." and "Restore removed plug-ins..." (with P and R as their access
// keys) to the window's system menu.
void AddCleanupToolsToSystemMenu(HWND window);
// The tool that a WM_SYSCOMMAND's wParam chooses, if any.
[[nodiscard]] CleanupTool CleanupToolOf(WPARAM command) noexcept;

// What the preview says above its list while no profile is loaded: the clean-up is disabled,
// and every item reads as not found.
inline constexpr const char* kNoProfileNotice =
    "No system profile is loaded, so \"Clean up Plug-ins\" is disabled and every item reads as not found in "
    "List. Load \"UADSystemProfile.txt\" first.";

// A clean-up's items on a progress report, counted as the preview counts them: an item that the
// second pass meets again is not counted again. Its Cancel ends the run before the next item.
class CleanupProgress final : public RunObserver {
public:
    // expected: CleanupSession::ItemCount, or 0 to count pass by pass.
    CleanupProgress(ProgressReport& report, std::size_t expected) : report_(report), expected_(expected) {}
    void PassStarted(Format format, int pass, std::size_t items) override;
    void ItemStarted(const PlannedItem& item, std::size_t index) override;
    bool StopRequested() override { return report_.CancelRequested(); }

private:
    ProgressReport& report_;
    std::size_t expected_;
    std::set<std::filesystem::path> seen_;
    std::size_t passStart_ = 0, passItems_ = 0;
};

// The box after a cancelled clean-up: how many of the items to move did move, where they are,
// and how to put them back.
[[nodiscard]] std::string CancelledSummary(std::size_t moved, std::size_t toMove,
                                           const std::filesystem::path& removalDir);

// A restore's items on a progress report; its Cancel ends the restore before the next item.
class RestoreProgress final : public RestoreObserver {
public:
    explicit RestoreProgress(ProgressReport& report) : report_(report) {}
    void ItemStarted(const RestoredItem& item, std::size_t index, std::size_t count) override;
    bool StopRequested() override { return report_.CancelRequested(); }
    [[nodiscard]] std::size_t Count() const noexcept { return count_; }

private:
    ProgressReport& report_;
    std::size_t count_ = 0;
};

// The box after a restore: "92 of 93 items restored.", then each reason why items stayed, once,
// with the items it kept. total: the items the restore set out to handle (more than it reached
// when it was cancelled). A warning whenever something stayed in the removal folder.
struct RestoreSummaryBox {
    std::string text;
    bool warning = false;
    bool operator==(const RestoreSummaryBox&) const = default;
};
[[nodiscard]] RestoreSummaryBox RestoreSummary(const RestoreReport& report, std::size_t total);

}  // namespace vantorel
