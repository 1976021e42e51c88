#include "ui/vantorel_form.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cmath>

#include "app/data_module.h"
#include "cleanup/record.h"
#include "config/config.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "profile/profile.h"
#include "ui/aux_forms.h"
#include "ui/cleanup_tools.h"
#include "ui/theme.h"

namespace vantorel {

TVantorelUnit VantorelUnit;
TVantorelForm* VantorelForm = nullptr;

FolderSetting& TVantorelUnit::Folder(int index)
{
    FolderSetting* all[5] = {&Folders.vst3, &Folders.vst2, &Folders.aax, &Folders.au, &Folders.luna};
    return *all[index];
}

namespace {

constexpr wchar_t kClassName[] = L"TVantorelForm";
constexpr wchar_t kSplitterClass[] = L"TVantorelSplitter";

enum ControlId : int {
    IdDonateBtn = 100, IdAboutBtn, IdSaveConfigBtn, IdDownloadUADBtn, IdFilterBtn, IdMonoBtn, IdHelpBtn,
    IdSelectAllLicsBtn, IdLoadProfileBtn, IdLoadConfigBtn, IdSelectAllDemoBtn, IdCleanBtn, IdLegacyBtn, IdExitBtn,
    IdHeaderLabel = 150, IdSplitter,
    IdLicList = 200, IdDemoList,
    IdEditPathBtn0 = 300,  // five in a row
    IdPathBox0 = 310,      // five in a row
};

constexpr int kHeaderHeight = 60;
constexpr int kSplitterWidth = 6;
constexpr int kSplitterMin = 20;
constexpr int kFooterTopMargin = 8;
constexpr int kFooterRow = 22;
constexpr int kFooterButtonWidth = 33;

LRESULT CALLBACK SplitterProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND parent = GetParent(hwnd);
    switch (msg) {
    case WM_SETCURSOR: SetCursor(LoadCursorW(nullptr, IDC_SIZEWE)); return TRUE;
    case WM_LBUTTONDOWN: SetCapture(hwnd); return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd && VantorelForm && VantorelForm->Handle() == parent) {
            POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            MapWindowPoints(hwnd, parent, &pt, 1);
            VantorelForm->DragSplitterTo(pt.x);
        }
        return 0;
    case WM_LBUTTONUP: ReleaseCapture(); return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, theme::Brush(theme::kWindow));
        return 1;
    }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// --- Creation -------------------------------------------------------------------------------

bool TVantorelForm::Create(int nCmdShow)
{
    RegisterOnce(kClassName, nullptr, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
    WNDCLASSEXW wc{sizeof(wc)};
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), kSplitterClass, &wc)) {
        wc.lpfnWndProc = SplitterProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kSplitterClass;
        RegisterClassExW(&wc);
    }
    // The client area is 1000 x 800 at 96 DPI; the outer size follows from the frame.
    const int dpi = theme::DpiOf(nullptr);
    RECT r{0, 0, MulDiv(1000, dpi, 96), MulDiv(800, dpi, 96)};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_CONTROLPARENT);
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = static_cast<int>(work.left) + std::max(0, static_cast<int>(work.right - work.left - w) / 2);
    const int y = static_cast<int>(work.top) + std::max(0, static_cast<int>(work.bottom - work.top - h) / 2);
    if (!CreateOf(kClassName, WS_EX_CONTROLPARENT, style, L"Vantorel", x, y, w, h, nullptr)) return false;
    AddCleanupToolsToSystemMenu(hwnd_);
    FormResize();
    Layout();
    ShowWindow(hwnd_, nCmdShow);
    UpdateWindow(hwnd_);
    return true;
}

void TVantorelForm::CreateButton(TButton& b, int id, const wchar_t* text, int x, int y, int w, int h,
                                 bool anchorRight, bool toggle, bool down, COLORREF colour, DWORD extraStyle)
{
    b.x = x; b.y = y; b.w = w; b.h = h;
    b.anchorRight = anchorRight;
    b.toggle = toggle;
    b.down = down;
    b.textColour = colour ? colour : theme::kButtonText;
    b.hwnd = CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | extraStyle,
                             0, 0, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    SendMessageW(b.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Normal)), FALSE);
}

void TVantorelForm::CreateControls()
{
    // Creation order is the Tab order: the header row by row, the lists, then the footer.
    CreateButton(DonateBtn, IdDonateBtn, L"Donate", 4, 4, 75, 25, false);
    CreateButton(AboutBtn, IdAboutBtn, L"About Vantorel...", 80, 4, 190, 25, false);
    CreateButton(SaveConfigBtn, IdSaveConfigBtn, L"Save Config", 270, 4, 90, 25, false);
    CreateButton(DownloadUADBtn, IdDownloadUADBtn, L"Download latest UAD Plugins", 614, 4, 190, 25, true);
    CreateButton(FilterBtn, IdFilterBtn, L"Filter", 806, 4, 60, 51, true, true, false);
    CreateButton(MonoBtn, IdMonoBtn, L"Mono", 870, 4, 60, 22, true, true, true);
    CreateButton(HelpBtn, IdHelpBtn, L"Help", 932, 4, 65, 25, true);
    CreateButton(SelectAllLicsBtn, IdSelectAllLicsBtn, L"Reverse", 4, 30, 75, 25, false, false, false, theme::kGreen);
    CreateButton(LoadProfileBtn, IdLoadProfileBtn, L"Load \"UADSystemProfile.txt\"", 80, 30, 190, 25, false);
    CreateButton(LoadConfigBtn, IdLoadConfigBtn, L"Load Config", 270, 30, 90, 25, false);
    CreateButton(SelectAllDemoBtn, IdSelectAllDemoBtn, L"Reverse", 457, 30, 75, 25, false, false, false, theme::kRed);
    CreateButton(CleanBtn, IdCleanBtn, L"Clean up Plug-ins", 614, 30, 190, 25, true);
    CreateButton(LegacyBtn, IdLegacyBtn, L"Legacy", 870, 31, 60, 22, true, true, true);
    CreateButton(ExitBtn, IdExitBtn, L"Exit", 932, 30, 65, 25, true);
    EnableWindow(CleanBtn.hwnd, FALSE);
    for (TButton* b : {&SelectAllLicsBtn, &SelectAllDemoBtn})
        SendMessageW(b->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Bold)), FALSE);

    HeaderLabel = CreateWindowExW(0, L"STATIC", L"V", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0, 0, 10, 10,
                                  hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdHeaderLabel)),
                                  GetModuleHandleW(nullptr), nullptr);
    SendMessageW(HeaderLabel, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Header)), FALSE);

    LicList.Create(hwnd_, IdLicList, theme::kMediumSeaGreen, "Keep", 45, "Licensed Plugins to be kept", 317);
    LicList.OnCellClick([this](int column, int row) { LicListCellClick(column, row); });
    Splitter = CreateWindowExW(0, kSplitterClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdSplitter)), GetModuleHandleW(nullptr),
                               nullptr);
    DemoList.Create(hwnd_, IdDemoList, theme::kRed, "Keep", 45, "Demo Plugins to be removed", 329);
    DemoList.OnCellClick([this](int column, int row) { DemoListCellClick(column, row); });

    static const wchar_t* const boxTexts[5] = {L"VST3PathBox", L"VSTPathBox", L"AAXPathBox", L"AAUPathBox",
                                               L"LunaPathBox"};
    for (int i = 0; i < 5; ++i) {
        CreateButton(EditPathBtns[i], IdEditPathBtn0 + i, L"...", 0, 0, kFooterButtonWidth, kFooterRow, false,
                     false, false, 0, BS_TOP);
        PathBoxes[i] = CreateWindowExW(0, L"BUTTON", boxTexts[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                       0, 0, 10, 10, hwnd_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdPathBox0 + i)),
                                       GetModuleHandleW(nullptr), nullptr);
        // Unthemed, so the caption takes the band's colours on every Windows version.
        SetWindowTheme(PathBoxes[i], L"", L"");
        SendMessageW(PathBoxes[i], WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Normal)),
                     FALSE);
        SendMessageW(PathBoxes[i], BM_SETCHECK, BST_CHECKED, 0);
    }
}

// --- Start-up, resize and exit -------------------------------------------------------------

void TVantorelForm::FormCreate()
{
    if (!IsElevated()) {
        CurrentPrompts().ShowMessage(hwnd_, "This tool must be run as Administrator.");
        ExitProcess(1);
    }
    VantorelUnit.LogList.Clear();
    BuildPluginCatalogue();
    VantorelUnit.LicensedNames.clear();
    VantorelUnit.DemoNames.clear();
    FCheckStatesLic.clear();
    FCheckStatesDemo.clear();

    SetWindowTextW(HeaderLabel, platform::Widen(std::string("V") + " " + TVantorelUnit::AppVersion).c_str());

    VantorelUnit.Folders = DefaultFolderSettings();
    // The AU and LUNA rows are hidden; their captions keep the layout texts.
    for (int i = 0; i < 5; ++i) {
        if (VantorelUnit.Folder(i).shown) {
            SetPathCaption(i);
            continue;
        }
        ShowWindow(PathBoxes[i], SW_HIDE);
        ShowWindow(EditPathBtns[i].hwnd, SW_HIDE);
    }
    footerHeight_ = theme::Scale(hwnd_, 80);

    VantorelUnit.DesktopPath = DesktopPathSource ? DesktopPathSource() : GetDesktopPath();
    if (CentralDataModule) CentralDataModule->OpenDialog.initialFolder = platform::PathFromUtf8(VantorelUnit.DesktopPath);

    const std::string candidate = VantorelUnit.DesktopPath + "\\" + VantorelUnit.ProfileFileName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(platform::PathFromUtf8(candidate), ec)) {
        if (CurrentPrompts().AskYesNo(hwnd_, VantorelUnit.ProfileFileName + " found on Desktop.\n" +
                                                 "Do you want it to be loaded?")) {
            // No handler is around yet to report a failing load: show it here, and start with
            // empty lists.
            try {
                LoadSystemProfile(platform::PathFromUtf8(candidate));
                CaptureOriginalRows();
            } catch (const std::exception& e) {
                ReportHandlerError(hwnd_, e.what());
            }
        }
    }
}

void TVantorelForm::FormResize()
{
    RECT outer;
    GetWindowRect(hwnd_, &outer);
    const int width = outer.right - outer.left;
    licPanelExact_ = width / 2.0;
    licPanelWidth_ = static_cast<int>(std::floor(licPanelExact_));
    const int demoX = licPanelWidth_ + theme::Scale(hwnd_, kSplitterWidth);
    headerLabelX_ = demoX - theme::Scale(hwnd_, 40);
    selectAllDemoX_ = demoX;
}

void TVantorelForm::ExitBtnClick() { DestroyWindow(hwnd_); }

// --- Layout ---------------------------------------------------------------------------------

void TVantorelForm::PlaceButton(const TButton& b, int bandTop, int xShift)
{
    const int x = theme::Scale(hwnd_, b.x) + (b.anchorRight ? xShift : 0);
    MoveWindow(b.hwnd, x, bandTop + theme::Scale(hwnd_, b.y), theme::Scale(hwnd_, b.w), theme::Scale(hwnd_, b.h),
               TRUE);
}

void TVantorelForm::Layout()
{
    RECT client;
    GetClientRect(hwnd_, &client);
    const int W = client.right, H = client.bottom;
    const int shift = W - theme::Scale(hwnd_, 1000);
    for (TButton* b : {&DonateBtn, &AboutBtn, &SaveConfigBtn, &DownloadUADBtn, &FilterBtn, &MonoBtn, &HelpBtn,
                       &SelectAllLicsBtn, &LoadProfileBtn, &LoadConfigBtn, &CleanBtn, &LegacyBtn, &ExitBtn})
        PlaceButton(*b, 0, shift);
    MoveWindow(SelectAllDemoBtn.hwnd, selectAllDemoX_, theme::Scale(hwnd_, SelectAllDemoBtn.y),
               theme::Scale(hwnd_, SelectAllDemoBtn.w), theme::Scale(hwnd_, SelectAllDemoBtn.h), TRUE);
    MoveWindow(HeaderLabel, headerLabelX_, 0, theme::Scale(hwnd_, 80), theme::Scale(hwnd_, 26), TRUE);

    const int footerTop = H - footerHeight_;
    int rowY = footerTop + theme::Scale(hwnd_, kFooterTopMargin);
    const int buttonW = theme::Scale(hwnd_, kFooterButtonWidth), rowH = theme::Scale(hwnd_, kFooterRow);
    for (int i = 0; i < 5; ++i) {
        if (!(GetWindowLongW(PathBoxes[i], GWL_STYLE) & WS_VISIBLE)) continue;  // hidden rows take no room
        MoveWindow(EditPathBtns[i].hwnd, 0, rowY, buttonW, rowH, TRUE);
        MoveWindow(PathBoxes[i], buttonW + theme::Scale(hwnd_, 4), rowY, W - buttonW - theme::Scale(hwnd_, 4), rowH,
                   TRUE);
        rowY += rowH;
    }

    const int top = theme::Scale(hwnd_, kHeaderHeight);
    const int listH = std::max(0, footerTop - top);
    const int splitW = theme::Scale(hwnd_, kSplitterWidth);
    MoveWindow(LicList.Handle(), 0, top, licPanelWidth_, listH, TRUE);
    MoveWindow(Splitter, licPanelWidth_, top, splitW, listH, TRUE);
    MoveWindow(DemoList.Handle(), licPanelWidth_ + splitW, top, std::max(0, W - licPanelWidth_ - splitW), listH, TRUE);
    if (lastLicWidth_ != licPanelWidth_) {
        lastLicWidth_ = licPanelWidth_;
        LicListResized();
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TVantorelForm::DragSplitterTo(int x)
{
    RECT client;
    GetClientRect(hwnd_, &client);
    const int minSize = theme::Scale(hwnd_, kSplitterMin);
    const int maxX = client.right - theme::Scale(hwnd_, kSplitterWidth) - minSize;
    licPanelWidth_ = std::clamp(x, minSize, std::max(minSize, maxX));
    licPanelExact_ = licPanelWidth_;
    Layout();
}

void TVantorelForm::LicListResized()
{
    RECT lic, demo;
    GetClientRect(LicList.Handle(), &lic);
    GetWindowRect(DemoList.Handle(), &demo);
    RECT licOuter;
    GetWindowRect(LicList.Handle(), &licOuter);
    const int cut = theme::Scale(hwnd_, 20);
    LicList.SetColumnWidth(kNameColumn, (licOuter.right - licOuter.left) - cut);
    DemoList.SetColumnWidth(kNameColumn, (demo.right - demo.left) - cut);
}

void TVantorelForm::PaintBands()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    FillRect(dc, &client, theme::Brush(theme::kWindow));
    RECT header{0, 0, client.right, theme::Scale(hwnd_, kHeaderHeight)};
    FillRect(dc, &header, theme::Brush(theme::kBand));
    RECT footer{0, client.bottom - footerHeight_, client.right, client.bottom};
    FillRect(dc, &footer, theme::Brush(theme::kBand));
    EndPaint(hwnd_, &ps);
}

// --- Messages -------------------------------------------------------------------------------

TButton* TVantorelForm::ButtonById(int id)
{
    for (TButton* b : {&DonateBtn, &AboutBtn, &SaveConfigBtn, &DownloadUADBtn, &FilterBtn, &MonoBtn, &HelpBtn,
                       &SelectAllLicsBtn, &LoadProfileBtn, &LoadConfigBtn, &SelectAllDemoBtn, &CleanBtn, &LegacyBtn,
                       &ExitBtn})
        if (GetDlgCtrlID(b->hwnd) == id) return b;
    if (id >= IdEditPathBtn0 && id < IdEditPathBtn0 + 5) return &EditPathBtns[id - IdEditPathBtn0];
    return nullptr;
}

LRESULT TVantorelForm::OnDrawItem(DRAWITEMSTRUCT& item)
{
    if (TButton* b = ButtonById(static_cast<int>(item.CtlID))) {
        theme::DrawButton(item, b->textColour, b->toggle && b->down);
        return TRUE;
    }
    return FALSE;
}

void TVantorelForm::OnCommand(int id, HWND)
{
    if (TButton* b = ButtonById(id); b && b->toggle) {
        b->down = !b->down;
        InvalidateRect(b->hwnd, nullptr, TRUE);
    }
    switch (id) {
    case IdDonateBtn: DonateBtnClick(); break;
    case IdAboutBtn: AboutBtnClick(); break;
    case IdSaveConfigBtn: SaveConfigBtnClick(); break;
    case IdDownloadUADBtn: DownloadUADBtnClick(); break;
    case IdFilterBtn: FilterBtnClick(); break;
    case IdMonoBtn: MonoBtnClick(); break;
    case IdHelpBtn: HelpBtnClick(); break;
    case IdSelectAllLicsBtn: SelectAllLicsBtnClick(); break;
    case IdLoadProfileBtn: LoadProfileBtnClick(); break;
    case IdLoadConfigBtn: LoadConfigBtnClick(); break;
    case IdSelectAllDemoBtn: SelectAllDemoBtnClick(); break;
    case IdCleanBtn: CleanBtnClick(); break;
    case IdLegacyBtn: LegacyBtnClick(); break;
    case IdExitBtn: ExitBtnClick(); break;
    case IdEditPathBtn0 + 0: VST3PathBtnClick(); break;
    case IdEditPathBtn0 + 1: VSTPathBtnClick(); break;
    case IdEditPathBtn0 + 2: AAXPathBtnClick(); break;
    case IdEditPathBtn0 + 3: AAUPathBtnClick(); break;
    case IdEditPathBtn0 + 4: EditLunaPathBtnClick(); break;
    default: break;
    }
}

LRESULT TVantorelForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        CreateControls();
        FormCreate();
        return 0;
    case WM_SIZE:
        if (wp != SIZE_MINIMIZED && LicList.Handle()) {
            FormResize();
            Layout();
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        RECT r{0, 0, theme::Scale(hwnd_, 1000), theme::Scale(hwnd_, 800)};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE, WS_EX_CONTROLPARENT);
        info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintBands(); return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetBkColor(dc, theme::kBand);
        SetTextColor(dc, reinterpret_cast<HWND>(lp) == HeaderLabel ? theme::kWhite : theme::kText);
        return reinterpret_cast<LRESULT>(theme::Brush(theme::kBand));
    }
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(theme::Brush(theme::kBand));
    case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    case WM_COMMAND:
        // An owner-drawn button reports the second press of a quick pair as a double click
        // instead of a click; it is a click all the same.
        if (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == BN_DOUBLECLICKED)
            OnCommand(LOWORD(wp), reinterpret_cast<HWND>(lp));
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        bool handled = false;
        LRESULT r = LicList.HandleNotify(header, handled);
        if (!handled) r = DemoList.HandleNotify(header, handled);
        return handled ? r : Default(msg, wp, lp);
    }
    case WM_DPICHANGED: {
        auto* r = reinterpret_cast<RECT*>(lp);
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SYSCOMMAND:
        switch (CleanupToolOf(wp)) {
        case CleanupTool::Preview: PreviewMenuClick(); return 0;
        case CleanupTool::Restore: RestoreMenuClick(); return 0;
        default: return Default(msg, wp, lp);
        }
    case WM_DESTROY:
        if (VantorelForm == this) PostQuitMessage(0);
        return 0;
    default: return Default(msg, wp, lp);
    }
}

// --- Profile and lists ----------------------------------------------------------------------

void TVantorelForm::BuildPluginCatalogue() { VantorelUnit.PluginCatalogue = vantorel::BuildPluginCatalogue(); }

void TVantorelForm::LoadSystemProfile(const std::filesystem::path& file)
{
    struct RefreshOnExit {
        TVantorelForm& f;
        ~RefreshOnExit() { f.LicList.Refresh(); f.DemoList.Refresh(); }
    } refresh{*this};
    if (vantorel::LoadSystemProfile(file, LicList.Model(), DemoList.Model(), VantorelUnit.LicensedNames,
                                    VantorelUnit.DemoNames))
        EnableWindow(CleanBtn.hwnd, TRUE);
}

void TVantorelForm::LoadProfileBtnClick()
{
    const auto chosen = CurrentPrompts().OpenFile(hwnd_, CentralDataModule->OpenDialog);
    if (!chosen) return;
    LoadSystemProfile(*chosen);
    CaptureOriginalRows();
}

void TVantorelForm::CaptureOriginalRows()
{
    SaveGridRows(LicList.Model(), FOriginalLicData);
    SaveGridRows(DemoList.Model(), FOriginalDemoData);
}

void TVantorelForm::SelectAllLicsBtnClick()
{
    ReverseGrid(LicList.Model());
    LicList.Refresh();
}

void TVantorelForm::SelectAllDemoBtnClick()
{
    ReverseGrid(DemoList.Model());
    DemoList.Refresh();
}

void TVantorelForm::LicListCellClick(int column, int row)
{
    if (row < 0) return;
    CellClick(LicList.Model(), FCheckStatesLic, column, static_cast<std::size_t>(row));
    LicList.Refresh();
}

void TVantorelForm::DemoListCellClick(int column, int row)
{
    if (row < 0) return;
    CellClick(DemoList.Model(), FCheckStatesDemo, column, static_cast<std::size_t>(row));
    DemoList.Refresh();
}

void TVantorelForm::ApplyListFilter(const std::string& text, TStringGrid& grid)
{
    const bool lic = &grid == &LicList;
    vantorel::ApplyListFilter(text, grid.Model(), lic ? FCheckStatesLic : FCheckStatesDemo,
                              lic ? FOriginalLicData : FOriginalDemoData);
    grid.Refresh();
}

void TVantorelForm::FilterBtnClick()
{
    std::string text;
    if (FilterBtn.IsDown())
        text = CurrentPrompts().InputBox(hwnd_, "Search Plugins", "Enter plugin name:", "");
    ApplyListFilter(text, LicList);
    ApplyListFilter(text, DemoList);
}

void TVantorelForm::LegacyBtnClick()
{
    ApplyLegacy(LicList.Model(), LegacyBtn.IsDown());
    LicList.Refresh();
}

void TVantorelForm::MonoBtnClick() { VantorelUnit.KeepMono = MonoBtn.IsDown(); }

// --- Folders and clean-up -------------------------------------------------------------------

void TVantorelForm::SetPathCaption(int index)
{
    SetWindowTextW(PathBoxes[index], platform::Widen(FolderCaption(VantorelUnit.Folder(index))).c_str());
}

void TVantorelForm::ChooseFolder(int index)
{
    FolderSetting& setting = VantorelUnit.Folder(index);
    const auto chosen = CurrentPrompts().ChooseFolder(hwnd_, setting.chooserTitle, setting.folder);
    if (!chosen) return;
    AcceptChosenFolder(setting, *chosen);
    SetPathCaption(index);
}

void TVantorelForm::VST3PathBtnClick() { ChooseFolder(0); }
void TVantorelForm::VSTPathBtnClick() { ChooseFolder(1); }
void TVantorelForm::AAXPathBtnClick() { ChooseFolder(2); }
void TVantorelForm::AAUPathBtnClick() { ChooseFolder(3); }
void TVantorelForm::EditLunaPathBtnClick() { ChooseFolder(4); }

void TVantorelForm::AddLog(const std::string& text) { VantorelUnit.LogList.AddLog(text); }

CleanupInput TVantorelForm::CleanupInputAsShown() const
{
    const TVantorelUnit& u = VantorelUnit;
    CleanupInput input{u.PluginCatalogue, LicList.Model(), DemoList.Model(), u.KeepMono, {}};
    for (const FormatInfo& f : Formats) {
        const bool ticked = SendMessageW(PathBoxes[IndexOf(f.format)], BM_GETCHECK, 0, 0) == BST_CHECKED;
        input.folders[f.format] = {u.Folders.Of(f.format).folder, ticked};
    }
    return input;
}

void TVantorelForm::CleanBtnClick()
{
    if (!CurrentPrompts().AskYesNo(hwnd_, "Do you really want to clean up UAD Plugins?")) return;
    TVantorelUnit& u = VantorelUnit;
    u.LogList.Clear();
    const RunNames names = NameRun(platform::PathFromUtf8(u.DesktopPath), u.LogList.GetClock());
    u.RemovalDir = names.removalDir;
    u.LogFile = names.logFile;
    const CleanupInput input = CleanupInputAsShown();
    // Each move is written ahead in the removal folder's run record, so restore can undo it.
    RunRecord record(u.RemovalDir);
    {
        // The window answers, and Cancel is heard, between items; the dialog closes before the
        // finished box.
        auto progress = CurrentPrompts().StartProgress(hwnd_, "Cleaning up plug-ins");
        CleanupProgress observer(*progress, ExpectedSteps(input, u.RemovalDir));
        ProcessFolders(input, u.RemovalDir, u.LogList, &record, &observer);
    }
    CurrentPrompts().ConfirmOk(hwnd_, "Clean up finished!");
    FinishRun(names, u.LogList, &record);
}

// --- Configuration ----------------------------------------------------------------------------

void TVantorelForm::SaveConfig(const std::filesystem::path& file)
{
    vantorel::SaveConfig(DemoList.Model(), LicList.Model(), file);
}

void TVantorelForm::LoadConfig(const std::filesystem::path& file)
{
    // A load that fails part-way has still written the rows before the failure: show them.
    struct RefreshOnExit {
        TVantorelForm& f;
        ~RefreshOnExit() { f.LicList.Refresh(); f.DemoList.Refresh(); }
    } refresh{*this};
    vantorel::LoadConfig(DemoList.Model(), LicList.Model(), file);
}

void TVantorelForm::SaveConfigBtnClick()
{
    const auto chosen = CurrentPrompts().SaveFile(hwnd_, CentralDataModule->ConfSaveDialog);
    if (!chosen) return;
    SaveConfig(ConfigTargetPath(platform::DocumentsFolder(), *chosen));
}

void TVantorelForm::LoadConfigBtnClick()
{
    const auto chosen = CurrentPrompts().OpenFile(hwnd_, CentralDataModule->ConfOpenDialog);
    if (!chosen) return;
    LoadConfig(*chosen);
}

// --- The small windows ------------------------------------------------------------------------

void TVantorelForm::AboutBtnClick()
{
    if (AboutForm) {
        AboutForm->AddVersionOnce(TVantorelUnit::AppVersion);
        AboutForm->ShowModal(hwnd_);
    }
}

void TVantorelForm::HelpBtnClick()
{
    if (HelpForm) HelpForm->ShowModal(hwnd_);
}

void TVantorelForm::DonateBtnClick()
{
    if (DonateForm) DonateForm->ShowModal(hwnd_);
}

void TVantorelForm::DownloadUADBtnClick()
{
    CentralDataModule->DownloadUAD();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace vantorel
