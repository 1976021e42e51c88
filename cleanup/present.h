// What the front ends show about a plan and a run, in words: the formats' names, an item's
// place below its folder, why a decision went the way it did, items that would take one place
// in the removal folder, the plan's summary line, and a refused restore. The window and
// vantorel-cli lay these out in their own way; the words and the rules behind them are here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cleanup/cleanup.h"
#include "cleanup/formats.h"
#include "cleanup/restore.h"

namespace vantorel {

// The format as people call it: "VST3", "VST2", "AAX".
inline std::string FormatDisplayName(Format format)
{
    return std::string(InfoOf(format).displayName);
}

// An item's path below a folder; the whole path when it does not lie below it.
std::string SubPath(const std::filesystem::path& item, const std::filesystem::path& folder);

// "N items: M to move, K to keep."
std::string PlanSummary(std::size_t items, std::size_t moves);
std::string PlanSummary(const std::vector<PlannedItem>& plan);

// A decision's reasons as lines, in the order the decision met them: each matching row with its
// keep cell as shown, a miss and the names that missed, the mono rule.
//   licensed "UAD 4K Buss Compressor" True
//   not found in List! (licence names "A", "B")
//   mono     "(m)" in the name; the lists decide (--mono keep)
std::vector<std::string> ReasonLines(const Decision& decision);
// The same in one line, with how the decision read each row: "licensed "A" ticked; mono "(m)"".
std::string ReasonSummary(const Decision& decision);

// For every item of the plan, the other items that a clean-up would move to the very same place
// in the removal folder (names compared as the system compares them). Only the first of them
// moves; the others fail, as their place is taken, and stay where they are.
std::vector<std::vector<std::size_t>> FindClashes(const std::vector<PlannedItem>& plan);

// Why a restore was refused, as one text that ends in "Nothing was changed."
std::string RefusalText(const RestoreRefused& refused);

}  // namespace vantorel
