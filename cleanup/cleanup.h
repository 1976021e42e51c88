// The clean-up run: walk the enabled plug-in folders, decide for every UAD plug-in file or
// bundle whether it stays, and move what goes into a dated removal folder, logging each step.
//
// No windows here. Both front ends run a clean-up through CleanupSession (cleanup/session.h),
// which makes the removal folder and calls ProcessFolders and FinishRun with a RunRecord
// (cleanup/record.h) that writes each move ahead in the removal folder. A front end that only
// wants to show what would happen calls PlanRun, which decides by the very same rules and
// moves nothing.
//
// Every item the run meets gives an ItemRecord: where it was, where it goes, why, and what
// became of it. The log is written from the same steps; front ends read the records, never the
// log's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue.h"
#include "cleanup/formats.h"
#include "cleanup/log.h"
#include "lists/grid.h"
#include "platform/platform.h"

namespace vantorel {

class RunRecord;

// --- Deciding -----------------------------------------------------------------------------

struct CheckResult {
    bool keep;
    bool found;
};

// The file key's licence names against LicList: found when some row's name matches (ASCII
// letters folded, equal lengths), keep false when some matching row's keep cell does not read
// as true. A key missing from the catalogue gives {keep true, found false}. An empty licence
// name means "no name" and matches no row, not even a row whose name is empty.
CheckResult CheckLicensed(const PluginCatalogue& catalogue, const Grid& licList, std::string_view fileKey);
// The same against DemoList: keep true when some matching row's keep cell reads as true.
// A key missing from the catalogue gives {keep false, found false}.
CheckResult CheckDemo(const PluginCatalogue& catalogue, const Grid& demoList, std::string_view fileKey);

enum class Outcome {
    Stays,     // licensed, every matching row ticked, not mono: nothing more is logged
    Keeping,   // stays, logged "Keeping    "
    Removing,  // moved into the removal folder, logged "Removing   "
};
std::string_view OutcomeName(Outcome outcome);  // "stays", "keeping", "removing"

enum class ListId { LicList, DemoList };
std::string_view ListName(ListId list);  // "LicList", "DemoList"

// One grid row that one licence name of the item matched.
struct MatchedRow {
    ListId list;
    std::size_t row;       // counted from 0, as the grid shows it
    std::string name;      // the catalogue's licence name
    std::string keepText;  // the row's keep cell as shown
    bool keep;             // how the decision read it (each grid has its own default)
};

struct Decision {
    bool inCatalogue = false;
    std::vector<std::string> licenceNames;  // the catalogue's names for the key, empty ones left out
    std::vector<MatchedRow> matches;        // per distinct name: LicList rows, then DemoList rows
    CheckResult demo{false, false};
    CheckResult licensed{true, false};
    bool mono = false;      // the key contains "(m)"
    bool keepMono = true;   // the mono option the decision was taken with
    Outcome outcome = Outcome::Keeping;

    // No row of either grid matches: logged " not found in List!".
    [[nodiscard]] bool NotFound() const noexcept { return !demo.found && !licensed.found; }
};

// The rules for one item whose file key begins with "UAD".
Decision Decide(const PluginCatalogue& catalogue, const Grid& licList, const Grid& demoList, bool keepMono,
                std::string_view fileKey);

// --- The folders of a run -----------------------------------------------------------------

inline constexpr std::string_view SeparatorLine = "##################################################";

struct CleanupFolderInput {
    std::filesystem::path folder;
    bool enabled = false;  // the folder's check box
};

struct CleanupInput {
    const PluginCatalogue& catalogue;
    const Grid& licList;  // as shown: rows a filter hides are absent here too
    const Grid& demoList;
    bool keepMono;
    PerFormat<CleanupFolderInput> folders;
};

// --- Records ------------------------------------------------------------------------------

// One item as a pass meets it: where it is, where a removal puts it, and why.
struct PlannedItem {
    Format format = Format::Vst3;
    std::string tag;                     // the format's tag
    std::filesystem::path source;        // as listed, exactly as on disk
    std::string fileKey;
    std::filesystem::path destination;   // where a removal puts it; empty when there is no safe place
    std::string destinationError;        // why there is none
    Decision decision;
};

enum class ItemResult { Kept, Moved, Failed };
std::string_view ItemResultName(ItemResult result);  // "kept", "moved", "failed"

// What became of one item in one pass.
struct ItemRecord : PlannedItem {
    int pass = 1;  // 1 or 2
    ItemResult result = ItemResult::Kept;
    std::string error;  // for Failed: the message after "Error processing <key>. "
};

// Told how a run goes, asked whether to go on. Every member has a default that does nothing.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // A pass over one folder begins; `items` is how many UAD items it listed.
    virtual void PassStarted(Format /*format*/, int /*pass*/, std::size_t /*items*/) {}
    // The pass is about to handle its item number `index` (from 0).
    virtual void ItemStarted(const PlannedItem& /*item*/, std::size_t /*index*/) {}
    // The item's move is written ahead in the run record and is about to start.
    virtual void MoveStarting(const PlannedItem& /*item*/) {}
    // The item has moved; its completion is not recorded yet.
    virtual void MoveDone(const PlannedItem& /*item*/) {}
    // The record's decision keeps its verdicts, as the report does, not their explanation.
    virtual void ItemFinished(const ItemRecord& /*record*/) {}
    // Asked before each item: true ends the run there, after the item in flight.
    virtual bool StopRequested() { return false; }
};

// What a run did, step by step. A run may meet tens of thousands of items, twice: the report
// keeps each step compactly and gives it out as an ItemRecord when asked. Decisions keep their
// verdicts but not the explanation (licenceNames and matches are empty): the plan shows why.
struct RunReport {
    bool cancelled = false;
    std::optional<Format> stoppedIn;  // where a cancelled run stopped
    int stoppedInPass = 0;
    std::filesystem::path stoppedBefore;  // the first item not handled

    void Add(const ItemRecord& step);
    // Every item of every pass, in the order handled.
    [[nodiscard]] std::size_t StepCount() const noexcept { return steps_.size(); }
    [[nodiscard]] ItemRecord Step(std::size_t index) const;
    [[nodiscard]] std::vector<ItemRecord> Steps() const;
    // One record per item, the last pass's word on it, in the order first met.
    [[nodiscard]] std::vector<ItemRecord> Items() const;
    // The same one at a time, without holding them all.
    void ForEachItem(const std::function<void(const ItemRecord&)>& visit) const;
    [[nodiscard]] std::size_t ItemCount() const noexcept { return items_.size(); }
    [[nodiscard]] std::size_t Count(ItemResult result) const;

private:
    // Where an item was and would go, kept once for all the passes that meet it.
    struct Place {
        std::filesystem::path::string_type source, destination;
        std::unique_ptr<std::string> destinationError;  // mostly none
        Format format = Format::Vst3;
        std::uint32_t item = 0;  // into items_
    };
    struct Kept {
        std::uint32_t place = 0;
        std::unique_ptr<std::string> error;  // mostly none
        std::uint8_t pass = 1;
        ItemResult result = ItemResult::Kept;
        Outcome outcome = Outcome::Keeping;
        CheckResult demo{false, false}, licensed{true, false};
        bool inCatalogue = false, mono = false, keepMono = true;
    };
    std::deque<Place> places_;  // a deque grows without copying what it holds
    std::deque<Kept> steps_;
    std::vector<std::uint32_t> items_;  // each item's latest step, in the order first met
    std::unordered_multimap<std::size_t, std::uint32_t> placeByHash_;  // of format and source: into places_
};

// --- The run ------------------------------------------------------------------------------

struct RunNames {
    std::filesystem::path removalDir, logFile;
};

// The removal folder on the Desktop and the log file in it. The clock is read once for each,
// so the two stamps differ when it ticks in between. An empty desktop gives a path from the
// root of the current drive.
RunNames NameRun(const std::filesystem::path& desktop, const Clock& clock);
// The same, but never a removal folder that exists already: then "_2", "_3" ... follow the
// folder's stamp, and the log keeps its own name.
RunNames NameFreeRun(const std::filesystem::path& desktop, const Clock& clock);

// One pass over one folder: lists everything first and decides every item, writes the moves
// ahead together, then moves item by item, and makes the moves durable at the end.
// An error with one item is logged as "Error processing <key>. <message>" and the pass goes on;
// the item stays where it was. Throws when the folder cannot be listed. When a run record is
// given, each move is written in it ahead of the move and completed after it; an item whose
// record cannot be written does not move.
void CleanUpFolder(const CleanupInput& input, const std::filesystem::path& folder, Format format,
                   const std::filesystem::path& removalDir, CleanupLog& log, RunReport* report = nullptr,
                   RunRecord* record = nullptr, RunObserver* observer = nullptr);

// The entries of the folders a run processes, listed once before anything moves. A plan is
// made from it, and a run's first pass over a folder uses it as long as nothing the run has
// moved lies in that folder. A folder that could not be listed has nothing here: the run lists
// it in its turn and meets the error there, after the folders before it, as without a listing.
struct RunListing {
    // Each item with what it held when listed: the size its move is written ahead with.
    PerFormat<std::optional<std::vector<platform::ListedItem>>> entries;
    bool complete = true;  // false when some folder the run processes could not be listed
};
RunListing ListRun(const CleanupInput& input);

// Every enabled folder that exists, in the table's order: separator, header, separator, then
// two passes. Other folders leave no line. A stop that the observer asks for is logged as
// "Cleanup cancelled" and ends the passes there.
RunReport ProcessFolders(const CleanupInput& input, const std::filesystem::path& removalDir, CleanupLog& log,
                         RunRecord* record = nullptr, RunObserver* observer = nullptr,
                         const RunListing* listing = nullptr);

// The end of a run: "Cleanup finished", the removal folder created (an existing one is fine),
// the log saved. Throws when either cannot be done; the message then names the removal folder
// and says that the run record and the moved items are there.
void FinishRun(const RunNames& names, CleanupLog& log, RunRecord* record = nullptr);

// --- The plan -----------------------------------------------------------------------------

// What one pass over the folder would decide, item by item, moving nothing. Items whose key
// does not begin with "UAD" are left out, as the run leaves them without a trace.
std::vector<PlannedItem> PlanFolder(const CleanupInput& input, const std::filesystem::path& folder, Format format,
                                    const std::filesystem::path& removalDir);
// The place of one listed item, as a pass describes it before deciding: its file key, and its
// destination below the removal folder, or an empty destination and the reason when it has no
// place inside the removal folder. Nothing when the key does not begin with "UAD". Reads nothing
// from the disk; `source` lies below `folder` as a listing of it gives it.
std::optional<PlannedItem> PlaceItem(const std::filesystem::path& folder, const std::filesystem::path& source,
                                     Format format, const std::filesystem::path& removalDir);
// PlanFolder over every folder that ProcessFolders would process, one pass each.
std::vector<PlannedItem> PlanRun(const CleanupInput& input, const std::filesystem::path& removalDir);
// The same from a listing made before (a folder the listing lacks is listed now), one item at a
// time, without holding them all; the visitor may take the item.
void ForEachPlanned(const CleanupInput& input, const RunListing& listing, const std::filesystem::path& removalDir,
                    const std::function<void(PlannedItem&)>& visit);

// Whether a run would process this folder: its box is ticked and it exists as a directory.
bool ShouldProcess(const CleanupFolderInput& folder);

}  // namespace vantorel
