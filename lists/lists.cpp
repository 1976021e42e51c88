/*
 * Carries out the user's actions on a grid: reading and flipping keep texts, ticking rows by name,
 * reversing, filtering and the Legacy switch. A RowStore holds the unfiltered rows captured at the
 * first filter, and KeepFlags records flags by name. Clicks and filtering record flags, but
 * Reverse and Legacy only change the shown texts. So an empty filter text, which restores the
 * store and overlays the recorded flags, undoes them.
 */
#include "lists/lists.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "text/text.h"

namespace vantorel {

namespace {

// Overlays the recorded flag on every row whose name is in flags, so all rows sharing a name show
// the same flag; rows with unrecorded names keep their text.
void ShowRecordedFlags(Grid& grid, const KeepFlags& flags)
{
    for (auto& row : grid.rows) {
        if (const auto it = flags.find(row[kNameColumn]); it != flags.end()) {
            row[kKeepColumn] = KeepText(it->second);
        }
    }
}

}  // namespace

bool KeepTextIsTrue(std::string_view keepText)
{
    // ASCII case only, with no trimming: "TRUE" counts, while " true" and "1" do not.
    return text::EqualsIgnoringAsciiCase(keepText, "true");
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number, blanks around it allowed: true unless its value is zero.
std::optional<bool> ReadNumber(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool digits = false, nonZero = false;
    // Shared by the whole and the fractional part, so "5." and ".5" have digits while a lone "."
    // does not. Only these digits decide the result, never the exponent: "0e5" is false and
    // "-0.50e+3" is true.
    auto mantissa = [&] {
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            digits = true;
            nonZero = nonZero || s[i] != '0';
        }
    };
    mantissa();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa();
    }
    if (!digits)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        if (i == start)
            return std::nullopt;
    }
    // Anything left over, as in "12abc", makes the text not a number.
    if (i != s.size())
        return std::nullopt;
    return nonZero;
}

}  // namespace

std::optional<bool> ReadKeepCell(std::string_view text)
{
    if (text::EqualsIgnoringAsciiCase(text, "true"))
        return true;
    if (text::EqualsIgnoringAsciiCase(text, "false"))
        return false;
    return ReadNumber(text);
}

std::size_t TickRowsNamed(Grid& grid, std::string_view name, bool keep)
{
    std::size_t ticked = 0;
    for (auto& row : grid.rows) {
        if (row[kNameColumn] == name) {
            row[kKeepColumn] = KeepText(keep);
            ++ticked;
        }
    }
    return ticked;
}

void CellClick(Grid& grid, KeepFlags& flags, int column, std::size_t row)
{
    if (column != kKeepColumn || row >= grid.RowCount()) {
        return;
    }
    auto& cells = grid.rows[row];
    // Any text but a case-insensitive "True", "" or "1" included, becomes "True". The new flag
    // goes under the row's name, which every row of that name shows at the next show-all.
    cells[kKeepColumn] = KeepText(!KeepTextIsTrue(cells[kKeepColumn]));
    flags[cells[kNameColumn]] = KeepTextIsTrue(cells[kKeepColumn]);
}

void ReverseGrid(Grid& grid)
{
    for (auto& row : grid.rows) {
        row[kKeepColumn] = KeepText(!KeepTextIsTrue(row[kKeepColumn]));
    }
}

void SaveGridRows(const Grid& grid, RowStore& store)
{
    store = grid.rows;
}

void RestoreGridRows(Grid& grid, const RowStore& store)
{
    grid.rows = store;
}

void ApplyListFilter(std::string_view text, Grid& grid, KeepFlags& flags, RowStore& store)
{
    // Only the first filter after the store is emptied captures it; later filters leave it as the
    // unfiltered copy.
    if (store.empty()) {
        SaveGridRows(grid, store);
    }
    if (text.empty()) {
        // What the shown rows held but nobody recorded (a Reverse, a Legacy change, a loaded
        // configuration) gives way to the store and the recorded flags.
        RestoreGridRows(grid, store);
        ShowRecordedFlags(grid, flags);
        return;
    }

    // Record first, so that the flags the user sees now come back at the next show-all. Of
    // rows sharing a name, the last one's flag is the one kept.
    for (const auto& row : grid.rows) {
        flags[row[kNameColumn]] = KeepTextIsTrue(row[kKeepColumn]);
    }

    const std::string needle = platform::LocaleLower(text);
    std::vector<GridRow> shown;
    // Matches come from the rows the grid holds now and are moved out, since grid.rows is replaced
    // right after; both sides are lower-cased, so the search ignores case.
    for (auto& row : grid.rows) {
        if (platform::LocaleLower(row[kNameColumn]).find(needle) != std::string::npos) {
            shown.push_back(std::move(row));
        }
    }
    grid.rows = std::move(shown);
    ShowRecordedFlags(grid, flags);
}

void ApplyLegacy(Grid& licList, bool legacyDown)
{
    for (auto& row : licList.rows) {
        if (platform::LocaleLower(row[kNameColumn]).find("legacy") != std::string::npos) {
            row[kKeepColumn] = KeepText(legacyDown);
        }
    }
}

}  // namespace vantorel
