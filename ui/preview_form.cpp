#include "ui/preview_form.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "cleanup/present.h"
#include "lists/grid.h"
#include "platform/platform.h"
#include "ui/list_view.h"
#include "ui/modal.h"
#include "ui/theme.h"

namespace vantorel {

// --- Rows ---------------------------------------------------------------------------------------

std::vector<PreviewRow> PreviewRows(const CleanupInput& input, const std::vector<PlannedItem>& plan)
{
    const auto clashes = FindClashes(plan);
    std::vector<PreviewRow> rows;
    rows.reserve(plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlannedItem& item = plan[i];
        const std::filesystem::path& folder = input.folders[item.format].folder;
        std::string why = ReasonSummary(item.decision);
        for (const std::size_t other : clashes[i])
            why += "; same place in the removal folder as " + SubPath(plan[other].source, folder);
        rows.push_back({FormatDisplayName(item.format), SubPath(item.source, folder),
                        item.decision.outcome == Outcome::Removing, why});
    }
    return rows;
}

std::string PreviewSummary(const std::vector<PreviewRow>& rows)
{
    const auto moves = std::count_if(rows.begin(), rows.end(), [](const PreviewRow& r) { return r.move; });
    return PlanSummary(rows.size(), static_cast<std::size_t>(moves));
}

// --- The window ---------------------------------------------------------------------------------

namespace {

constexpr wchar_t kClass[] = L"TVantorelPreviewForm";
// Owned by the main window, so above it only; its close box and system menu let the keyboard
// move and close it as any other window.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;

// Layout units (pixels at 96 DPI).
constexpr int kClientW = 900, kClientH = 520;
constexpr int kMinClientW = 520, kMinClientH = 300;
constexpr int kMargin = 8;
constexpr int kSummaryH = 20;
constexpr int kButtonW = 161, kButtonH = 30;
constexpr int kColumnWidths[TPreviewForm::ColumnCount] = {60, 320, 84, 400};
// A column is as wide as its widest cell and its header with the sort mark, up to these.
constexpr int kColumnMaxWidths[TPreviewForm::ColumnCount] = {120, 560, 120, 900};
constexpr int kCellPadding = 14;  // the list's inset of a cell's text, both sides
constexpr int kHeaderPadding = 6;
constexpr int kSortMarkSize = 4;
constexpr int kNoticeH = 36;
constexpr const wchar_t* kHeaders[TPreviewForm::ColumnCount] = {L"Format", L"Sub-path", L"Decision", L"Why"};

enum : int { IdList = 20, IdSummary = 21, IdNotice = 22 };

TPreviewForm* g_showing = nullptr;

}  // namespace

// The list's mouse moves for the tooltip of a cut cell, and the tooltip's question for its text.
LRESULT CALLBACK PreviewListSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data)
{
    auto* form = reinterpret_cast<TPreviewForm*>(data);
    switch (msg) {
    case WM_MOUSEMOVE: form->OnListMouseMove(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        if (header->hwndFrom == form->Tip && header->code == TTN_GETDISPINFOW) {
            // An empty text shows no tip: only a cut cell has one.
            reinterpret_cast<NMTTDISPINFOW*>(lp)->lpszText = const_cast<wchar_t*>(form->tipText_.c_str());
            return 0;
        }
        break;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, PreviewListSubclass, id); break;
    default: break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

TPreviewForm* TPreviewForm::Showing() noexcept { return g_showing; }

TPreviewForm::TPreviewForm()
{
    RegisterOnce(kClass, theme::Brush(theme::kWindow));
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
    SetWindowSubclass(List, PreviewListSubclass, 1, reinterpret_cast<DWORD_PTR>(this));

    // One tool over the list whose rectangle follows the cell under the mouse.
    Tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                          0, hwnd_, nullptr, instance, nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_SUBCLASS | TTF_TRANSPARENT;
    tool.hwnd = List;
    tool.uId = 1;
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(Tip, TTM_SETMAXTIPWIDTH, 0, theme::Scale(hwnd_, 900));

    Notice = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 10, 10, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdNotice)), instance, nullptr);

    Summary = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE,
                              0, 0, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdSummary)),
                              instance, nullptr);
    CloseBtn = CreateWindowExW(0, L"BUTTON", L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 10,
                               10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCLOSE)), instance, nullptr);
    ApplyFonts();

    RECT r{0, 0, theme::Scale(hwnd_, kClientW), theme::Scale(hwnd_, kClientH)};
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

void TPreviewForm::ApplyFonts()
{
    list_view::SetFont(List, theme::Font(hwnd_, theme::FontKind::Normal), false);
    SendMessageW(Summary, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Bold)), FALSE);
    SendMessageW(Notice, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Bold)), FALSE);
    SendMessageW(Tip, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Normal)), FALSE);
    SendMessageW(CloseBtn, WM_SETFONT, reinterpret_cast<WPARAM>(theme::Font(hwnd_, theme::FontKind::Normal)), FALSE);
}

void TPreviewForm::Layout()
{
    RECT c;
    GetClientRect(hwnd_, &c);
    const int m = theme::Scale(hwnd_, kMargin);
    const int bw = theme::Scale(hwnd_, kButtonW), bh = theme::Scale(hwnd_, kButtonH);
    const int sh = theme::Scale(hwnd_, kSummaryH);
    const int buttonY = c.bottom - m - bh;
    const int summaryY = buttonY - m - sh;
    MoveWindow(CloseBtn, (c.right - bw) / 2, buttonY, bw, bh, TRUE);
    MoveWindow(Summary, m, summaryY, std::max(0, static_cast<int>(c.right) - 2 * m), sh, TRUE);
    // Its own flag: the window itself may still be hidden.
    const bool notice = (GetWindowLongW(Notice, GWL_STYLE) & WS_VISIBLE) != 0;
    const int nh = notice ? theme::Scale(hwnd_, kNoticeH) : 0;
    MoveWindow(Notice, m, m, std::max(0, static_cast<int>(c.right) - 2 * m), nh, TRUE);
    const int listY = notice ? m + nh + m / 2 : m;
    MoveWindow(List, m, listY, std::max(0, static_cast<int>(c.right) - 2 * m), std::max(0, summaryY - m / 2 - listY),
               TRUE);
    // The reasons take what the other columns leave, when their texts need no more.
    RECT inner;
    GetClientRect(List, &inner);
    int others = 0;
    for (int i = 0; i < WhyColumn; ++i) others += ListView_GetColumnWidth(List, i);
    ListView_SetColumnWidth(List, WhyColumn, std::max(whyWidth_, static_cast<int>(inner.right) - others));
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TPreviewForm::CentreOn(HWND owner)
{
    theme::CentreOn(hwnd_, owner, false);
}

void TPreviewForm::FitColumns()
{
    HWND header = ListView_GetHeader(List);
    HDC dc = GetDC(header);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
    // The header's text, its padding on both sides, and the room of the sort mark, which a
    // click on any header may bring.
    const int headerExtra =
        theme::Scale(hwnd_, kHeaderPadding) * 3 + theme::Scale(hwnd_, kSortMarkSize) * 2 + theme::Scale(hwnd_, 2);
    for (int column = 0; column < ColumnCount; ++column) {
        SIZE size{};
        GetTextExtentPoint32W(dc, kHeaders[column], lstrlenW(kHeaders[column]), &size);
        // The reasons fill the list's width in Layout; the others start from the layout's widths.
        const int least = column == WhyColumn ? 0 : theme::Scale(hwnd_, kColumnWidths[column]);
        int width = std::max(least, static_cast<int>(size.cx) + headerExtra);
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            const std::wstring text = CellText(static_cast<int>(row), column);
            width = std::max(width, ListView_GetStringWidth(List, text.c_str()) + theme::Scale(hwnd_, kCellPadding));
        }
        width = std::min(width, theme::Scale(hwnd_, kColumnMaxWidths[column]));
        if (column == WhyColumn) whyWidth_ = width;
        ListView_SetColumnWidth(List, column, width);
    }
    SelectObject(dc, old);
    ReleaseDC(header, dc);
}

std::wstring TPreviewForm::CutCellTextAt(POINT listPoint) const
{
    LVHITTESTINFO hit{};
    hit.pt = listPoint;
    if (ListView_SubItemHitTest(List, &hit) < 0 || hit.iItem < 0 ||
        static_cast<std::size_t>(hit.iItem) >= rows_.size())
        return {};
    const std::wstring text = CellText(hit.iItem, hit.iSubItem);
    const int room = ListView_GetColumnWidth(List, hit.iSubItem) - theme::Scale(hwnd_, kCellPadding);
    return ListView_GetStringWidth(List, text.c_str()) > room ? text : std::wstring();
}

void TPreviewForm::OnListMouseMove(POINT listPoint)
{
    LVHITTESTINFO hit{};
    hit.pt = listPoint;
    const bool onCell = ListView_SubItemHitTest(List, &hit) >= 0 && hit.iItem >= 0;
    const POINT cell = onCell ? POINT{hit.iItem, hit.iSubItem} : POINT{-1, -1};
    if (cell.x == tipCell_.x && cell.y == tipCell_.y) return;
    tipCell_ = cell;
    tipText_ = onCell ? CutCellTextAt(listPoint) : std::wstring();
    // The tool covers the new cell only, so the tip comes again for it after the usual pause.
    SendMessageW(Tip, TTM_POP, 0, 0);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = List;
    tool.uId = 1;
    if (onCell) ListView_GetSubItemRect(List, hit.iItem, hit.iSubItem, LVIR_LABEL, &tool.rect);
    SendMessageW(Tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TPreviewForm::ShowModal(HWND owner, std::vector<PreviewRow> rows, const std::string& notice)
{
    if (showing_) return;
    runOrder_ = std::move(rows);
    rows_ = runOrder_;
    sortColumn_ = -1;
    ascending_ = true;
    ListView_SetItemCountEx(List, static_cast<int>(rows_.size()), 0);
    SetWindowTextW(Notice, platform::Widen(notice).c_str());
    ShowWindow(Notice, notice.empty() ? SW_HIDE : SW_SHOW);
    FitColumns();
    Layout();  // the list may have grown a scroll bar
    SetWindowTextW(Summary, platform::Widen(PreviewSummary(rows_)).c_str());
    ShowSortMark();

    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    CentreOn(owner);
    closing_ = false;
    showing_ = true;
    g_showing = this;
    RunModal(hwnd_, owner, closing_, [this] {
        if (!rows_.empty()) ListView_SetItemState(List, 0, LVIS_FOCUSED, LVIS_FOCUSED);
        return List;
    });
    showing_ = false;
    g_showing = nullptr;
}

void TPreviewForm::SortBy(int column)
{
    if (column < 0 || column >= ColumnCount) return;
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    // Sorted from the run's order each time, so equal cells always stand in that order.
    std::vector<PreviewRow> sorted = runOrder_;
    auto key = [column](const PreviewRow& r) -> std::string {
        switch (column) {
        case FormatColumn: return r.format;
        case SubPathColumn: return r.subPath;
        case DecisionColumn: return r.move ? "move" : "keep";
        default: return r.why;
        }
    };
    const bool up = ascending_;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const PreviewRow& a, const PreviewRow& b) {
        const int c = platform::CompareIgnoreCase(key(a), key(b));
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
        if (header.code == HDN_BEGINTRACKW || header.code == HDN_BEGINTRACKA) return FALSE;  // columns may be resized
        return 0;
    }
    if (header.hwndFrom != List) return 0;
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
        if (info.item.iItem < 0 || static_cast<std::size_t>(info.item.iItem) >= rows_.size()) return 0;
        if (info.item.mask & LVIF_TEXT) {
            scratch_ = CellText(info.item.iItem, info.item.iSubItem);
            lstrcpynW(info.item.pszText, scratch_.c_str(), info.item.cchTextMax);
        }
        return 0;
    }
    case LVN_COLUMNCLICK: SortBy(reinterpret_cast<NMLISTVIEW&>(header).iSubItem); return 0;
    case NM_SETFOCUS:
    case NM_KILLFOCUS: list_view::FocusChanged(List); return 0;
    case NM_CUSTOMDRAW: {
        auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
        switch (draw.nmcd.dwDrawStage) {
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
        RECT r{0, 0, theme::Scale(hwnd_, kMinClientW), theme::Scale(hwnd_, kMinClientH)};
        AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
        info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDCLOSE) Close();
        return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<NMHDR*>(lp));
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item.hwndItem == CloseBtn) theme::DrawButton(item, theme::kButtonText, false);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, reinterpret_cast<HWND>(lp) == Notice ? theme::kAntiqueWhite : theme::kText);
        SetBkColor(dc, theme::kWindow);
        return reinterpret_cast<LRESULT>(theme::Brush(theme::kWindow));
    }
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(theme::Brush(theme::kWindow));
    case WM_DPICHANGED: {
        const auto* r = reinterpret_cast<const RECT*>(lp);
        ApplyFonts();
        FitColumns();
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE: Close(); return 0;  // Alt+F4 closes like the button
    default: return Default(msg, wp, lp);
    }
}

}  // namespace vantorel
