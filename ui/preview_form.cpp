/*
 * Builds the clean-up preview's rows from a plan and shows them in a resizable modal window with
 * an owner-data list, a summary line and a Close button. ShowModal keeps the rows in runOrder_,
 * copies them to rows_, sizes the list and runs RunModal until closing_ turns true. Every cell the
 * list paints is read from rows_ through OnNotify, and column clicks rebuild rows_ from runOrder_
 * in sorted order. g_showing points at the form only while its loop runs.
 */
#include "ui/preview_form.h"

#include <commctrl.h>

#include <algorithm>

#include "lists/grid.h"
#include "platform/platform.h"
#include "ui/list_view.h"
#include "ui/modal.h"
#include "ui/theme.h"

namespace vantorel {

// --- Rows ---------------------------------------------------------------------------------------

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A path outside folder, where the relative path is empty or starts with "..", shows in full;
// C:\A\B\x.vst3 under C:\A shows as B\x.vst3.
std::string Below(const std::filesystem::path& item, const std::filesystem::path& folder)
{
    const std::filesystem::path r = item.lexically_relative(folder);
    return platform::PathToUtf8(r.empty() || *r.begin() == ".." ? item : r);
}

// The rows that decided, each with how the decision read its keep cell; then the two rules
// that need no row.
std::string Why(bool keepMono, const Decision& d)
{
    std::string why;
    // Joins the parts with "; ".
    auto add = [&why](const std::string& part) { why += (why.empty() ? "" : "; ") + part; };
    // A ticked licensed row named Foo on a mono item with keepMono false reads: licensed "Foo"
    // ticked; mono "(m)" and Mono released.
    for (const MatchedRow& m : d.matches)
        add(std::string(m.list == ListId::LicList ? "licensed " : "demo ") + Quoted(m.name) +
            (m.keep ? " ticked" : " unticked"));
    if (d.NotFound()) add("not found in List!");
    if (d.mono) add(keepMono ? "mono \"(m)\"" : "mono \"(m)\" and Mono released");
    return why;
}

}  // namespace

// VST2 gets its own spelling; every other format shows its tag.
std::string FormatDisplayName(Format f) { return f == Format::Vst2 ? "VST2" : std::string(InfoOf(f).tag); }

std::vector<PreviewRow> PreviewRows(const CleanupInput& input, const std::vector<PlannedItem>& plan)
{
    std::vector<PreviewRow> rows;
    rows.reserve(plan.size());
    for (const PlannedItem& item : plan)
        rows.push_back({FormatDisplayName(item.format), Below(item.source, input.folders[item.format].folder),
                        item.decision.outcome == Outcome::Removing, Why(input.keepMono, item.decision)});
    return rows;
}

std::string PreviewSummary(const std::vector<PreviewRow>& rows)
{
    const auto moves = std::count_if(rows.begin(), rows.end(), [](const PreviewRow& r) { return r.move; });
    // Five rows with two moves read "5 items: 2 to move, 3 to keep."; the cast makes the
    // subtraction signed like moves.
    return std::to_string(rows.size()) + " items: " + std::to_string(moves) + " to move, " +
           std::to_string(static_cast<long>(rows.size()) - moves) + " to keep.";
}

// --- The window ---------------------------------------------------------------------------------

namespace {

constexpr wchar_t kClass[] = L"TVantorelPreviewForm";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
// WS_EX_CONTROLPARENT lets the dialog navigation RunModal uses reach the child controls.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

// Layout units (pixels at 96 DPI).
constexpr int kClientW = 900, kClientH = 520;
constexpr int kMinClientW = 520, kMinClientH = 300;
constexpr int kMargin = 8;
constexpr int kSummaryH = 20;
constexpr int kButtonW = 161, kButtonH = 30;
// Indexed by the column constants; Layout widens the Why column beyond its entry when the list has
// room.
constexpr int kColumnWidths[TPreviewForm::ColumnCount] = {60, 320, 84, 400};
constexpr const wchar_t* kHeaders[TPreviewForm::ColumnCount] = {L"Format", L"Sub-path", L"Decision", L"Why"};

enum : int { IdList = 20, IdSummary = 21 };

// Set only while ShowModal's loop runs, so Showing returns nullptr at all other times.
TPreviewForm* g_showing = nullptr;

}  // namespace

TPreviewForm* TPreviewForm::Showing() noexcept { return g_showing; }

TPreviewForm::TPreviewForm()
{
    RegisterOnce(kClass, theme::Brush(theme::kWindow));
    // Created at 100 x 100, then resized below to the scaled client size.
    CreateOf(kClass, kExStyle, kStyle, L"Preview clean-up", 0, 0, 100, 100, nullptr);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    List = list_view::Create(hwnd_, IdList, LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                             LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP,
                             theme::kText);
    auto column = [this](int i) { return list_view::Column{kHeaders[i], theme::Scale(hwnd_, kColumnWidths[i])}; };
    list_view::AddColumns(List, {column(FormatColumn), column(SubPathColumn), column(DecisionColumn), column(WhyColumn)},
                          [this] {
                              return list_view::HeaderLook{.dpi = theme::DpiOf(List), .sortColumn = sortColumn_,
                                                           .ascending = ascending_, .ellipsis = true};
                          });

    Summary = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE,
                              0, 0, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdSummary)),
                              instance, nullptr);
    CloseBtn = CreateWindowExW(0, L"BUTTON", L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 10,
                               10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCLOSE)), instance, nullptr);
    ApplyFonts();

    RECT r{0, 0, theme::Scale(hwnd_, kClientW), theme::Scale(hwnd_, kClientH)};
    // Turns the wanted client size into the outer size for this style.
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

// Redraw is off here; callers follow with a relayout or resize that repaints.
void TPreviewForm::ApplyFonts()
{
    list_view::SetFont(List, theme::Font(hwnd_, theme::FontKind::Normal), false);
    SendMessageW(Summary, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Bold)), FALSE);
    SendMessageW(CloseBtn, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Normal)), FALSE);
}

void TPreviewForm::Layout()
{
    RECT c;
    GetClientRect(hwnd_, &c);
    const int m = theme::Scale(hwnd_, kMargin);
    const int bw = theme::Scale(hwnd_, kButtonW), bh = theme::Scale(hwnd_, kButtonH);
    const int sh = theme::Scale(hwnd_, kSummaryH);
    // Placed bottom-up: with unscaled units and a client 520 high, the button starts at 482, the
    // summary at 454 and the list is 442 high.
    const int buttonY = c.bottom - m - bh;
    const int summaryY = buttonY - m - sh;
    MoveWindow(CloseBtn, (c.right - bw) / 2, buttonY, bw, bh, TRUE);
    MoveWindow(Summary, m, summaryY, std::max(0, static_cast<int>(c.right) - 2 * m), sh, TRUE);
    MoveWindow(List, m, m, std::max(0, static_cast<int>(c.right) - 2 * m), std::max(0, summaryY - m / 2 - m), TRUE);
    // The reasons take what the other columns leave.
    RECT inner;
    GetClientRect(List, &inner);
    int others = 0;
    // Sums every column before WhyColumn, which is the last one.
    for (int i = 0; i < WhyColumn; ++i) others += ListView_GetColumnWidth(List, i);
    // The Why column never falls below its own width; if the others leave less, the list scrolls
    // sideways.
    ListView_SetColumnWidth(List, WhyColumn,
                            std::max(theme::Scale(hwnd_, kColumnWidths[WhyColumn]), static_cast<int>(inner.right) - others));
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TPreviewForm::CentreOn(HWND owner)
{
    theme::CentreOn(hwnd_, owner);
}

void TPreviewForm::ShowModal(HWND owner, std::vector<PreviewRow> rows)
{
    // A second call while the form is showing is ignored.
    if (showing_) return;
    runOrder_ = std::move(rows);
    rows_ = runOrder_;
    // Each showing starts unsorted, in the run's order.
    sortColumn_ = -1;
    ascending_ = true;
    // Owner data needs only the count; the texts come through LVN_GETDISPINFOW.
    ListView_SetItemCountEx(List, static_cast<int>(rows_.size()), 0);
    Layout();  // the list may have grown a scroll bar
    SetWindowTextW(Summary, platform::Widen(PreviewSummary(rows_)).c_str());
    ShowSortMark();

    // On a popup this sets the owner, keeping the form above the owner window.
    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    CentreOn(owner);
    closing_ = false;
    // Set before RunModal so Showing and the guard hold throughout the loop.
    showing_ = true;
    g_showing = this;
    RunModal(hwnd_, owner, closing_, [this] {
        // Marks the first row focused so arrow keys start there; returning List gives it the
        // focus.
        if (!rows_.empty()) ListView_SetItemState(List, 0, LVIS_FOCUSED, LVIS_FOCUSED);
        return List;
    });
    showing_ = false;
    g_showing = nullptr;
}

void TPreviewForm::SortBy(int column)
{
    if (column < 0 || column >= ColumnCount) return;
    // A second click on the same column flips the direction; a new column starts ascending.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    // Sorted from the run's order each time, so equal cells always stand in that order.
    std::vector<PreviewRow> sorted = runOrder_;
    auto key = [column](const PreviewRow& r) -> std::string {
        switch (column) {
        case FormatColumn: return r.format;
        case SubPathColumn: return r.subPath;
        // Ascending on the decision puts "keep" rows before "move" rows.
        case DecisionColumn: return r.move ? "move" : "keep";
        default: return r.why;
        }
    };
    const bool up = ascending_;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const PreviewRow& a, const PreviewRow& b) {
        const int c = platform::CompareIgnoreCase(key(a), key(b));
        // Descending uses c > 0 instead of swapping the arguments, so equal keys still compare
        // false both ways and keep the run's order.
        return up ? c < 0 : c > 0;
    });
    rows_ = std::move(sorted);
    ShowSortMark();
    InvalidateRect(List, nullptr, TRUE);
}

void TPreviewForm::ShowSortMark()
{
    // The header items carry the direction too, where assistive technology reads it.
    HWND header = ListView_GetHeader(List);
    // Clears both sort flags on every item, sets one on the sort column and keeps HDF_OWNERDRAW so
    // painting stays with the program's header drawing.
    for (int i = 0; i < ColumnCount; ++i) {
        HDITEMW hd{};
        hd.mask = HDI_FORMAT;
        Header_GetItem(header, i, &hd);
        hd.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == sortColumn_) hd.fmt |= ascending_ ? HDF_SORTUP : HDF_SORTDOWN;
        hd.fmt |= HDF_OWNERDRAW;
        Header_SetItem(header, i, &hd);
    }
    InvalidateRect(header, nullptr, TRUE);
}

std::wstring TPreviewForm::CellText(int row, int column) const
{
    // row must lie within rows_; OnNotify checks it before calling.
    const PreviewRow& r = rows_[static_cast<std::size_t>(row)];
    switch (column) {
    case FormatColumn: return platform::Widen(r.format);
    case SubPathColumn: return platform::Widen(r.subPath);
    case DecisionColumn: return r.move ? L"move" : L"keep";
    default: return platform::Widen(r.why);
    }
}

LRESULT TPreviewForm::OnNotify(NMHDR& header)
{
    if (header.hwndFrom == ListView_GetHeader(List)) {
        // FALSE lets a column's resize begin.
        if (header.code == HDN_BEGINTRACKW || header.code == HDN_BEGINTRACKA) return FALSE;  // columns may be resized
        return 0;
    }
    if (header.hwndFrom != List) return 0;
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
        // Requests for an item outside rows_ are left unanswered.
        if (info.item.iItem < 0 || static_cast<std::size_t>(info.item.iItem) >= rows_.size()) return 0;
        if (info.item.mask & LVIF_TEXT) {
            // scratch_ holds the text in a member; lstrcpynW cuts it to the list's buffer.
            scratch_ = CellText(info.item.iItem, info.item.iSubItem);
            lstrcpynW(info.item.pszText, scratch_.c_str(), info.item.cchTextMax);
        }
        return 0;
    }
    // iSubItem is the clicked column; SortBy ignores any index outside the columns.
    case LVN_COLUMNCLICK: SortBy(reinterpret_cast<NMLISTVIEW&>(header).iSubItem); return 0;
    case NM_CUSTOMDRAW: {
        auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
        switch (draw.nmcd.dwDrawStage) {
        // Asks for per-item and then per-sub-item notifications so each cell can get its own
        // colour.
        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
            COLORREF colour = theme::kText;
            if (draw.iSubItem == DecisionColumn && row < rows_.size())
                colour = rows_[row].move ? theme::kRed : theme::kMediumSeaGreen;
            return list_view::Colour(draw, colour);
        }
        default: return CDRF_DODEFAULT;
        }
    }
    default: return 0;
    }
}

LRESULT TPreviewForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE: Layout(); return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        // The smallest outer size comes from the scaled minimum client size.
        RECT r{0, 0, theme::Scale(hwnd_, kMinClientW), theme::Scale(hwnd_, kMinClientH)};
        AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
        info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        return 0;
    }
    case WM_COMMAND:
        // Enter arrives as IDOK and Esc as IDCANCEL through RunModal's dialog handling; IDCLOSE is
        // the button.
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDCLOSE) Close();
        return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<NMHDR*>(lp));
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item.hwndItem == CloseBtn) theme::DrawButton(item, theme::kButtonText, false);
        // TRUE is returned for any owner-drawn item, though only the Close button is painted.
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, theme::kText);
        SetBkColor(dc, theme::kWindow);
        return reinterpret_cast<LRESULT>(theme::Brush(theme::kWindow));
    }
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(theme::Brush(theme::kWindow));
    case WM_DPICHANGED: {
        const auto* r = reinterpret_cast<const RECT*>(lp);
        // Fonts first, then the suggested rectangle; a size change brings WM_SIZE and so Layout.
        ApplyFonts();
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE: Close(); return 0;  // Alt+F4 closes like the button
    default: return Default(msg, wp, lp);
    }
}

}  // namespace vantorel
