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
#include "ui/string_grid.h"

namespace vantorel {

// The unit-level state shared by the main window's handlers, in one place. It lives for the
// whole run; nothing of it is written to disk at exit.
struct TVantorelUnit {
    static constexpr const char* AppVersion = "11.8.2";
    static constexpr std::string_view VendorFolder = vantorel::VendorFolder;
    static constexpr std::string_view RemovedFolderName = vantorel::RemovedFolderName;

    bool KeepMono = true;
    std::string ProfileFileName = "UADSystemProfile.txt";
    // VST3, VST2, AAX, AU, LUNA: caption prefix, folder text (VST3Path ...), chooser title.
    FolderSettings Folders;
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

// An owner-drawn button of the header or footer; a toggle stays down until clicked again.
struct TButton {
    HWND hwnd = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // layout units, from the band's top-left corner
    bool anchorRight = false;
    bool toggle = false;
    bool down = false;
    COLORREF textColour = 0;
    [[nodiscard]] bool IsDown() const noexcept { return down; }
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
    HWND Splitter = nullptr;
    std::array<TButton, 5> EditPathBtns;  // EditVst3PathBtn, EditVstPathBtn, EditAAXPathBtn, EditAAUPathBtn, EditLunaPathBtn
    std::array<HWND, 5> PathBoxes{};      // VST3PathBox, VSTPathBox, AAXPathBox, AAUPathBox, LunaPathBox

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

    // Read-back for tests and assistive checks.
    [[nodiscard]] int LicGridPanelWidth() const noexcept { return licPanelWidth_; }
    [[nodiscard]] int FooterHeight() const noexcept { return footerHeight_; }
    [[nodiscard]] bool CleanEnabled() const { return IsWindowEnabled(CleanBtn.hwnd) != FALSE; }
    // Moves the splitter as a drag to x (client coordinates) would.
    void DragSplitterTo(int x);

    KeepFlags FCheckStatesLic;
    KeepFlags FCheckStatesDemo;
    RowStore FOriginalLicData;
    RowStore FOriginalDemoData;

private:
    void CreateControls();
    void CreateButton(TButton& b, int id, const wchar_t* text, int x, int y, int w, int h, bool anchorRight,
                      bool toggle = false, bool down = false, COLORREF colour = 0, DWORD extraStyle = 0);
    void Layout();
    void PlaceButton(const TButton& b, int bandTop, int xShift);
    void OnCommand(int id, HWND control);
    TButton* ButtonById(int id);
    void SetPathCaption(int index);
    void ChooseFolder(int index);
    void PaintBands();
    LRESULT OnDrawItem(DRAWITEMSTRUCT& item);

    int licPanelWidth_ = 497;   // layout units until the first resize
    double licPanelExact_ = 497;
    int headerLabelX_ = 362;
    int selectAllDemoX_ = 457;
    int footerHeight_ = 128;
    int lastLicWidth_ = -1;
    bool splitterDragging_ = false;
};

extern TVantorelForm* VantorelForm;

}  // namespace vantorel
