// What the keep cells, the Reverse buttons, the filter and the Legacy button do to a grid, its
// keep-flag dictionary and its unfiltered row store. The window only calls these and redraws.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "lists/grid.h"

namespace vantorel {

// True for a keep text that reads "True" in any letter case: what a click and Reverse flip.
bool KeepTextIsTrue(std::string_view keepText);
// A keep cell as a clean-up decides by it: "True" or "False" in any letter case, or a decimal
// number (blanks around it allowed), true unless zero. Nothing for any other text, which each
// list reads with its own default.
std::optional<bool> ReadKeepCell(std::string_view keepText);

// Sets the keep text of every row named exactly name (letter case included); returns how many.
std::size_t TickRowsNamed(Grid& grid, std::string_view name, bool keep);

// A click on cell (column, row). Only the keep column reacts: the flag flips and the new flag is
// recorded under the row's name. A row past the end (a click below the last row) does nothing.
void CellClick(Grid& grid, KeepFlags& flags, int column, std::size_t row);

// Flips every row's flag on its own. Records nothing, so a later show-all undoes it.
void ReverseGrid(Grid& grid);

// The store becomes a copy of the grid's rows, and the grid a copy of the store's rows.
void SaveGridRows(const Grid& grid, RowStore& store);
void RestoreGridRows(Grid& grid, const RowStore& store);

// Rebuilds grid for a search text; the empty text shows all rows again. Flags recorded in
// flags win over the keep texts of the store and of the shown rows. An empty store is first
// filled from the grid.
void ApplyListFilter(std::string_view text, Grid& grid, KeepFlags& flags, RowStore& store);

// Sets (legacyDown) or clears the flag of every row whose name, lower-cased with the user's
// locale, contains "legacy". Meant for the licensed grid; records nothing.
void ApplyLegacy(Grid& licList, bool legacyDown);

}  // namespace vantorel
