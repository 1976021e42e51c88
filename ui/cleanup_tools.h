// The main window's safety net around a clean-up. Its system menu (the window icon's menu, also
// opened with Alt+Space) holds, below a separator, a preview of what a clean-up would do now
// and the restore of a removal folder; a clean-up and a restore report their progress, and
// stop on Cancel after the item in hand.
#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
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

// Adds "Preview clean-up..." and "Restore removed plug-ins..." to the window's system menu.
void AddCleanupToolsToSystemMenu(HWND window);
// The tool that a WM_SYSCOMMAND's wParam chooses, if any.
[[nodiscard]] CleanupTool CleanupToolOf(WPARAM command) noexcept;

// How many items a clean-up of input will handle, both passes counted: what the plan lists,
// less the second look at what the first pass moves. 0 when the plan cannot tell.
[[nodiscard]] std::size_t ExpectedSteps(const CleanupInput& input, const std::filesystem::path& removalDir);

// A clean-up's items on a progress report; its Cancel ends the run before the next item.
class CleanupProgress final : public RunObserver {
public:
    // expected: ExpectedSteps, or 0 to count pass by pass.
    CleanupProgress(ProgressReport& report, std::size_t expected) : report_(report), expected_(expected) {}
    void PassStarted(Format format, int pass, std::size_t items) override;
    void ItemStarted(const PlannedItem& item, std::size_t index) override;
    bool StopRequested() override { return report_.CancelRequested(); }

private:
    ProgressReport& report_;
    std::size_t expected_;
    std::size_t done_ = 0;
    std::size_t passStart_ = 0, passItems_ = 0;
};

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

// The box after a restore: "92 of 93 items restored.", then each item that stayed and why.
// total: the items the restore set out to handle (more than it reached when it was cancelled).
[[nodiscard]] std::string RestoreSummary(const RestoreReport& report, std::size_t total);

}  // namespace vantorel
