/*
 * Runs the program's main window: a header band of owner-drawn buttons built from a table, two
 * plugin lists with a splitter between them, and a footer of folder rows, each a check box with a
 * "..." button. Control ids map back to table entries, so one table gives each header button its
 * Tab order, layout slot, font, colour and click handler. Layout turns the stored panel widths,
 * the DPI and the scroll offsets into positions; when the client area is smaller than the layout's
 * least room, the window scrolls over a canvas of that size. WM_CREATE must set the DPI and create
 * the controls before FormCreate fills them, and FormResize must run before Layout, which reads
 * the widths FormResize stores. Clicks lead to profile and config loading, list filtering, a
 * clean-up run, and the system menu's preview and restore.
 */
#include "ui/vantorel_form.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <iterator>

#include "cleanup/present.h"
#include "cleanup/session.h"
#include "config/config.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "profile/profile.h"
#include "ui/aux_forms.h"
#include "ui/check_box.h"
#include "ui/cleanup_tools.h"
#include "ui/data_module.h"
#include "ui/gdi.h"
#include "ui/preview_form.h"
#include "ui/reclean_form.h"
#include "ui/theme.h"

namespace vantorel {

// Program-wide state that the handlers here share: folder settings, plugin names, the log, the
// desktop path and the last run's names.
TVantorelUnit VantorelUnit;
// WM_DESTROY ends the message loop only for the form this points to.
TVantorelForm* VantorelForm = nullptr;

namespace {

using namespace main_window;

// Registered in Create and passed to CreateOf under the same name.
constexpr wchar_t kClassName[] = L"TVantorelForm";

// One button of the header band: what it shows, where it stands and what a click runs.
struct HeaderButtonSpec {
    // Selects which TButton member of the form this entry drives; MainWindowLayout::Button looks
    // an entry up by it. The entry's index i gives its control id (IdFirstHeaderButton + i) and
    // its slot in the layout.
    TButton TVantorelForm::*button;
    const wchar_t* text;
    ButtonPlace place;
    // A toggle keeps a down state, which OnCommand flips on every click and DrawButton shows as
    // pressed.
    bool toggle = false;
    bool startsDown = false;
    COLORREF textColour = theme::kButtonText;
    theme::FontKind font = theme::FontKind::Normal;
    // Called by OnCommand after any toggle has already flipped, so the handler sees the new state.
    void (TVantorelForm::*click)();
};

// In the order of the Tab key: the top row, then the second row.
const HeaderButtonSpec kHeaderButtons[] = {
    {.button = &TVantorelForm::DonateBtn, .text = L"Donate", .place = {4, 4, 75, 25},
     .click = &TVantorelForm::DonateBtnClick},
    {.button = &TVantorelForm::AboutBtn, .text = L"About Vantorel...", .place = {80, 4, 190, 25},
     .click = &TVantorelForm::AboutBtnClick},
    {.button = &TVantorelForm::SaveConfigBtn, .text = L"Save Config", .place = {270, 4, 90, 25},
     .click = &TVantorelForm::SaveConfigBtnClick},
    {.button = &TVantorelForm::DownloadUADBtn, .text = L"Download latest UAD Plugins",
     .place = {614, 4, 190, 25, Anchor::Right}, .click = &TVantorelForm::DownloadUADBtnClick},
    {.button = &TVantorelForm::FilterBtn, .text = L"Filter", .place = {806, 4, 60, 51, Anchor::Right},
     .toggle = true, .click = &TVantorelForm::FilterBtnClick},
    {.button = &TVantorelForm::MonoBtn, .text = L"Mono", .place = {870, 4, 60, 22, Anchor::Right},
     .toggle = true, .startsDown = true, .click = &TVantorelForm::MonoBtnClick},
    {.button = &TVantorelForm::HelpBtn, .text = L"Help", .place = {932, 4, 65, 25, Anchor::Right},
     .click = &TVantorelForm::HelpBtnClick},
    {.button = &TVantorelForm::SelectAllLicsBtn, .text = L"Reverse", .place = {4, 30, 75, 25},
     .textColour = theme::kGreen, .font = theme::FontKind::Bold, .click = &TVantorelForm::SelectAllLicsBtnClick},
    {.button = &TVantorelForm::LoadProfileBtn, .text = L"Load \"UADSystemProfile.txt\"", .place = {80, 30, 190, 25},
     .click = &TVantorelForm::LoadProfileBtnClick},
    {.button = &TVantorelForm::LoadConfigBtn, .text = L"Load Config", .place = {270, 30, 90, 25},
     .click = &TVantorelForm::LoadConfigBtnClick},
    {.button = &TVantorelForm::SelectAllDemoBtn, .text = L"Reverse", .place = {457, 30, 75, 25, Anchor::DemoEdge},
     .textColour = theme::kRed, .font = theme::FontKind::Bold, .click = &TVantorelForm::SelectAllDemoBtnClick},
    {.button = &TVantorelForm::CleanBtn, .text = L"Clean up Plug-ins", .place = {614, 30, 190, 25, Anchor::Right},
     .click = &TVantorelForm::CleanBtnClick},
    {.button = &TVantorelForm::LegacyBtn, .text = L"Legacy", .place = {870, 31, 60, 22, Anchor::Right},
     .toggle = true, .startsDown = true, .click = &TVantorelForm::LegacyBtnClick},
    {.button = &TVantorelForm::ExitBtn, .text = L"Exit", .place = {932, 30, 65, 25, Anchor::Right},
     .click = &TVantorelForm::ExitBtnClick},
};
// Fourteen entries, so header ids run from 100 to 113, below IdHeaderLabel.
constexpr int kHeaderButtonCount = static_cast<int>(std::size(kHeaderButtons));

// One row of the footer: the folder it shows, the layout's text of its check box (the hidden
// rows keep it) and the handler of its "..." button.
struct FooterRowSpec {
    // Selects a member of FolderSettings; TVantorelUnit::Folder turns a row index into that
    // member.
    FolderSetting FolderSettings::*folder;
    // Shown only on hidden rows: FormCreate replaces the caption of every shown row with its
    // folder caption.
    const wchar_t* boxText;
    void (TVantorelForm::*click)();
};

// VST3, VST2, AAX, AU and LUNA, top to bottom.
const FooterRowSpec kFooterRows[] = {
    {&FolderSettings::vst3, L"VST3PathBox", &TVantorelForm::VST3PathBtnClick},
    {&FolderSettings::vst2, L"VSTPathBox", &TVantorelForm::VSTPathBtnClick},
    {&FolderSettings::aax, L"AAXPathBox", &TVantorelForm::AAXPathBtnClick},
    {&FolderSettings::au, L"AAUPathBox", &TVantorelForm::AAUPathBtnClick},
    {&FolderSettings::luna, L"LunaPathBox", &TVantorelForm::EditLunaPathBtnClick},
};
// Keeps the table and kFooterRowCount in step, since the "..." id range and the row indexes used
// by Folder depend on it.
static_assert(std::size(kFooterRows) == kFooterRowCount);

// The two lists, left to right.
struct PluginListSpec {
    // The list's own id, which PluginList uses to pick the grid, check states and saved rows.
    ListId id;
    int controlId;
    COLORREF textColour;
    const char* nameHeader;
    int nameColumnWidth;  // until the first resize
    // Wrapped in a lambda by createList, so the grid calls the matching form member with the
    // clicked cell.
    void (TVantorelForm::*cellClick)(int column, int row);
};
// Loops over both lists use this order: licensed first, then demo.
constexpr ListId kBothLists[] = {ListId::LicList, ListId::DemoList};

// Disjoint id ranges, which ButtonById and OnCommand decode. With five footer rows, the "..."
// buttons get 300 to 304, IdEditPathBtnEnd is 305 and the check boxes get 310 to 314.
enum ControlId : int {
    IdFirstHeaderButton = 100,  // one per entry of the table, in its order
    IdHeaderLabel = 150, IdSplitter,
    IdLicList = 200, IdDemoList,
    IdEditPathBtn0 = 300,  // one per footer row, in a row
    IdEditPathBtnEnd = IdEditPathBtn0 + static_cast<int>(kFooterRowCount),
    IdPathBox0 = 310,      // one per footer row, in a row
};

// Placed after the enum because each entry names its list's control id.
const PluginListSpec kPluginLists[] = {
    {ListId::LicList, IdLicList, theme::kMediumSeaGreen, "Licensed Plugins to be kept", kLicNameColumnWidth,
     &TVantorelForm::LicListCellClick},
    {ListId::DemoList, IdDemoList, theme::kRed, "Demo Plugins to be removed", kDemoNameColumnWidth,
     &TVantorelForm::DemoListCellClick},
};

// Converts the layout's Rect into the Win32 RECT with the same four edges.
RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// MoveWindow takes width and height, so they are derived from the corners; TRUE repaints the
// control at its new place.
void MoveTo(HWND control, const Rect& r)
{
    MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace

// index must be a footer row, 0 to 4 in kFooterRows order; it is not range-checked.
FolderSetting& TVantorelUnit::Folder(int index) { return Folders.*kFooterRows[index].folder; }

// --- Layout ---------------------------------------------------------------------------------

MainWindowLayout LayOutMainWindow(const MainWindowPlacement& placement)
{
    // Copied in table order, so headerButtons[i] of the result belongs to kHeaderButtons[i].
    std::array<ButtonPlace, std::size(kHeaderButtons)> places{};
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = kHeaderButtons[i].place;
    return MainWindowLayout{LayOut(placement, places)};
}

// Linear search over the table; a member that no entry names gives an empty RECT.
RECT MainWindowLayout::Button(TButton TVantorelForm::*which) const
{
    for (int i = 0; i < kHeaderButtonCount; ++i)
        if (kHeaderButtons[i].button == which) return ToRECT(headerButtons[static_cast<std::size_t>(i)]);
    return RECT{};
}

// The client size is raised to the least content size, and the result is shifted by the negative
// scroll offsets. For example, a client 800 wide with a least width of 1000 and scrollX_ at 150
// lays out on a 1000-wide canvas, and every control moves 150 to the left.
MainWindowLayout TVantorelForm::CurrentLayout() const
{
    RECT client;
    GetClientRect(hwnd_, &client);
    // Below the layout's least room the controls keep their places on a canvas of that room,
    // and the window shows the part its scroll bars point at.
    const SIZE least = LeastContentSize();
    MainWindowPlacement p;
    p.dpi = dpi_;
    p.clientWidth = std::max(static_cast<int>(client.right), static_cast<int>(least.cx));
    p.clientHeight = std::max(static_cast<int>(client.bottom), static_cast<int>(least.cy));
    p.licPanelWidth = licPanelWidth_;
    p.headerLabelX = headerLabelX_;
    p.selectAllDemoX = selectAllDemoX_;
    p.footerHeight = footerHeight_;
    // A row takes room only while its check box has WS_VISIBLE, so the rows FormCreate hides leave
    // no gap.
    for (std::size_t i = 0; i < PathBoxes.size(); ++i)
        p.rowShown[i] = (GetWindowLongW(PathBoxes[i], GWL_STYLE) & WS_VISIBLE) != 0;
    return MainWindowLayout{Shifted(LayOutMainWindow(p), -scrollX_, -scrollY_)};
}

void TVantorelForm::Layout()
{
    // Showing or hiding a scroll bar resizes the client area, which lays the window out again
    // from inside; that inner layout is the one that holds.
    if (layoutDepth_ > 2) return;
    // The guard allows three nested levels (depths 0, 1 and 2); Leave restores the depth on every
    // way out, exceptions included.
    ++layoutDepth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{layoutDepth_};
    // Runs first, so the scroll offsets are clamped to the new client size before CurrentLayout
    // shifts by them.
    UpdateScrollBars();
    const MainWindowLayout l = CurrentLayout();
    for (int i = 0; i < kHeaderButtonCount; ++i)
        MoveTo((this->*kHeaderButtons[i].button).hwnd, l.headerButtons[static_cast<std::size_t>(i)]);
    MoveTo(HeaderLabel, l.headerLabel);
    for (std::size_t i = 0; i < PathBoxes.size(); ++i) {
        // A hidden row gets an empty rectangle, and its controls are left where they are.
        if (l.pathBoxes[i].Empty()) continue;
        MoveTo(EditPathBtns[i].hwnd, l.editPathButtons[i]);
        MoveTo(PathBoxes[i], l.pathBoxes[i]);
    }
    MoveTo(LicList.Handle(), l.licList);
    MoveTo(Splitter.Handle(), l.splitter);
    MoveTo(DemoList.Handle(), l.demoList);
    // Both name columns follow their lists at every layout: an odd window width can change the
    // demo list's width while the licensed list's whole-pixel width stays as it was.
    LicListResized();
    // WM_ERASEBKGND draws nothing, so the whole client area is invalidated for PaintBands to
    // repaint the bands at their new places.
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// Footer height in pixels at the window's DPI.
int TVantorelForm::FooterHeight() const noexcept { return theme::Scaled(footerHeight_, dpi_); }

// --- Fitting the screen -----------------------------------------------------------------------

SIZE TVantorelForm::LeastContentSize() const noexcept
{
    // The least room in pixels for the current DPI and footer height; below it the window scrolls.
    const main_window::Size least = main_window::LeastContentSize(dpi_, footerHeight_);
    return SIZE{least.width, least.height};
}

RECT TVantorelForm::WorkAreaNear(const RECT& r) const
{
    // An installed WorkAreaSource takes precedence over the monitor lookup.
    if (WorkAreaSource) return WorkAreaSource(r);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // Work area of the monitor nearest r; if that cannot be read, the primary work area from
    // SPI_GETWORKAREA is used.
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

namespace {

RECT FitInto(const RECT& r, const RECT& work)
{
    // Converts between the Win32 and layout rectangle types around main_window::FitInto.
    const Rect fitted = main_window::FitInto(Rect{r.left, r.top, r.right, r.bottom},
                                             Rect{work.left, work.top, work.right, work.bottom});
    return ToRECT(fitted);
}

}  // namespace

void TVantorelForm::UpdateScrollBars()
{
    RECT client;
    GetClientRect(hwnd_, &client);
    const SIZE least = LeastContentSize();
    // Offsets stay between 0 and the overflow. For a least height of 800 and a client 600 high,
    // scrollY_ stays within 0 to 200; once the client is 900 high, the limit is max(0, -100) = 0,
    // so the offset returns to 0.
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, static_cast<int>(least.cx - client.right)));
    scrollY_ = std::clamp(scrollY_, 0, std::max(0, static_cast<int>(least.cy - client.bottom)));
    // A range no larger than its page hides the bar: at sizes that fit there is none.
    auto set = [this](int bar, int content, int page, int pos) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // For content 800 and page 600, the range is 0 to 799 with a page of 600, so the largest
        // position is 200, the same limit the clamp above uses.
        si.nMax = content > page ? content - 1 : 0;
        si.nPage = content > page ? static_cast<UINT>(page) : 0;
        si.nPos = pos;
        SetScrollInfo(hwnd_, bar, &si, TRUE);
    };
    set(SB_HORZ, least.cx, client.right, scrollX_);
    set(SB_VERT, least.cy, client.bottom, scrollY_);
}

void TVantorelForm::ScrollBy(int bar, WPARAM request)
{
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    // If the bar's state cannot be read, nothing moves.
    if (!GetScrollInfo(hwnd_, bar, &si)) return;
    // One line step is one footer row height at the current DPI.
    const int line = theme::Scaled(kFooterRowHeight, dpi_);
    int pos = si.nPos;
    switch (LOWORD(request)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    // nMax lies beyond the last valid position; the clamp in UpdateScrollBars, run by Layout,
    // pulls it back.
    case SB_BOTTOM: pos = si.nMax; break;
    // Other codes, such as the end of a scroll, change nothing and cause no layout.
    default: return;
    }
    (bar == SB_HORZ ? scrollX_ : scrollY_) = pos;  // Layout keeps it inside the range
    Layout();
}

// A control that takes the focus while scrolled out of sight is scrolled into it, so the keyboard
// reaches every control too.
void TVantorelForm::ScrollIntoView(HWND control)
{
    // Only direct children of this window are handled; controls inside the grids are not.
    if (!control || GetParent(control) != hwnd_) return;
    RECT client, r;
    GetClientRect(hwnd_, &client);
    GetWindowRect(control, &r);
    // Passing two points maps both corners of the RECT into client coordinates.
    MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    const int oldX = scrollX_, oldY = scrollY_;
    // Scrolls by the overflow, but never past the control's left edge, so a control wider than the
    // client shows its left part. A control spanning 750 to 900 in an 800-wide client scrolls by
    // 100; one starting at -40 scrolls by -40.
    if (r.right > client.right) scrollX_ += std::min(r.right - client.right, r.left);
    else if (r.left < 0) scrollX_ += r.left;
    if (r.bottom > client.bottom) scrollY_ += std::min(r.bottom - client.bottom, r.top);
    else if (r.top < 0) scrollY_ += r.top;
    if (scrollX_ != oldX || scrollY_ != oldY) Layout();
}

// --- Creation -------------------------------------------------------------------------------

bool TVantorelForm::Create(int nCmdShow)
{
    // The window icon is resource 1 of the executable.
    RegisterOnce(kClassName, nullptr, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
    // The client area is 1000 x 800 layout units; the outer size follows from the frame.
    const int dpi = theme::DpiOf(nullptr);
    RECT r{0, 0, theme::Scaled(kClientWidth, dpi), theme::Scaled(kClientHeight, dpi)};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // Grows the client rectangle to the outer size that the frame and caption need.
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_CONTROLPARENT);
    // Centred on the primary screen's work area, and no larger than it.
    const RECT work = WorkAreaNear(RECT{0, 0, 1, 1});
    const LONG w = std::min(r.right - r.left, work.right - work.left);
    const LONG h = std::min(r.bottom - r.top, work.bottom - work.top);
    // For a 1920-wide work area at left 0 and a window 1016 wide, x = (1920 - 1016) / 2 = 452.
    const int x = static_cast<int>(work.left + (work.right - work.left - w) / 2);
    const int y = static_cast<int>(work.top + (work.bottom - work.top - h) / 2);
    if (!CreateOf(kClassName, WS_EX_CONTROLPARENT, style, L"Vantorel", x, y, static_cast<int>(w),
                  static_cast<int>(h), nullptr))
        return false;
    // These menu entries are answered in the WM_SYSCOMMAND branch of HandleMessage.
    AddCleanupToolsToSystemMenu(hwnd_);
    AddRecleanToSystemMenu(hwnd_);
    // Stores the panel widths and positions derived from the outer width, which Layout reads next.
    FormResize();
    Layout();
    ShowWindow(hwnd_, nCmdShow);
    UpdateWindow(hwnd_);
    return true;
}

void TVantorelForm::CreateButton(TButton& b, int id, const wchar_t* text, bool toggle, bool down, COLORREF colour,
                                 DWORD extraStyle)
{
    // OnDrawItem reads this state to draw the button, and OnCommand flips down on each click of a
    // toggle.
    b.toggle = toggle;
    b.down = down;
    b.textColour = colour;
    // BS_NOTIFY: the window hears the focus arrive, and scrolls the button into sight.
    b.hwnd = CreateWindowExW(0, L"BUTTON", text,
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY | extraStyle,
                             0, 0, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
}

void TVantorelForm::CreateControls()
{
    // Creation order is the Tab order: the header row by row, the lists, then the footer.
    for (int i = 0; i < kHeaderButtonCount; ++i) {
        // Entry i gets id IdFirstHeaderButton + i, which ButtonById and OnCommand reverse.
        const HeaderButtonSpec& entry = kHeaderButtons[i];
        CreateButton(this->*entry.button, IdFirstHeaderButton + i, entry.text, entry.toggle, entry.startsDown,
                     entry.textColour);
    }
    // Clean stays disabled until LoadSystemProfile reports a successful load.
    EnableWindow(CleanBtn.hwnd, FALSE);

    // Its text "V" is replaced with the version text in FormCreate; its white colour comes from
    // WM_CTLCOLORSTATIC.
    HeaderLabel = CreateWindowExW(0, L"STATIC", L"V", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0, 0, 10, 10,
                                  hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdHeaderLabel)),
                                  GetModuleHandleW(nullptr), nullptr);

    auto createList = [this](const PluginListSpec& list) {
        TStringGrid& grid = PluginList(list.id).grid;
        grid.Create(hwnd_, list.controlId, list.textColour, "Keep", kKeepColumnWidth, list.nameHeader,
                    list.nameColumnWidth);
        // The member-function pointer is captured by value, so one lambda shape serves both lists.
        grid.OnCellClick([this, click = list.cellClick](int column, int row) { (this->*click)(column, row); });
    };
    createList(kPluginLists[0]);
    // Created between the two lists, so it sits between them in Tab order; a drag reports an x
    // that DragSplitterTo turns into the licensed panel width.
    Splitter.Create(hwnd_, IdSplitter, [this](int x) { DragSplitterTo(x); });
    createList(kPluginLists[1]);

    for (std::size_t i = 0; i < PathBoxes.size(); ++i) {
        const int row = static_cast<int>(i);
        // BS_TOP places the "..." caption at the top of the button.
        CreateButton(EditPathBtns[i], IdEditPathBtn0 + row, L"...", false, false, theme::kButtonText, BS_TOP);
        PathBoxes[i] = CreateWindowExW(0, L"BUTTON", kFooterRows[i].boxText,
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY, 0, 0, 10,
                                       10, hwnd_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdPathBox0 + row)),
                                       GetModuleHandleW(nullptr), nullptr);
        // Unthemed, so the caption takes the band's colours on every Windows version.
        SetWindowTheme(PathBoxes[i], L"", L"");
        // Every row starts ticked, hidden rows included; CleanupInputAsShown reads these ticks as
        // each format's switch.
        SendMessageW(PathBoxes[i], BM_SETCHECK, BST_CHECKED, 0);
    }
    // Fonts are set only after every control exists, since ApplyDpi touches them all.
    ApplyDpi();
}

void TVantorelForm::ApplyDpi()
{
    auto setFont = [this](HWND control, theme::FontKind kind) {
        // Fonts come from the per-DPI cache in theme, which keeps them until the program ends, so
        // none is freed here.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(theme::FontAt(dpi_, kind)), TRUE);
    };
    for (const HeaderButtonSpec& entry : kHeaderButtons) setFont((this->*entry.button).hwnd, entry.font);
    setFont(HeaderLabel, theme::FontKind::Header);
    for (ListId id : kBothLists) PluginList(id).grid.ApplyDpi(dpi_, kKeepColumnWidth);
    for (std::size_t i = 0; i < PathBoxes.size(); ++i) {
        setFont(EditPathBtns[i].hwnd, theme::FontKind::Normal);
        setFont(PathBoxes[i], theme::FontKind::Normal);
        DrawCaptionLiterally(PathBoxes[i], dpi_);
    }
}

// --- Start-up, resize and exit -------------------------------------------------------------

void TVantorelForm::FormCreate()
{
    // Without elevation the process ends at once with exit code 1; nothing after this runs.
    if (!IsElevated()) {
        CurrentPrompts().ShowMessage(hwnd_, "This tool must be run as Administrator.");
        ExitProcess(1);
    }
    VantorelUnit.LogList.Clear();
    BuildPluginCatalogue();
    VantorelUnit.LicensedNames.clear();
    VantorelUnit.DemoNames.clear();
    // Check states are cleared alongside the names, so no ticks survive from an earlier session.
    for (ListId id : kBothLists) PluginList(id).checkStates.clear();

    SetWindowTextW(HeaderLabel, platform::Widen(std::string("V") + " " + TVantorelUnit::AppVersion).c_str());

    // The shown flag of each default setting decides below which footer rows stay visible.
    VantorelUnit.Folders = DefaultFolderSettings();
    // The AU and LUNA rows are hidden; their captions keep the layout texts.
    for (int i = 0; i < static_cast<int>(kFooterRowCount); ++i) {
        if (VantorelUnit.Folder(i).shown) {
            SetPathCaption(i);
            continue;
        }
        ShowWindow(PathBoxes[i], SW_HIDE);
        ShowWindow(EditPathBtns[i].hwnd, SW_HIDE);
    }
    // Read by LeastContentSize and CurrentLayout.
    footerHeight_ = kFooterHeight;

    // An installed DesktopPathSource replaces the real desktop lookup.
    VantorelUnit.DesktopPath = DesktopPathSource ? DesktopPathSource() : GetDesktopPath();
    // The data module may not exist yet, so it is checked here.
    if (CentralDataModule) CentralDataModule->OpenDialog.initialFolder = platform::PathFromUtf8(VantorelUnit.DesktopPath);

    const std::string candidate = VantorelUnit.DesktopPath + "\\" + VantorelUnit.ProfileFileName;
    std::error_code ec;
    // The error_code overload never throws: a path that cannot be checked counts as absent.
    if (std::filesystem::is_regular_file(platform::PathFromUtf8(candidate), ec)) {
        if (CurrentPrompts().AskYesNo(hwnd_, VantorelUnit.ProfileFileName + " found on Desktop.\n" +
                                                 "Do you want it to be loaded?")) {
            // No handler is around yet to report a failing load: show it here, and start with
            // empty lists.
            try {
                LoadSystemProfile(platform::PathFromUtf8(candidate));
                // Stores the rows as loaded, which ApplyListFilter uses as its source.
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
    // Derived from the outer window width, not the client width.
    const ResizedPositions p = PositionsAfterResize(outer.right - outer.left, dpi_);
    licPanelWidth_ = p.licPanelWidth;
    headerLabelX_ = p.headerLabelX;
    selectAllDemoX_ = p.selectAllDemoX;
}

// Destroying the window leads to WM_DESTROY, which ends the message loop for the main form.
void TVantorelForm::ExitBtnClick() { DestroyWindow(hwnd_); }

void TVantorelForm::DragSplitterTo(int x)
{
    RECT client;
    GetClientRect(hwnd_, &client);
    // The dragged x becomes a licensed panel width for the current client width and DPI.
    licPanelWidth_ = LicPanelWidthAfterDrag(x, client.right, dpi_);
    Layout();
}

void TVantorelForm::LicListResized()
{
    // Each list's name column fills its list width minus the inset; both lists are set, despite
    // the method's name.
    const int inset = theme::Scaled(kNameColumnInset, dpi_);
    for (ListId id : kBothLists) {
        TStringGrid& grid = PluginList(id).grid;
        RECT r;
        GetWindowRect(grid.Handle(), &r);
        grid.SetColumnWidth(kNameColumn, (r.right - r.left) - inset);
    }
}

void TVantorelForm::PaintBands()
{
    const gdi::PaintDc paint(hwnd_);
    const HDC dc = paint.Get();
    RECT client;
    GetClientRect(hwnd_, &client);
    // The whole client area gets the window colour, then the header and footer get the band colour
    // at their scrolled places. With WM_ERASEBKGND returning 1, this is the only background
    // painting.
    FillRect(dc, &client, theme::Brush(theme::kWindow));
    const MainWindowLayout l = CurrentLayout();
    for (const Rect& band : {l.header, l.footer}) {
        const RECT r = ToRECT(band);
        FillRect(dc, &r, theme::Brush(theme::kBand));
    }
}

// --- Messages -------------------------------------------------------------------------------

TButton* TVantorelForm::ButtonById(int id)
{
    // Header ids map to their table member, and "..." ids to their row; id 302, for example, gives
    // EditPathBtns[2], the AAX row. The label, lists and check boxes give nullptr.
    if (id >= IdFirstHeaderButton && id < IdFirstHeaderButton + kHeaderButtonCount)
        return &(this->*kHeaderButtons[id - IdFirstHeaderButton].button);
    if (id >= IdEditPathBtn0 && id < IdEditPathBtnEnd) return &EditPathBtns[static_cast<std::size_t>(id - IdEditPathBtn0)];
    return nullptr;
}

LRESULT TVantorelForm::OnDrawItem(DRAWITEMSTRUCT& item)
{
    if (TButton* b = ButtonById(static_cast<int>(item.CtlID))) {
        // Only a toggle is drawn pressed; a plain button's down flag is ignored.
        theme::DrawButton(item, b->textColour, b->toggle && b->down);
        return TRUE;
    }
    // FALSE leaves any other owner-drawn item to its own drawing.
    return FALSE;
}

void TVantorelForm::OnCommand(int id, HWND)
{
    // The flip happens before the handler runs, so Filter, Legacy and Mono read their state after
    // the click.
    if (TButton* b = ButtonById(id); b && b->toggle) {
        b->down = !b->down;
        InvalidateRect(b->hwnd, nullptr, TRUE);
    }
    if (id >= IdFirstHeaderButton && id < IdFirstHeaderButton + kHeaderButtonCount)
        (this->*kHeaderButtons[id - IdFirstHeaderButton].click)();
    else if (id >= IdEditPathBtn0 && id < IdEditPathBtnEnd)
        (this->*kFooterRows[id - IdEditPathBtn0].click)();
}

LRESULT TVantorelForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        // Must be set before CreateControls, whose ApplyDpi picks fonts for it.
        dpi_ = theme::DpiOf(hwnd_);
        CreateControls();
        FormCreate();
        return 0;
    case WM_SIZE:
        // A minimised window is not laid out, nor is a window whose lists do not exist yet.
        if (wp != SIZE_MINIMIZED && LicList.Handle()) {
            FormResize();
            Layout();
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        // The minimum tracking size is the outer size of the full layout, cut to the work area of
        // the monitor the window is on.
        RECT r{0, 0, theme::Scaled(kClientWidth, dpi_), theme::Scaled(kClientHeight, dpi_)};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE, WS_EX_CONTROLPARENT);
        // The layout's size, unless the screen is smaller: then the window may shrink to it.
        RECT now{};
        GetWindowRect(hwnd_, &now);
        const RECT work = WorkAreaNear(now);
        info->ptMinTrackSize = {std::min(r.right - r.left, work.right - work.left),
                                std::min(r.bottom - r.top, work.bottom - work.top)};
        return 0;
    }
    case WM_HSCROLL: ScrollBy(SB_HORZ, wp); return 0;
    case WM_VSCROLL: ScrollBy(SB_VERT, wp); return 0;
    // Nonzero tells Windows the background is handled; PaintBands paints it all.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintBands(); return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetBkColor(dc, theme::kBand);
        // The header label is white and other static texts use the light text colour, both on the
        // band colour.
        SetTextColor(dc, reinterpret_cast<HWND>(lp) == HeaderLabel ? theme::kWhite : theme::kText);
        return reinterpret_cast<LRESULT>(theme::Brush(theme::kBand));
    }
    // The band brush lies behind the buttons' background.
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(theme::Brush(theme::kBand));
    case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    case WM_COMMAND:
        // Enter reaches the window as IDOK, since no button here is a default push button: it
        // presses the focused button, as Space does.
        if (LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED) {
            HWND focus = GetFocus();
            // Only enabled buttons that are direct children and known to ButtonById are pressed;
            // check boxes and list controls are not.
            if (focus && GetParent(focus) == hwnd_ && IsWindowEnabled(focus) && ButtonById(GetDlgCtrlID(focus)))
                SendMessageW(focus, BM_CLICK, 0, 0);
            return 0;
        }
        // Both buttons and check boxes are created with BS_NOTIFY, so their focus arrives here.
        if (HIWORD(wp) == BN_SETFOCUS) ScrollIntoView(reinterpret_cast<HWND>(lp));
        // An owner-drawn button reports the second press of a quick pair as a double click
        // instead of a click; it is a click all the same.
        if (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == BN_DOUBLECLICKED)
            OnCommand(LOWORD(wp), reinterpret_cast<HWND>(lp));
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        // A list taking the focus is scrolled into sight, then each grid is offered the
        // notification, and the first that handles it supplies the result.
        if (header->code == NM_SETFOCUS) ScrollIntoView(header->hwndFrom);
        for (ListId id : kBothLists) {
            bool handled = false;
            const LRESULT r = PluginList(id).grid.HandleNotify(header, handled);
            if (handled) return r;
        }
        return Default(msg, wp, lp);
    }
    case WM_DPICHANGED: {
        // Moved to a screen of another DPI: fonts, bands, columns and every position follow.
        dpi_ = LOWORD(wp);
        ApplyDpi();
        // The suggested place, yet never larger than the screen it is on.
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
        const RECT r = FitInto(*suggested, WorkAreaNear(*suggested));
        SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // Without this, a suggested size equal to the old one would send no WM_SIZE, and the
        // DPI-dependent positions would stay stale.
        FormResize();  // also when the suggested size is the old one
        Layout();
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing with the program's
        // own id.
        if ((wp & 0xFFF0) == kRecleanCommand) {
            RecleanMenuClick();
            return 0;
        }
        switch (CleanupToolOf(wp)) {
        case CleanupTool::Preview: PreviewMenuClick(); return 0;
        case CleanupTool::Restore: RestoreMenuClick(); return 0;
        default: return Default(msg, wp, lp);
        }
    case WM_DESTROY:
        // Other forms of this class can be destroyed without ending the message loop.
        if (VantorelForm == this) PostQuitMessage(0);
        return 0;
    default: return Default(msg, wp, lp);
    }
}

// --- Profile and lists ----------------------------------------------------------------------

void TVantorelForm::BuildPluginCatalogue() { VantorelUnit.PluginCatalogue = vantorel::BuildPluginCatalogue(); }

TPluginList TVantorelForm::PluginList(ListId id)
{
    // Pairs a list id with its grid, check states and saved rows; any id other than LicList gives
    // the demo list's members.
    if (id == ListId::LicList) return {id, LicList, FCheckStatesLic, FOriginalLicData};
    return {id, DemoList, FCheckStatesDemo, FOriginalDemoData};
}

void TVantorelForm::RefreshLists()
{
    for (ListId id : kBothLists) PluginList(id).grid.Refresh();
}

void TVantorelForm::LoadSystemProfile(const std::filesystem::path& file)
{
    struct RefreshOnExit {
        TVantorelForm& f;
        ~RefreshOnExit() { f.RefreshLists(); }
    } refresh{*this};
    // Clean is enabled only when the load returns true; nothing here disables it again.
    if (vantorel::LoadSystemProfile(file, LicList.Model(), DemoList.Model(), VantorelUnit.LicensedNames,
                                    VantorelUnit.DemoNames))
        EnableWindow(CleanBtn.hwnd, TRUE);
}

void TVantorelForm::LoadProfileBtnClick()
{
    const auto chosen = CurrentPrompts().OpenFile(hwnd_, CentralDataModule->OpenDialog);
    // A cancelled dialog returns nothing and leaves the lists as they were.
    if (!chosen) return;
    LoadSystemProfile(*chosen);
    CaptureOriginalRows();
}

void TVantorelForm::CaptureOriginalRows()
{
    for (ListId id : kBothLists) {
        const TPluginList list = PluginList(id);
        // Overwrites each list's saved rows with its current grid content.
        SaveGridRows(list.grid.Model(), list.originalData);
    }
}

void TVantorelForm::ReverseList(ListId id)
{
    TStringGrid& grid = PluginList(id).grid;
    ReverseGrid(grid.Model());
    // Reversing changes only the model, so the grid is refreshed to show it.
    grid.Refresh();
}

void TVantorelForm::SelectAllLicsBtnClick() { ReverseList(ListId::LicList); }
void TVantorelForm::SelectAllDemoBtnClick() { ReverseList(ListId::DemoList); }

void TVantorelForm::ListCellClick(ListId id, int column, int row)
{
    // A negative row, such as a click on the header, is ignored.
    if (row < 0) return;
    const TPluginList list = PluginList(id);
    CellClick(list.grid.Model(), list.checkStates, column, static_cast<std::size_t>(row));
    list.grid.Refresh();
}

void TVantorelForm::LicListCellClick(int column, int row) { ListCellClick(ListId::LicList, column, row); }
void TVantorelForm::DemoListCellClick(int column, int row) { ListCellClick(ListId::DemoList, column, row); }

void TVantorelForm::ApplyListFilter(const std::string& text, TStringGrid& grid)
{
    // The list is chosen by the grid's address; any grid other than LicList counts as the demo
    // list.
    const TPluginList list = PluginList(&grid == &LicList ? ListId::LicList : ListId::DemoList);
    vantorel::ApplyListFilter(text, grid.Model(), list.checkStates, list.originalData);
    grid.Refresh();
}

void TVantorelForm::FilterBtnClick()
{
    std::string text;
    // With the button down, the entered text is applied; with it up, the empty text goes to both
    // lists.
    if (FilterBtn.IsDown())
        text = CurrentPrompts().InputBox(hwnd_, "Search Plugins", "Enter plugin name:", "");
    for (ListId id : kBothLists) ApplyListFilter(text, PluginList(id).grid);
}

void TVantorelForm::LegacyBtnClick()
{
    // Legacy affects only the licensed list.
    ApplyLegacy(LicList.Model(), LegacyBtn.IsDown());
    LicList.Refresh();
}

// Read by CleanupInputAsShown for the next clean-up or preview.
void TVantorelForm::MonoBtnClick() { VantorelUnit.KeepMono = MonoBtn.IsDown(); }

// --- Folders and clean-up -------------------------------------------------------------------

void TVantorelForm::SetPathCaption(int index)
{
    // The caption is derived from the row's folder setting.
    SetWindowTextW(PathBoxes[index], platform::Widen(FolderCaption(VantorelUnit.Folder(index))).c_str());
}

void TVantorelForm::ChooseFolder(int index)
{
    FolderSetting& setting = VantorelUnit.Folder(index);
    const auto chosen = CurrentPrompts().ChooseFolder(hwnd_, setting.chooserTitle, setting.folder);
    // A cancelled chooser leaves the setting and caption unchanged.
    if (!chosen) return;
    AcceptChosenFolder(setting, *chosen);
    SetPathCaption(index);
}

// Indexes follow kFooterRows order: VST3, VST2, AAX, AU, LUNA.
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
        // Each format is enabled by the tick of its row's check box; hidden rows were ticked at
        // creation and stay ticked.
        const bool ticked = SendMessageW(PathBoxes[IndexOf(f.format)], BM_GETCHECK, 0, 0) == BST_CHECKED;
        input.folders[f.format] = {u.Folders.Of(f.format).folder, ticked};
    }
    return input;
}

void TVantorelForm::CleanBtnClick()
{
    // Declining the question runs nothing.
    if (!CurrentPrompts().AskYesNo(hwnd_, "Do you really want to clean up UAD Plugins?")) return;
    TVantorelUnit& u = VantorelUnit;
    // The log starts empty for this run.
    u.LogList.Clear();
    const CleanupInput input = CleanupInputAsShown();
    CleanupSession session(input, platform::PathFromUtf8(u.DesktopPath), u.LogList);
    // The run's removal folder and log file are kept in the shared state.
    u.RemovalDir = session.Names().removalDir;
    u.LogFile = session.Names().logFile;
    RunReport report;
    {
        // The window answers, and Cancel is heard, between items; the dialog closes before the
        // finished box.
        auto progress = CurrentPrompts().StartProgress(hwnd_, "Cleaning up plug-ins");
        // Given the session's item count, so the dialog can show progress through the items.
        CleanupProgress observer(*progress, session.ItemCount());
        report = session.Run(&observer);
    }
    if (report.cancelled)
        CurrentPrompts().ShowWarning(hwnd_, CancelledSummary(report.Count(ItemResult::Moved), session.MoveCount(),
                                                             u.RemovalDir));
    else
        CurrentPrompts().ConfirmOk(hwnd_, "Clean up finished!");
    // Runs only after the user has dismissed the message box.
    session.Finish();
}

// --- Configuration ----------------------------------------------------------------------------

void TVantorelForm::SaveConfig(const std::filesystem::path& file)
{
    // Both SaveConfig and LoadConfig pass the demo list first, then the licensed list; the two
    // calls must keep the same order.
    vantorel::SaveConfig(DemoList.Model(), LicList.Model(), file);
}

void TVantorelForm::LoadConfig(const std::filesystem::path& file)
{
    // A load that fails part-way has still written the rows before the failure: show them.
    struct RefreshOnExit {
        TVantorelForm& f;
        ~RefreshOnExit() { f.RefreshLists(); }
    } refresh{*this};
    // A throw still passes through RefreshOnExit and reaches the caller.
    vantorel::LoadConfig(DemoList.Model(), LicList.Model(), file);
}

void TVantorelForm::SaveConfigBtnClick()
{
    const auto chosen = CurrentPrompts().SaveFile(hwnd_, CentralDataModule->ConfSaveDialog);
    if (!chosen) return;
    // The chosen name is resolved together with the Documents folder into the file that is
    // written.
    SaveConfig(ConfigTargetPath(platform::DocumentsFolder(), *chosen));
}

void TVantorelForm::LoadConfigBtnClick()
{
    const auto chosen = CurrentPrompts().OpenFile(hwnd_, CentralDataModule->ConfOpenDialog);
    if (!chosen) return;
    // Cancelling the dialog loads nothing.
    LoadConfig(*chosen);
}

// --- The small windows ------------------------------------------------------------------------

void TVantorelForm::AboutBtnClick()
{
    // The About window may be missing, in which case the click does nothing; the version is added
    // once, however often it is opened.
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
    // The main window is repainted once the download call returns.
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// --- The system menu's preview and restore ------------------------------------------------

void TVantorelForm::PreviewMenuClick()
{
    // The same engine call, on the same input, as the clean-up button's run; the removal folder
    // named now only places the destinations, which the preview shows only where two clash.
    const CleanupInput input = CleanupInputAsShown();
    // The names come from the desktop path and the log's clock; PlanRun places destinations inside
    // the named removal folder.
    const RunNames names = NameFreeRun(platform::PathFromUtf8(VantorelUnit.DesktopPath), VantorelUnit.LogList.GetClock());
    TPreviewForm preview;
    // When Clean is not enabled, the preview carries the no-profile notice; otherwise the notice
    // is empty.
    preview.ShowModal(hwnd_, PreviewRows(input, PlanRun(input, names.removalDir)),
                      CleanEnabled() ? std::string() : std::string(kNoProfileNotice));
}

void TVantorelForm::RestoreMenuClick()
{
    // The chooser starts on the desktop and confirms with a "Restore" button.
    const auto chosen = CurrentPrompts().ChooseFolder(hwnd_, "Restore removed plug-ins",
                                                      platform::PathFromUtf8(VantorelUnit.DesktopPath), "Restore");
    if (!chosen) return;
    RestoreOptions options;
    // Each format is restored to its currently set folder, whether its row is ticked or not.
    for (const FormatInfo& f : Formats) options.folders[f.format] = VantorelUnit.Folders.Of(f.format).folder;
    RestoreReport report;
    std::size_t total = 0;
    try {
        auto progress = CurrentPrompts().StartProgress(hwnd_, "Restoring removed plug-ins");
        RestoreProgress observer(*progress);
        report = Restore(*chosen, options, VantorelUnit.LogList.GetClock(), &observer);
        // The total is read from the observer, which counted the items during the restore.
        total = observer.Count();
    } catch (const RestoreRefused& e) {
        std::string why = RefusalText(e);
        // The hint is added only when the refusal names both the format and the folder it
        // recorded.
        if (e.folderToName && e.recordedFolder)
            why += " To restore there, set the " + FormatDisplayName(*e.folderToName) + " folder to " +
                   platform::PathToUtf8(*e.recordedFolder) + " first.";
        CurrentPrompts().ShowError(hwnd_, "This folder cannot be restored: " + why);
        return;
    }
    const RestoreSummaryBox box = RestoreSummary(report, total);
    // The summary decides whether the result is shown as a warning or as a plain message.
    if (box.warning)
        CurrentPrompts().ShowWarning(hwnd_, box.text);
    else
        CurrentPrompts().ShowMessage(hwnd_, box.text);
}

}  // namespace vantorel
