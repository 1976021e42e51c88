// The program's list views: report style in the lists' colours, with a column header drawn in
// the bands' colours by the program itself. The string grids and the preview are built on it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <initializer_list>

namespace vantorel::list_view {

struct Column {
    const wchar_t* text;
    int width;  // pixels
};

// How the header draws at the moment it paints.
struct HeaderLook {
    int dpi = 96;          // for the text's inset
    int sortColumn = -1;   // the column with the sort direction's triangle; -1 for none
    bool ascending = true;
    // Columns the person can resize end a text that does not fit with an ellipsis; fixed
    // columns draw their text whole.
    bool ellipsis = false;
};

// A report-style, owner-data list view child of parent, on the lists' background with text in
// textColour. style and exStyle add to WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER |
// LVS_REPORT | LVS_OWNERDATA and to the list view's extended style.
HWND Create(HWND parent, int id, DWORD style, DWORD exStyle, COLORREF textColour);

// Appends the columns, their header items drawn by the program: the system's header measures
// and draws its text with slightly different widths on some systems and cuts the last letter.
// The texts stay in the header items, where assistive technology reads them. look is asked at
// every paint of a header item. Once per list.
void AddColumns(HWND list, std::initializer_list<Column> columns, std::function<HeaderLook()> look);

// The list's and its header's font.
void SetFont(HWND list, HFONT font, bool redraw);

// A custom-drawn item or sub-item in textColour on the lists' background.
LRESULT Colour(NMLVCUSTOMDRAW& draw, COLORREF textColour);

}  // namespace vantorel::list_view
