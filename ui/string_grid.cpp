#include "ui/string_grid.h"

#include "lists/lists.h"
#include "platform/platform.h"
#include "ui/list_view.h"
#include "ui/theme.h"

namespace vantorel {

void TStringGrid::Create(HWND parent, int id, COLORREF textColour, const std::string& keepHeader, int keepWidth,
                         const std::string& nameHeader, int nameWidth)
{
    textColour_ = textColour;
    dpi_ = theme::DpiOf(parent);
    hwnd_ = list_view::Create(parent, id, LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                              LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                              textColour);
    // The model owns the check state: the list asks for it per item.
    ListView_SetCallbackMask(hwnd_, LVIS_STATEIMAGEMASK);
    list_view::SetFont(hwnd_, theme::FontAt(dpi_, theme::FontKind::Normal), false);
    const std::wstring keep = platform::Widen(keepHeader), name = platform::Widen(nameHeader);
    list_view::AddColumns(hwnd_,
                          {{keep.c_str(), theme::Scaled(keepWidth, dpi_)}, {name.c_str(), theme::Scaled(nameWidth, dpi_)}},
                          [this] { return list_view::HeaderLook{.dpi = dpi_}; });
}

void TStringGrid::ApplyDpi(int dpi, int keepWidth)
{
    dpi_ = dpi;
    list_view::SetFont(hwnd_, theme::FontAt(dpi, theme::FontKind::Normal), true);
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
    case CDDS_ITEMPREPAINT: return list_view::Colour(draw, textColour_);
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
