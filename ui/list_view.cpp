/*
 * Creates the program's report-style, owner-data list views and paints their column headers
 * itself. AddColumns inserts the columns, marks every header item owner-drawn and subclasses the
 * list, giving the subclass a heap-held LookSource. The header sends WM_DRAWITEM to the list,
 * where ListSubclass asks that source for the current HeaderLook and calls DrawHeaderItem. The
 * source lives until the list's WM_NCDESTROY, when the subclass removes itself and deletes it.
 */
#include "ui/list_view.h"

#include <memory>

#include "ui/gdi.h"
#include "ui/theme.h"

namespace vantorel::list_view {
namespace {

using LookSource = std::function<HeaderLook()>;

// Paints one header item: band fill, a border on its right and bottom edges, then the text read
// back from the header item, with a sort triangle at the right when this item is the sort column.
void DrawHeaderItem(const DRAWITEMSTRUCT& item, const HeaderLook& look)
{
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    FillRect(dc, &r, theme::Brush(theme::kBand));
    {
        // The selection is declared after the pen, so it is destroyed first, at the block's end,
        // before the pen goes and before any text is drawn.
        const gdi::Pen pen = gdi::SolidPen(theme::kButtonBorder);
        const gdi::Selection selected(dc, pen.Get());
        MoveToEx(dc, r.right - 1, r.top, nullptr);
        LineTo(dc, r.right - 1, r.bottom);
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.right, r.bottom - 1);
    }

    // The header hands back at most 255 characters plus the terminator, so a longer item text
    // arrives cut.
    wchar_t text[256] = {};
    HDITEMW hd{};
    hd.mask = HDI_TEXT;
    hd.pszText = text;
    hd.cchTextMax = 256;
    Header_GetItem(item.hwndItem, static_cast<int>(item.itemID), &hd);
    const int pad = theme::Scaled(6, look.dpi);
    RECT t = r;
    t.left += pad;
    // If Scaled gives pad 6 and s 4, an item spanning 0..100 gets cx 90, a triangle from x 86 to
    // 94, and text ending at 90 - 4 - 3 = 83 so it never runs under the mark.
    if (static_cast<int>(item.itemID) == look.sortColumn) {
        const int s = theme::Scaled(4, look.dpi);
        const int cx = r.right - pad - s, cy = (r.top + r.bottom) / 2;
        // up has its base at cy + s/2 and apex at cy - s/2, so it points up; down mirrors it.
        POINT up[3] = {{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2}};
        POINT down[3] = {{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2}};
        const gdi::Selection brush(dc, theme::Brush(theme::kText));
        // The null pen leaves the triangle without an outline, filled only in the text's brush.
        const gdi::Selection noPen(dc, GetStockObject(NULL_PEN));
        Polygon(dc, look.ascending ? up : down, 3);
        t.right = cx - s - pad / 2;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, theme::kText);
    const gdi::ControlFont font(dc, item.hwndItem);
    // Resizable columns cut long text with an ellipsis; fixed ones draw unclipped past the
    // rectangle.
    DrawTextW(dc, text, -1, &t,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (look.ellipsis ? DT_END_ELLIPSIS : DT_NOCLIP));
}

// The header sends its WM_DRAWITEM to its parent, the list view.
LRESULT CALLBACK ListSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
{
    // data is the LookSource that AddColumns allocated and handed over.
    auto* look = reinterpret_cast<LookSource*>(data);
    if (msg == WM_DRAWITEM) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        // Only header items are drawn here; any other WM_DRAWITEM goes on to the default handling.
        if (item.CtlType == ODT_HEADER) {
            DrawHeaderItem(item, (*look)());
            return TRUE;
        }
    }
    // WM_NCDESTROY is the window's last message, so the subclass and its LookSource are dropped
    // here, and the message still passes on below.
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, ListSubclass, 0);
        delete look;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

HWND Create(HWND parent, int id, DWORD style, DWORD exStyle, COLORREF textColour)
{
    // Starts at 10 x 10; the owner moves it into place. LVS_OWNERDATA makes the list ask its owner
    // for each cell's text.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | style,
                                0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
    // exStyle replaces the list's extended style rather than adding to it.
    ListView_SetExtendedListViewStyle(list, exStyle);
    ListView_SetBkColor(list, theme::kListBack);
    ListView_SetTextBkColor(list, theme::kListBack);
    ListView_SetTextColor(list, textColour);
    return list;
}

void AddColumns(HWND list, std::initializer_list<Column> columns, std::function<HeaderLook()> look)
{
    int i = 0;
    for (const Column& c : columns) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
        col.fmt = LVCFMT_LEFT;
        col.cx = c.width;
        col.pszText = const_cast<wchar_t*>(c.text);
        col.iSubItem = i;
        ListView_InsertColumn(list, i, &col);
        ++i;
    }
    HWND header = ListView_GetHeader(list);
    // Each item's format is read back first so only HDF_OWNERDRAW is added and the alignment
    // stays.
    for (int j = 0; j < i; ++j) {
        HDITEMW hd{};
        hd.mask = HDI_FORMAT;
        Header_GetItem(header, j, &hd);
        hd.fmt |= HDF_OWNERDRAW;
        Header_SetItem(header, j, &hd);
    }
    auto owned = std::make_unique<LookSource>(std::move(look));
    // Ownership passes to the subclass only when SetWindowSubclass succeeds; otherwise the
    // unique_ptr frees the source at return.
    if (SetWindowSubclass(list, ListSubclass, 0, reinterpret_cast<DWORD_PTR>(owned.get()))) (void)owned.release();
}

void SetFont(HWND list, HFONT font, bool redraw)
{
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    SendMessageW(ListView_GetHeader(list), WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

LRESULT Colour(NMLVCUSTOMDRAW& draw, COLORREF textColour)
{
    draw.clrText = textColour;
    draw.clrTextBk = theme::kListBack;
    // CDRF_NEWFONT makes the list use the colours just set for this item or sub-item.
    return CDRF_NEWFONT;
}

}  // namespace vantorel::list_view
