// The data behind the two plug-in lists. A grid is rows of two text cells: column 0 the keep
// flag as "True" or "False", column 1 the plug-in name (may be empty, may repeat). The window's
// list views only show a Grid; everything that reads or writes the lists works on this model.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantorel {

inline constexpr int kKeepColumn = 0;
inline constexpr int kNameColumn = 1;
inline constexpr const char* kTrueText = "True";
inline constexpr const char* kFalseText = "False";

using GridRow = std::array<std::string, 2>;  // {keep text, name}

struct Grid {
    std::vector<GridRow> rows;

    [[nodiscard]] std::size_t RowCount() const noexcept { return rows.size(); }
    // New rows get empty cells; rows past n are dropped.
    void SetRowCount(std::size_t n) { rows.resize(n); }
    [[nodiscard]] const std::string& Cell(int column, std::size_t row) const { return rows.at(row).at(column); }
    void SetCell(int column, std::size_t row, std::string text) { rows.at(row).at(column) = std::move(text); }
};

// An unfiltered copy of a grid's rows as of its last capture.
using RowStore = std::vector<GridRow>;
// Keep flag last recorded per plug-in name; names compare exactly, case-sensitively.
using KeepFlags = std::unordered_map<std::string, bool>;

inline const char* KeepText(bool keep) { return keep ? kTrueText : kFalseText; }
// A keep cell as the configuration file saves it and the profile listing shows it: ticked only
// when it reads exactly "True".
inline bool KeepTextIsExactlyTrue(const std::string& keepText) { return keepText == kTrueText; }

}  // namespace vantorel
