/*
 * Runs the "Re-clean after updates..." command: TVantorelForm::RecleanMenuClick asks the schedule
 * host for the task's state, shows it in TRecleanForm, and on OK installs or removes the task to
 * match the check box. The host is a swappable global, so a test can install its own through
 * SetScheduleHost and get the system's back by passing nullptr. TRecleanForm publishes itself
 * through current_ for its whole life, so Showing() finds it while ShowModal runs.
 */
#include "ui/reclean_form.h"

#include <stdexcept>
#include <utility>

#include "ui/prompts.h"
#include "config/config.h"
#include "platform/platform.h"
#include "schedule/schedule.h"
#include "ui/check_box.h"
#include "ui/theme.h"
#include "ui/vantorel_form.h"

namespace vantorel {

namespace {

// Null means the system's host is used; it is not owned here.
platform::ScheduleHost* g_host = nullptr;

}  // namespace

void AddRecleanToSystemMenu(HWND window)
{
    // If the window has no system menu, nothing is added.
    if (HMENU menu = GetSystemMenu(window, FALSE)) AppendMenuW(menu, MF_STRING, kRecleanCommand, L"Re-clean after updates...");
}

platform::ScheduleHost* CurrentScheduleHost()
{
    // Null when no test host is installed and the system offers none; RecleanMenuClick then does
    // nothing.
    return g_host ? g_host : platform::SystemScheduleHost();
}

platform::ScheduleHost* SetScheduleHost(platform::ScheduleHost* host)
{
    // Hands back the host that was installed before, so a test can put it back when it is done.
    return std::exchange(g_host, host);
}

std::wstring RecleanInfoText(const platform::TaskState& state)
{
    std::wstring text = L"Each update of the UAD software puts every plug-in back. When this is ticked, Vantorel "
                        L"moves the plug-ins you do not keep out again, at every logon and once a day, with the "
                        L"lists and folders as shown now.\r\n\r\n";
    // An empty TaskState, as the constructor passes, gives the "Not set up." text.
    if (!state.exists) return text + L"Not set up.";
    if (!state.lastRun) return text + L"Set up; it has not run yet.";
    return text + L"Last run: " + platform::Widen(LastRunText(state)) + L", result " +
           platform::Widen(LastResultText(state)) + L".";
}

TRecleanForm::TRecleanForm()
{
    CreateForm(L"Re-clean after updates", 460, 172);
    RecleanBox = AddControl(L"BUTTON", L"Re-clean the plug-in folders after every update", WS_TABSTOP | BS_AUTOCHECKBOX,
                            16, 14, 428, 22, -1);
    DrawCaptionLiterally(RecleanBox, theme::DpiOf(hwnd_));
    InfoLabel = AddControl(L"STATIC", RecleanInfoText({}), SS_LEFT | SS_NOPREFIX, 16, 44, 428, 82, -1);
    OKBtn = AddButton(L"OK", 272, 136, 80, 26, IDOK);
    CancelBtn = AddButton(L"Cancel", 364, 136, 80, 26, IDCANCEL);
    SetFirstFocus(RecleanBox);
    // Cleared again in the destructor, so Showing() never returns a destroyed form.
    current_ = this;
}

TRecleanForm::~TRecleanForm()
{
    current_ = nullptr;
}

void TRecleanForm::ShowState(const platform::TaskState& state)
{
    // Only whether the task exists decides the tick; when it last ran and its result go to the
    // label below.
    SendMessageW(RecleanBox, BM_SETCHECK, state.exists ? BST_CHECKED : BST_UNCHECKED, 0);
    SetWindowTextW(InfoLabel, RecleanInfoText(state).c_str());
    InvalidateRect(hwnd_, nullptr, TRUE);
}

bool TRecleanForm::Ticked() const
{
    return SendMessageW(RecleanBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TRecleanForm::OnCommand(int id, int code)
{
    // Other command ids leave accepted_ as it was, so only the OK and Cancel buttons decide it.
    if (id == IDOK || id == IDCANCEL) accepted_ = id == IDOK;
    TToolForm::OnCommand(id, code);
}

// --- The handler ------------------------------------------------------------------------------

void TVantorelForm::RecleanMenuClick()
{
    platform::ScheduleHost* host = CurrentScheduleHost();
    if (!host) return;
    // Read once, before the window opens; the later choice between removing and installing goes by
    // this snapshot.
    const platform::TaskState state = host->QueryTask(kTaskFolder, kTaskName);
    TRecleanForm form;
    form.ShowState(state);
    form.ShowModal(hwnd_);
    if (!form.Accepted()) return;
    // Unticking a task that does not exist changes nothing and shows no message.
    if (!form.Ticked()) {
        if (!state.exists) return;
        RemoveSchedule(*host);
        CurrentPrompts().ShowMessage(hwnd_, "The plug-in folders are no longer re-cleaned after updates.");
        return;
    }
    const CleanupInput input = CleanupInputAsShown();
    // Throws before anything is installed, so an empty licence list never leads to a task.
    if (input.licList.RowCount() == 0)
        throw std::runtime_error("Load a system profile first: the re-clean keeps the plug-ins as the lists show them.");
    ScheduleChoices choices;
    choices.keepMono = input.keepMono;
    // Copies each format's folder and whether it is enabled, taken from the form as shown now.
    for (const FormatInfo& f : Formats) choices.folders[f.format] = {input.folders[f.format].folder, input.folders[f.format].enabled};
    // The command-line program beside this one is what the task runs, as a copy.
    const std::filesystem::path program = host->RunningProgram().parent_path() / kInstalledProgramName;
    // The lists are passed as config text, so later edits in the window do not change the task
    // until it is set up again.
    InstallSchedule(*host, program, ConfigText(input.demoList, input.licList), choices);
    CurrentPrompts().ShowMessage(hwnd_, "The plug-in folders are re-cleaned at every logon and once a day.");
}

}  // namespace vantorel
