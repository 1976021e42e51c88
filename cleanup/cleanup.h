// The clean-up run: walk the enabled plug-in folders, decide for every UAD plug-in file or
// bundle whether it stays, and move what goes into a dated removal folder, logging each step.
//
// No windows here. The window's click handler calls, in order: NameRun, ProcessFolders, its
// "finished" message box, FinishRun. A front end that only wants to show what would happen
// calls PlanRun, which decides by the very same rules and moves nothing.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "cleanup/log.h"
#include "lists/grid.h"

namespace vantorel {

// --- Deciding -----------------------------------------------------------------------------

struct CheckResult {
    bool keep;
    bool found;
};

// The file key's licence names against LicList: found when some row's name matches (ASCII
// letters folded, equal lengths), keep false when some matching row's keep cell does not read
// as true. A key missing from the catalogue gives {keep true, found false}.
CheckResult CheckLicensed(const PluginCatalogue& catalogue, const Grid& licList, std::string_view fileKey);
// The same against DemoList: keep true when some matching row's keep cell reads as true.
// A key missing from the catalogue gives {keep false, found false}.
CheckResult CheckDemo(const PluginCatalogue& catalogue, const Grid& demoList, std::string_view fileKey);

enum class Outcome {
    Stays,     // licensed, every matching row ticked, not mono: nothing more is logged
    Keeping,   // stays, logged "Keeping    "
    Removing,  // moved into the removal folder, logged "Removing   "
};

struct Decision {
    CheckResult demo;
    CheckResult licensed;
    bool mono;  // the key contains "(m)"
    Outcome outcome;

    // No row of either grid matches: logged " not found in List!".
    [[nodiscard]] bool NotFound() const noexcept { return !demo.found && !licensed.found; }
};

// The rules for one item whose file key begins with "UAD".
Decision Decide(const PluginCatalogue& catalogue, const Grid& licList, const Grid& demoList, bool keepMono,
                std::string_view fileKey);

// --- The folders of a run -----------------------------------------------------------------

struct FolderKind {
    std::string_view mask;    // "*.vst3": names ending in ".vst3", any letter case
    std::string_view tag;     // "VST" lists files, every other tag directories (bundles)
    std::string_view header;  // the log line before the folder's passes
};
// In the order a run processes them: VST3, VST2, AAX.
inline constexpr std::array<FolderKind, 3> FolderKinds{{
    {"*.vst3", "VST3", "Proccessing VST3s..."},
    {"*.dll", "VST", "Proccessing VST2s..."},
    {"*.aaxplugin", "AAX", "Proccessing AAXs..."},
}};
inline constexpr std::string_view SeparatorLine = "##################################################";

struct CleanupFolderInput {
    std::filesystem::path folder;
    bool enabled;  // the folder's check box
};

struct CleanupInput {
    const PluginCatalogue& catalogue;
    const Grid& licList;  // as shown: rows a filter hides are absent here too
    const Grid& demoList;
    bool keepMono;
    CleanupFolderInput vst3, vst2, aax;
};

// --- The run ------------------------------------------------------------------------------

struct RunNames {
    std::filesystem::path removalDir, logFile;
};

// The removal folder on the Desktop and the log file in it. The clock is read once for each,
// so the two stamps differ when it ticks in between. An empty desktop gives a path from the
// root of the current drive.
RunNames NameRun(const std::filesystem::path& desktop, const Clock& clock);

// One pass over one folder: lists everything first, then decides and moves item by item.
// An error with one item is logged as "Error processing <key>. <message>" and the pass goes on;
// the item stays where it was. Throws when the folder cannot be listed.
void CleanUpFolder(const CleanupInput& input, const std::filesystem::path& folder, std::string_view mask,
                   std::string_view tag, const std::filesystem::path& removalDir, CleanupLog& log);

// Every enabled folder that exists, in FolderKinds order: separator, header, separator, then
// two passes. Other folders leave no line.
void ProcessFolders(const CleanupInput& input, const std::filesystem::path& removalDir, CleanupLog& log);

// The end of a run: "Cleanup finished", the removal folder created (an existing one is fine),
// the log saved. Throws when either cannot be done.
void FinishRun(const RunNames& names, CleanupLog& log);

// --- The plan -----------------------------------------------------------------------------

struct PlannedItem {
    std::string tag;
    std::filesystem::path source;
    std::string fileKey;
    std::filesystem::path destination;  // where a removal puts it
    Decision decision;
};

// What one pass over the folder would decide, item by item, moving nothing. Items whose key
// does not begin with "UAD" are left out, as the run leaves them without a trace.
std::vector<PlannedItem> PlanFolder(const CleanupInput& input, const std::filesystem::path& folder,
                                    std::string_view mask, std::string_view tag,
                                    const std::filesystem::path& removalDir);
// PlanFolder over every folder that ProcessFolders would process, one pass each.
std::vector<PlannedItem> PlanRun(const CleanupInput& input, const std::filesystem::path& removalDir);

}  // namespace vantorel
