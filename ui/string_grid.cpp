#include "ui/string_grid.h"

#include "lists/lists.h"
#include "platform/platform.h"
#include "ui/theme.h"

namespace vantorel {
namespace {

// The column headers are drawn by us, in the bands' colours: the system's header measures
// and draws its text with slightly different widths on some systems and cuts the last letter.
// The texts stay in the header items, where assistive technology reads them.
void DrawHeaderItem(const DRAWITEMSTRUCT& item, int dpi)
{
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    FillRect(dc, &r, theme::Brush(theme::kBand));
    HPEN pen = CreatePen(PS_SOLID, 1, theme::kButtonBorder);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, r.right - 1, r.top, nullptr);
    LineTo(dc, r.right - 1, r.bottom);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.right, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(pen);

    wchar_t text[256] = {};
    HDITEMW hd{};
    hd.mask = HDI_TEXT;
    hd.pszText = text;
    hd.cchTextMax = 256;
    Header_GetItem(item.hwndItem, static_cast<int>(item.itemID), &hd);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, theme::kText);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    r.left += theme::Scaled(6, dpi);
    DrawTextW(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(dc, oldFont);
}

// The header sends its WM_DRAWITEM to its parent, the list view.
LRESULT CALLBACK ListSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR grid)
{
    if (msg == WM_DRAWITEM) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item.CtlType == ODT_HEADER) {
            DrawHeaderItem(item, reinterpret_cast<const TStringGrid*>(grid)->Dpi());
            return TRUE;
        }
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ListSubclass, 0);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

void TStringGrid::Create(HWND parent, int id, COLORREF textColour, const std::string& keepHeader, int keepWidth,
                         const std::string& nameHeader, int nameWidth)
{
    textColour_ = textColour;
    dpi_ = theme::DpiOf(parent);
    hwnd_ = CreateWindowExW(0, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA |
                                LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                            0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
    ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                                                 LVS_EX_DOUBLEBUFFER);
    // The model owns the check state: the list asks for it per item.
    ListView_SetCallbackMask(hwnd_, LVIS_STATEIMAGEMASK);
    ListView_SetBkColor(hwnd_, theme::kListBack);
    ListView_SetTextBkColor(hwnd_, theme::kListBack);
    ListView_SetTextColor(hwnd_, textColour);
    HFONT font = theme::FontAt(dpi_, theme::FontKind::Normal);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(ListView_GetHeader(hwnd_), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    const std::wstring headers[2] = {platform::Widen(keepHeader), platform::Widen(nameHeader)};
    const int widths[2] = {keepWidth, nameWidth};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
        col.fmt = LVCFMT_LEFT;
        col.cx = theme::Scaled(widths[i], dpi_);
        col.pszText = const_cast<wchar_t*>(headers[i].c_str());
        col.iSubItem = i;
        ListView_InsertColumn(hwnd_, i, &col);
    }
    HWND header = ListView_GetHeader(hwnd_);
    for (int i = 0; i < 2; ++i) {
        HDITEMW hd{};
        hd.mask = HDI_FORMAT;
        Header_GetItem(header, i, &hd);
        hd.fmt |= HDF_OWNERDRAW;
        Header_SetItem(header, i, &hd);
    }
    SetWindowSubclass(hwnd_, ListSubclass, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TStringGrid::ApplyDpi(int dpi, int keepWidth)
{
    dpi_ = dpi;
    HFONT font = theme::FontAt(dpi, theme::FontKind::Normal);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(ListView_GetHeader(hwnd_), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetColumnWidth(kKeepColumn, theme::Scaled(keepWidth, dpi));
}

void TStringGrid::Refresh()
{
    ListView_SetItemCountEx(hwnd_, static_cast<int>(model_.RowCount()), LVSICF_NOSCROLL);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int TStringGrid::ColumnWidth(int column) const { return ListView_GetColumnWidth(hwnd_, column); }

void TStringGrid::SetColumnWidth(int column, int width)
{
    ListView_SetColumnWidth(hwnd_, column, width);
    // Some list views keep the header's old text clipping until it repaints.
    InvalidateRect(ListView_GetHeader(hwnd_), nullptr, TRUE);
}

void TStringGrid::OnGetDispInfo(NMLVDISPINFOW& info)
{
    LVITEMW& item = info.item;
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= model_.RowCount()) return;
    const GridRow& row = model_.rows[static_cast<std::size_t>(item.iItem)];
    if (item.mask & LVIF_TEXT) {
        // Column 0 shows only its check box; the keep text is the check state.
        scratch_ = item.iSubItem == kNameColumn ? platform::Widen(row[kNameColumn]) : std::wstring();
        lstrcpynW(item.pszText, scratch_.c_str(), item.cchTextMax);
    }
    if (item.mask & LVIF_STATE) {
        item.state = INDEXTOSTATEIMAGEMASK(KeepTextIsTrue(row[kKeepColumn]) ? 2 : 1);
        item.stateMask = LVIS_STATEIMAGEMASK;
    }
}

LRESULT TStringGrid::OnCustomDraw(NMLVCUSTOMDRAW& draw)
{
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        draw.clrText = textColour_;
        draw.clrTextBk = theme::RowBackground(draw.nmcd, theme::kListBack);
        return CDRF_NEWFONT;
    default: return CDRF_DODEFAULT;
    }
}

bool TStringGrid::ClickAt(POINT pt)
{
    LVHITTESTINFO hit{};
    hit.pt = pt;
    if (ListView_SubItemHitTest(hwnd_, &hit) < 0 || hit.iItem < 0) return false;
    if (onCellClick_) onCellClick_(hit.iSubItem, hit.iItem);
    return true;
}

LRESULT TStringGrid::HandleNotify(NMHDR* header, bool& handled)
{
    handled = false;
    if (header->hwndFrom == ListView_GetHeader(hwnd_)) {
        // Columns can be neither resized nor moved by the user.
        if (header->code == HDN_BEGINTRACKW || header->code == HDN_BEGINTRACKA ||
            header->code == HDN_DIVIDERDBLCLICKW || header->code == HDN_DIVIDERDBLCLICKA) {
            handled = true;
            return TRUE;
        }
        return 0;
    }
    if (header->hwndFrom != hwnd_) return 0;
    handled = true;
    switch (header->code) {
    case LVN_GETDISPINFOW: OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(header)); return 0;
    case NM_CUSTOMDRAW: return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    case NM_SETFOCUS: theme::FocusFirstRowIfNone(hwnd_); return 0;
    case NM_KILLFOCUS: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case NM_CLICK:
    case NM_DBLCLK:
        // The second click of a quick pair arrives as a double click only; it is a click on
        // the cell all the same, so two quick clicks on a keep cell give back its flag.
        ClickAt(reinterpret_cast<NMITEMACTIVATE*>(header)->ptAction);
        return 0;
    case LVN_KEYDOWN: {
        // Space on the focused row acts like a click on its keep cell.
        if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_SPACE) {
            int row = ListView_GetNextItem(hwnd_, -1, LVNI_FOCUSED);
            if (row >= 0 && onCellClick_) onCellClick_(kKeepColumn, row);
        }
        return 0;
    }
    default: handled = false; return 0;
    }
}

}  // namespace vantorel
