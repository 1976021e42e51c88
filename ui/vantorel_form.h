// The main window: the header band of buttons, the two plug-in lists side by side with a
// splitter between them, and the footer of plug-in folders. Handlers read their controls, call
// the core, and write their controls back.
#pragma once

#include <windows.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "cleanup/cleanup.h"
#include "cleanup/folders.h"
#include "cleanup/log.h"
#include "lists/grid.h"
#include "ui/base_window.h"
#include "ui/main_layout.h"
#include "ui/splitter.h"
#include "ui/string_grid.h"
#include "ui/version.h"

namespace vantorel {

// The unit-level state shared by the main window's handlers, in one place. It lives for the
// whole run; nothing of it is written to disk at exit.
struct TVantorelUnit {
    static constexpr const char* AppVersion = VANTOREL_APP_VERSION;
    static constexpr std::string_view VendorFolder = vantorel::VendorFolder;
    static constexpr std::string_view RemovedFolderName = vantorel::RemovedFolderName;

    bool KeepMono = true;
    std::string ProfileFileName = "UADSystemProfile.txt";
    // VST3, VST2, AAX, AU, LUNA: caption prefix, folder text (VST3Path ...), chooser title.
    FolderSettings Folders;
    // The folder of a footer row, from the top.
    [[nodiscard]] FolderSetting& Folder(int index);
    std::string DesktopPath;
    std::filesystem::path RemovalDir;
    std::filesystem::path LogFile;
    CleanupLog LogList{&platform::Now};
    std::vector<std::string> LicensedNames;
    std::vector<std::string> DemoNames;
    PluginCatalogue PluginCatalogue;
};

extern TVantorelUnit VantorelUnit;

// An owner-drawn button of the header or footer; a toggle stays down until clicked again. Where
// a header button stands and what its click runs come from the window's table of buttons.
struct TButton {
    HWND hwnd = nullptr;
    bool toggle = false;
    bool down = false;
    COLORREF textColour = 0;
    [[nodiscard]] bool IsDown() const noexcept { return down; }
};

struct MainWindowLayout;

// One of the main window's two plug-in lists with what the window keeps for it: the grid, the
// keep flags its clicks recorded and its rows as last captured for the filter. What the window
// does with either list is written once, over this.
struct TPluginList {
    ListId id;
    TStringGrid& grid;
    KeepFlags& checkStates;
    RowStore& originalData;
};

class TVantorelForm : public BaseWindow<TVantorelForm> {
public:
    // Where the Desktop is looked up; tests point it at a folder of their own.
    static inline std::function<std::string()> DesktopPathSource;

    // Creates the window (running FormCreate, then FormResize) and shows it.
    bool Create(int nCmdShow = SW_SHOW);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    // Components of the layout.
    TButton DonateBtn, AboutBtn, SaveConfigBtn, DownloadUADBtn, FilterBtn, MonoBtn, HelpBtn;
    TButton SelectAllLicsBtn, LoadProfileBtn, LoadConfigBtn, SelectAllDemoBtn, CleanBtn, LegacyBtn, ExitBtn;
    HWND HeaderLabel = nullptr;
    TStringGrid LicList, DemoList;
    TSplitter Splitter;
    // The footer's rows: EditVst3PathBtn, EditVstPathBtn, EditAAXPathBtn, EditAAUPathBtn, EditLunaPathBtn
    std::array<TButton, main_window::kFooterRowCount> EditPathBtns;
    // VST3PathBox, VSTPathBox, AAXPathBox, AAUPathBox, LunaPathBox
    std::array<HWND, main_window::kFooterRowCount> PathBoxes{};

    // Handlers.
    void FormCreate();
    void FormResize();
    void ExitBtnClick();
    void AboutBtnClick();
    void HelpBtnClick();
    void DonateBtnClick();
    void DownloadUADBtnClick();
    void LoadProfileBtnClick();
    void SelectAllLicsBtnClick();
    void SelectAllDemoBtnClick();
    void LicListCellClick(int column, int row);
    void DemoListCellClick(int column, int row);
    void LicListResized();
    void FilterBtnClick();
    void LegacyBtnClick();
    void MonoBtnClick();
    void VST3PathBtnClick();
    void VSTPathBtnClick();
    void AAXPathBtnClick();
    void AAUPathBtnClick();
    void EditLunaPathBtnClick();
    void CleanBtnClick();
    void SaveConfigBtnClick();
    void LoadConfigBtnClick();
    // The system menu's "Preview clean-up..." and "Restore removed plug-ins...".
    void PreviewMenuClick();
    void RestoreMenuClick();
    // The system menu's "Re-clean after updates..." (ui/reclean_form.cpp).
    void RecleanMenuClick();

    // Methods the handlers share.
    void BuildPluginCatalogue();
    void LoadSystemProfile(const std::filesystem::path& file);
    void CaptureOriginalRows();
    void ApplyListFilter(const std::string& text, TStringGrid& grid);
    void AddLog(const std::string& text);
    void SaveConfig(const std::filesystem::path& file);
    void LoadConfig(const std::filesystem::path& file);
    // What a clean-up reads: the grids as shown, the Mono choice, the ticked folders.
    [[nodiscard]] CleanupInput CleanupInputAsShown() const;
    [[nodiscard]] TPluginList PluginList(ListId id);

    // Read-back for tests and assistive checks.
    [[nodiscard]] int LicGridPanelWidth() const noexcept { return licPanelWidth_; }
    [[nodiscard]] int FooterHeight() const noexcept;  // pixels
    [[nodiscard]] int Dpi() const noexcept { return dpi_; }
    [[nodiscard]] bool CleanEnabled() const { return IsWindowEnabled(CleanBtn.hwnd) != FALSE; }
    // Moves the splitter as a drag to x (client coordinates) would.
    void DragSplitterTo(int x);

    KeepFlags FCheckStatesLic;
    KeepFlags FCheckStatesDemo;
    RowStore FOriginalLicData;
    RowStore FOriginalDemoData;

private:
    void CreateControls();
    void CreateButton(TButton& b, int id, const wchar_t* text, bool toggle, bool down, COLORREF colour,
                      DWORD extraStyle = 0);
    // Fonts, keep columns and the check boxes' drawing for the window's DPI.
    void ApplyDpi();
    [[nodiscard]] MainWindowLayout CurrentLayout() const;
    void Layout();
    void OnCommand(int id, HWND control);
    TButton* ButtonById(int id);
    void SetPathCaption(int index);
    void ChooseFolder(int index);
    void ListCellClick(ListId id, int column, int row);
    void ReverseList(ListId id);
    void RefreshLists();
    void PaintBands();
    LRESULT OnDrawItem(DRAWITEMSTRUCT& item);

    int dpi_ = 96;
    // Pixels, set by FormResize (the splitter moves the first); until the first resize the
    // layout's own positions hold.
    int licPanelWidth_ = main_window::kNotResizedYet;
    int headerLabelX_ = main_window::kNotResizedYet;
    int selectAllDemoX_ = main_window::kNotResizedYet;
    int footerHeight_ = main_window::kFooterLayoutHeight;  // layout units
};

// Where the main window's controls stand, with its own header buttons (main_layout.h holds the
// rules). The window lays itself out with it at every resize and DPI change.
using MainWindowPlacement = main_window::Placement;

struct MainWindowLayout : main_window::Layout {
    [[nodiscard]] RECT Button(TButton TVantorelForm::*which) const;
};

MainWindowLayout LayOutMainWindow(const MainWindowPlacement& placement);

extern TVantorelForm* VantorelForm;

}  // namespace vantorel
