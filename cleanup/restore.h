// Putting the items of a removal folder back where they came from.
//
// With the run record (every removal folder since the record exists), each item goes back to
// its exact path and name. The record is read as untrusted input: an item comes only out of the
// removal folder, through real folders (no link), and goes back only below its format's plug-in
// folder under its format's extension; the plug-in folders the record's first line names must be
// the ones the user has now. Every item is held against the files, folders and bytes recorded
// for it before it moves; one that differs stays. What a run or a restore left of a move that
// stopped is settled first: a partial copy goes when the item is whole in its other place, the
// remnant of a deletion goes when the copy is whole, an item set aside whose copy is gone is
// renamed back. Without a record (a folder from an earlier version, or one moved by hand) the
// folder's layout is the only clue: "<tag>\Universal Audio\<sub-path>" goes back to
// "<plug-in folder>\<sub-path>", which is right only for plug-in folders that end in
// "Universal Audio"; for any other, restore refuses and changes nothing.
//
// Restore removes only the names a move gives its temporary entries, never anything under a real
// name in either place (but a finished copy that is byte for byte the item still in its place,
// as a move leaves it between its copy and its source's deletion): when two items meet, both
// stay and the report says where each is. Folders are removed only where restore emptied them,
// never inside an item that stays. Whatever in the removal folder the record does not account
// for is reported by name. Restore appends its steps to the run record, so a second restore
// carries on where the first stopped and tidies what it left, and writes its own log into the
// removal folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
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
    RestoreRefused(const std::string& why, Format format, std::optional<std::filesystem::path> recorded = {})
        : std::runtime_error(why + " Nothing was changed."), reason(why), folderToName(format),
          recordedFolder(std::move(recorded))
    {
    }
    // The message without "Nothing was changed.", for a front end that says so in its own way.
    std::string reason;
    // The format whose plug-in folder must be named differently, when that is the reason.
    std::optional<Format> folderToName;
    // The folder the run record names for it, when the reason is that it differs from the one given.
    std::optional<std::filesystem::path> recordedFolder;
};

struct RestoreOptions {
    PerFormat<bool> enabled{{true, true, true}};  // false leaves that format's items alone
    // The plug-in folders the user has now: every item goes back below its format's folder.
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
    // Entries of the removal folder that no item of the record accounts for, relative to it; they
    // stay where they are.
    std::vector<std::filesystem::path> unaccounted;
    std::vector<std::size_t> unreadableLines;  // of the run record, counting from 1
    std::filesystem::path logFile;    // empty for a plan, or when the log could not be saved
    std::string logError;             // why it could not

    // An item that stays, or anything the record does not account for.
    [[nodiscard]] bool AnyItemError() const;
    // The items, and the entries the record does not account for: what "N of M" counts.
    [[nodiscard]] std::size_t Total() const { return items.size() + unaccounted.size(); }
    [[nodiscard]] std::size_t Count(RestoreResult result) const;
};

// Throws RestoreRefused (nothing changed) when the folder does not exist, holds neither a run
// record nor a tag folder, when its record names another plug-in folder for a format that is to
// be restored than the one in the options (folderToName says which), or when it would need the
// layout rule for a folder not ending in "Universal Audio"; throws SystemError when the record
// or the folder cannot be read.
RestoreReport Restore(const std::filesystem::path& removalDir, const RestoreOptions& options,
                      const Clock& clock = &platform::Now, RestoreObserver* observer = nullptr);

}  // namespace vantorel
