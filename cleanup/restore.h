// Putting the items of a removal folder back where they came from.
//
// With the run record (every removal folder since the record exists), each item goes back to
// its exact path and name, and an item that was in flight when the run stopped is settled
// first: a partial copy goes when the source is whole, the remnant of a deletion goes when the
// copy is whole, and a whole copy whose source is gone is brought back. Without a record (a
// folder from an earlier version, or one moved by hand) the folder's layout is the only clue:
// "<tag>\Universal Audio\<sub-path>" goes back to "<plug-in folder>\<sub-path>", which is right
// only for plug-in folders that end in "Universal Audio"; for any other, restore refuses and
// changes nothing.
//
// Nothing in a plug-in folder is ever replaced: an item whose place is taken again stays in the
// removal folder and is reported. Folders are removed only where restore emptied them, never
// inside an item that stays. Restore appends its steps to the run record, so a second restore
// carries on where the first stopped, and writes its own log into the removal folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cleanup/formats.h"
#include "cleanup/log.h"

namespace vantorel {

// Restore would have to guess, or there is nothing that can be restored: nothing was changed.
// The message suits every front end; how the user names another plug-in folder is theirs to add.
class RestoreRefused : public std::runtime_error {
public:
    explicit RestoreRefused(const std::string& why) : std::runtime_error(why), reason(why) {}
    // Refused for the folder given for format; the message then ends in "Nothing was changed."
    RestoreRefused(const std::string& why, Format format)
        : std::runtime_error(why + " Nothing was changed."), reason(why), folderToName(format)
    {
    }
    // The message without "Nothing was changed.", for a front end that says so in its own way.
    std::string reason;
    // The format whose plug-in folder must be named differently, when that is the reason.
    std::optional<Format> folderToName;
};

struct RestoreOptions {
    PerFormat<bool> enabled{{true, true, true}};  // false leaves that format's items alone
    // The plug-in folders; read only without a run record, where the layout rule needs them.
    PerFormat<std::filesystem::path> folders;
    bool planOnly = false;  // decide and report, change nothing, write no log
};

enum class RestoreResult {
    Restored,  // moved back (or, settled from a run that stopped, found back in place)
    Planned,   // planOnly: would be moved back
    Exists,    // its place in the plug-in folder is taken: it stays in the removal folder
    Failed,    // it could not be moved back; error says why, and it stays where it is
};
std::string_view RestoreResultName(RestoreResult result);  // "restored", "planned", "exists", "failed"

struct RestoredItem {
    Format format = Format::Vst3;
    std::filesystem::path inRemoval;  // where it lies in the removal folder
    std::filesystem::path home;       // where it goes back
    std::string name;                 // its place below the tag's "Universal Audio" folder
    RestoreResult result = RestoreResult::Failed;
    std::string error;
    std::string settled;  // how an item in flight was settled first, if it was
};

// Told how a restore goes, asked whether to go on.
class RestoreObserver {
public:
    virtual ~RestoreObserver() = default;
    virtual void ItemStarted(const RestoredItem& /*item*/, std::size_t /*index*/, std::size_t /*count*/) {}
    virtual void ItemFinished(const RestoredItem& /*item*/) {}
    // Asked before each item: true ends the restore there, after the item in flight.
    virtual bool StopRequested() { return false; }
};

struct RestoreReport {
    std::filesystem::path removalDir;
    bool fromRecord = false;
    std::vector<RestoredItem> items;  // by format in table order, then as recorded or listed
    std::vector<Format> formats;      // formats with items to restore, in table order
    std::vector<Format> skipped;      // formats with items, left alone by the options
    bool cancelled = false;
    std::filesystem::path logFile;    // empty for a plan, or when the log could not be saved
    std::string logError;             // why it could not

    [[nodiscard]] bool AnyItemError() const;
    [[nodiscard]] std::size_t Count(RestoreResult result) const;
};

// Throws RestoreRefused (nothing changed) when the folder does not exist, holds neither a run
// record nor a tag folder, or would need the layout rule for a folder not ending in
// "Universal Audio"; throws SystemError when the record or the folder cannot be read.
RestoreReport Restore(const std::filesystem::path& removalDir, const RestoreOptions& options,
                      const Clock& clock = &platform::Now, RestoreObserver* observer = nullptr);

}  // namespace vantorel
