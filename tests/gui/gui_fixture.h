// A main window on the test display, with scripted prompts and a Desktop folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/gui/scripted_prompts.h"
#include "tests/support/temp_folder.h"
#include "ui/aux_forms.h"
#include "ui/data_module.h"
#include "ui/vantorel_form.h"

namespace vantorel::testing {

// Handles every message already queued for this thread, and any that the handlers post meanwhile,
// then returns without waiting for more.
inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Reads at most 2047 characters, so longer text comes back cut; on failure n is 0 and the result
// is empty.
inline std::string WindowTextOf(HWND hwnd)
{
    wchar_t buffer[2048];
    int n = GetWindowTextW(hwnd, buffer, 2048);
    return platform::Narrow(std::wstring_view(buffer, static_cast<std::size_t>(n)));
}

// One row as the real list view shows it: its check state and its name cell.
struct ShownRow {
    bool checked;
    std::string name;
    // Two rows are equal only when both the check state and the name match.
    bool operator==(const ShownRow&) const = default;
};

// The name is read from column 1, at most 1023 characters; bits 12 to 15 of the state hold the
// state image index, and with list view check boxes 2 is the ticked image, so image 1 or no image
// reads as unticked.
inline std::vector<ShownRow> ShownRows(HWND list)
{
    std::vector<ShownRow> rows;
    const int n = ListView_GetItemCount(list);
    for (int i = 0; i < n; ++i) {
        wchar_t buffer[1024] = {};
        ListView_GetItemText(list, i, 1, buffer, 1024);
        const UINT state = ListView_GetItemState(list, i, LVIS_STATEIMAGEMASK);
        rows.push_back({(state >> 12) == 2, platform::Narrow(buffer)});
    }
    return rows;
}

// GetWindowRect gives screen coordinates; mapping the RECT as two POINTs turns both corners into
// the parent's client coordinates.
inline RECT ChildRect(HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// SetUp installs the shared globals and TearDown undoes them in reverse order, so no global is
// left pointing into a fixture that is gone.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh value, so settings such as KeepMono start the same in every test.
        VantorelUnit = TVantorelUnit{};
        previous_ = SetPrompts(&prompts);
        CentralDataModule = &module_;
        // The form finds the files that WriteFile puts in this folder.
        TVantorelForm::DesktopPathSource = [this] { return platform::PathToUtf8(desktop_); };
    }

    void TearDown() override
    {
        // The global is cleared before the form it points to is destroyed, and the pump afterwards
        // handles what the destruction posted.
        VantorelForm = nullptr;
        form.reset();
        PumpMessages();
        // Cleared here because the lambda holds this fixture.
        TVantorelForm::DesktopPathSource = nullptr;
        CentralDataModule = nullptr;
        SetPrompts(previous_);
    }

    // VantorelForm is set before Create so code run during creation finds it; EXPECT rather than
    // ASSERT because the method returns a value, so a failed Create still returns the form.
    TVantorelForm& CreateForm()
    {
        form = std::make_unique<TVantorelForm>();
        VantorelForm = form.get();
        EXPECT_TRUE(form->Create(SW_SHOWNOACTIVATE));
        PumpMessages();
        return *form;
    }

    std::filesystem::path WriteFile(const std::filesystem::path& name, const std::string& bytes)
    {
        // Binary mode keeps "\r\n" as written; an existing file is replaced.
        const auto path = desktop_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    ScriptedPrompts prompts;
    std::unique_ptr<TVantorelForm> form;
    // Declared before desktop_ so the folder exists when desktop_ copies its root.
    test::TempFolder desktopFolder_{"vantorel-gui"};
    const std::filesystem::path desktop_ = desktopFolder_.Root();

private:
    Prompts* previous_ = nullptr;
    TCentralDataModule module_;
};

}  // namespace vantorel::testing
