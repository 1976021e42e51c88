// A string grid: a virtual list view (LVS_OWNERDATA) that shows a Grid model. Column 0 is the
// keep column, drawn with the list view's own check-box state images from the keep texts, so
// assistive technology reads each row's flag; column 1 the name. Clicks are reported as
// (column, row); the check box never changes by itself, only through the model.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "lists/grid.h"

namespace vantorel {

class TStringGrid {
public:
    using CellClickHandler = std::function<void(int column, int row)>;

    void Create(HWND parent, int id, COLORREF textColour, const std::string& keepHeader, int keepWidth,
                const std::string& nameHeader, int nameWidth);

    [[nodiscard]] HWND Handle() const noexcept { return hwnd_; }
    Grid& Model() noexcept { return model_; }
    [[nodiscard]] const Grid& Model() const noexcept { return model_; }

    // Shows the model as it is now; call after every change of the model.
    void Refresh();

    [[nodiscard]] int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // Fonts, the header's text inset and the keep column's width (layout units) for a DPI.
    void ApplyDpi(int dpi, int keepWidth);
    [[nodiscard]] int Dpi() const noexcept { return dpi_; }
    [[nodiscard]] COLORREF TextColour() const noexcept { return textColour_; }

    void OnCellClick(CellClickHandler handler) { onCellClick_ = std::move(handler); }

    // The parent forwards its WM_NOTIFY messages from this grid here.
    LRESULT HandleNotify(NMHDR* header, bool& handled);

    // Reports a click on a point of the list's client area as a cell click (hit-tested by column
    // and row); returns false when the point is on no cell.
    bool ClickAt(POINT clientPoint);

private:
    void OnGetDispInfo(NMLVDISPINFOW& info);
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw);

    HWND hwnd_ = nullptr;
    Grid model_;
    COLORREF textColour_ = 0;
    int dpi_ = 96;
    std::wstring scratch_;
    CellClickHandler onCellClick_;
};

}  // namespace vantorel
