// "Re-clean after updates...": the vendor's installer puts every plug-in back with each update,
// so the window can set up a scheduled task that runs the clean-up again with the lists as
// shown, at every logon and once a day (schedule/schedule.h). A small window in the look of the
// About window: one check box, what it does and when it last ran, OK and Cancel.
#pragma once

#include <windows.h>

#include <string>

#include "platform/schedule.h"
#include "ui/aux_forms.h"

namespace vantorel {

// Below the clean-up tools in the system menu; the four low bits stay free for the system.
inline constexpr UINT kRecleanCommand = 0x0120;
void AddRecleanToSystemMenu(HWND window);

// The host the window's task goes through: the system's unless a test installed its own.
platform::ScheduleHost* CurrentScheduleHost();
// Installs host (not owned) and returns the previous one; nullptr restores the system's.
platform::ScheduleHost* SetScheduleHost(platform::ScheduleHost* host);

class TRecleanForm : public TToolForm {
public:
    TRecleanForm();
    ~TRecleanForm();
    TRecleanForm(const TRecleanForm&) = delete;
    TRecleanForm& operator=(const TRecleanForm&) = delete;
    // The window while it exists (it lives only as long as its menu command), for tests.
    static TRecleanForm* Showing() noexcept { return current_; }
    HWND RecleanBox = nullptr, InfoLabel = nullptr, OKBtn = nullptr, CancelBtn = nullptr;

    // Ticked when the task exists; the second line says when it last ran.
    void ShowState(const platform::TaskState& state);
    [[nodiscard]] bool Ticked() const;
    // True when OK closed the window (Cancel, Esc and Alt+F4 change nothing).
    [[nodiscard]] bool Accepted() const noexcept { return accepted_; }

private:
    void OnCommand(int id, int code) override;
    bool accepted_ = false;
    static inline TRecleanForm* current_ = nullptr;
};

// The lines under the check box for a task in this state.
std::wstring RecleanInfoText(const platform::TaskState& state);

}  // namespace vantorel
