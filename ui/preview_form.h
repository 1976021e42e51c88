// The preview of a clean-up: every item that "Clean up Plug-ins" would now look at, with its
// format, its place below its plug-in folder, whether it would move or stay, and why. It is
// read-only, resizable, in the look of the small windows, and closes with Esc or its button.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "cleanup/cleanup.h"
#include "cleanup/present.h"
#include "ui/base_window.h"

namespace vantorel {

struct PreviewRow {
    std::string format;   // "VST3", "VST2", "AAX"
    std::string subPath;  // the item's path below its plug-in folder
    bool move = false;
    std::string why;
    bool operator==(const PreviewRow&) const = default;
};

// One row per planned item, in the order the run meets them. Items that a clean-up would move to
// one place in the removal folder name each other in their "why".
std::vector<PreviewRow> PreviewRows(const CleanupInput& input, const std::vector<PlannedItem>& plan);
// "N items: M to move, K to keep."
std::string PreviewSummary(const std::vector<PreviewRow>& rows);

class TPreviewForm : public BaseWindow<TPreviewForm> {
public:
    enum Column : int { FormatColumn, SubPathColumn, DecisionColumn, WhyColumn, ColumnCount };

    TPreviewForm();
    // Shows the rows over owner and returns when Esc, Enter, the Close button or Alt+F4 closed
    // the window. A notice, if any, stands above the list.
    void ShowModal(HWND owner, std::vector<PreviewRow> rows, const std::string& notice = {});
    void Close() { closing_ = true; }
    [[nodiscard]] bool IsShowing() const noexcept { return showing_; }
    // The preview on screen, if any; for tests and assistive checks.
    [[nodiscard]] static TPreviewForm* Showing() noexcept;

    // Sorts by a column, as a click on its header does: ascending first, the other way round
    // on the next click on the same header. Equal cells keep the order of the run.
    void SortBy(int column);
    [[nodiscard]] int SortColumn() const noexcept { return sortColumn_; }
    [[nodiscard]] bool SortAscending() const noexcept { return ascending_; }
    [[nodiscard]] const std::vector<PreviewRow>& Rows() const noexcept { return rows_; }

    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    // The whole text of the cell under a point of the list's client area when the cell shows
    // it cut, as its tooltip does; empty otherwise.
    [[nodiscard]] std::wstring CutCellTextAt(POINT listPoint) const;

    HWND List = nullptr, Summary = nullptr, CloseBtn = nullptr, Notice = nullptr, Tip = nullptr;

private:
    void FitColumns();
    void OnListMouseMove(POINT listPoint);
    void Layout();
    void ApplyFonts();
    void CentreOn(HWND owner);
    void ShowSortMark();
    [[nodiscard]] std::wstring CellText(int row, int column) const;
    LRESULT OnNotify(NMHDR& header);
    friend LRESULT CALLBACK PreviewListSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    std::vector<PreviewRow> runOrder_;  // in the order the run meets them
    std::vector<PreviewRow> rows_;      // in the order shown
    std::wstring scratch_;
    POINT tipCell_{-1, -1};  // row, column of the cell the tooltip is for
    std::wstring tipText_;
    int whyWidth_ = 0;  // what the reasons need, up to the limit
    int sortColumn_ = -1;
    bool ascending_ = true;
    bool closing_ = false;
    bool showing_ = false;
};

}  // namespace vantorel
