#include "ui/cleanup_tools.h"

#include "platform/platform.h"
#include "ui/preview_form.h"
#include "ui/vantorel_form.h"

namespace vantorel {
namespace {

// System menu commands must stay below 0xF000, and the system uses their four low bits.
constexpr UINT kPreviewCommand = 0x0100;
constexpr UINT kRestoreCommand = 0x0110;

}  // namespace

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

void TVantorelForm::PreviewMenuClick()
{
    // The same engine call, on the same input, as the clean-up button's run; the removal folder
    // named now only places the destinations, which the preview does not show.
    const CleanupInput input = CleanupInputAsShown();
    const RunNames names = NameRun(platform::PathFromUtf8(VantorelUnit.DesktopPath), VantorelUnit.LogList.GetClock());
    TPreviewForm preview;
    preview.ShowModal(hwnd_, PreviewRows(input, PlanRun(input, names.removalDir)));
}

void TVantorelForm::RestoreMenuClick()
{
    const auto chosen = CurrentPrompts().ChooseFolder(hwnd_, "Choose a removal folder to restore",
                                                      platform::PathFromUtf8(VantorelUnit.DesktopPath));
    if (!chosen) return;
}

}  // namespace vantorel
