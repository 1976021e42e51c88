// The run record: a file in every removal folder that says, item by item, what was about to
// move, from where to where, and whether it did. The moves of a pass are written ahead together
// and reach the disk before the first of them starts; how each ended is handed to the system at
// once, and reaches the disk when the pass ends, after the moves themselves. So a run that is
// killed or loses power leaves a record of every item that may have moved. Restore reads it to
// put every item back exactly where it was, and appends its own steps to it.
//
// JSON lines, one object per line, UTF-8 (see cli/README.md):
//   {"record":"Vantorel run record","version":2,"folders":{"VST3":"<absolute>","VST":"<absolute>"}}
// The first line names the plug-in folder of each format the run walked; a record of version 1
// has no "folders". Every line is read as untrusted input: restore checks each path against them.
//   {"step":"moving","id":1,"format":"VST3","source":"<absolute>","destination":"<below the removal folder>",
//    "kind":"bundle","files":2,"folders":3,"bytes":1234}
//   {"step":"moved","id":1}   {"step":"failed","id":1,"error":"..."}
//   {"step":"restoring","id":1}   {"step":"restored","id":1}   {"step":"restore failed","id":1,"error":"..."}
//   {"step":"cancelled","format":"VST","pass":1,"before":"<absolute>"}   {"step":"finished"}
// A path whose name is no valid Unicode also carries its exact code units in hexadecimal
// ("sourceHex", "destinationHex").
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleanup/formats.h"
#include "platform/platform.h"

namespace vantorel {

inline constexpr std::string_view RunRecordName = "Vantorel_run.jsonl";

// What an item held when it was written ahead: enough to tell a whole copy from a partial one.
// The listing that finds an item measures it (platform::ListItems), restore by the same rule
// (platform::LookAndSize).
using ItemSize = platform::TreeSize;

enum class RecordedState {
    Moving,         // written ahead; the move may or may not have happened
    Moved,
    MoveFailed,     // the item stayed in the plug-in folder
    Restoring,      // a restore was moving it back
    Restored,
    RestoreFailed,  // a restore left it in the removal folder
};

struct RecordedItem {
    std::uint64_t id = 0;
    Format format = Format::Vst3;
    std::filesystem::path source;       // absolute, exactly as it was on disk
    std::filesystem::path destination;  // relative to the removal folder
    bool bundle = false;
    ItemSize size;
    RecordedState state = RecordedState::Moving;
    std::string error;
};

struct RecordContents {
    std::vector<RecordedItem> items;  // in the order written, each id once
    bool finished = false;
    bool cancelled = false;
    // The first line named the run's plug-in folders (a record of version 1 does not); a format
    // without a folder there was not walked.
    bool namesFolders = false;
    PerFormat<std::optional<std::filesystem::path>> folders;
    // Lines that cannot be read, counting from 1: a torn last line from a killed run, say, or a
    // second `moving` line for an id that differs from the first.
    std::vector<std::size_t> unreadableLines;
};

// Reads a record; lines that cannot be read are noted and passed over. A line repeated word for
// word counts once. Throws when the file cannot be read at all.
RecordContents ReadRunRecord(const std::filesystem::path& file);

class RunRecord {
public:
    // Writes one or more whole lines; throws when it cannot. The lines must survive the process
    // when the call returns, and lines written ahead of a move must be on the disk (see Write).
    using Writer = std::function<void(std::string_view line)>;

    // The record of the run whose removal folder this is. The file is made at the first line
    // written, in a folder created then if need be.
    explicit RunRecord(std::filesystem::path removalDir);
    // The same with another way to write (tests put failures in its place).
    RunRecord(std::filesystem::path removalDir, Writer writer);
    ~RunRecord();

    [[nodiscard]] const std::filesystem::path& RemovalDir() const noexcept { return removalDir_; }
    [[nodiscard]] std::filesystem::path File() const;
    // The plug-in folders of the run, for the record's first line; only before the first line is
    // written. An empty path leaves the format out.
    void PluginFolders(const PerFormat<std::filesystem::path>& folders);

    // Written ahead of a move: returns the item's id. destination is absolute and lies in the
    // removal folder.
    std::uint64_t Moving(Format format, const std::filesystem::path& source,
                         const std::filesystem::path& destination, bool bundle, const ItemSize& size);
    // The same for many moves: each is only noted, and WriteAhead writes them all in one piece and
    // waits once for the disk. When WriteAhead throws, none of them counts as written ahead.
    std::uint64_t Intend(Format format, const std::filesystem::path& source,
                         const std::filesystem::path& destination, bool bundle, const ItemSize& size);
    void WriteAhead();
    // Waits until every line written so far is on the disk (the lines of how moves ended are
    // only handed to the system). Whoever moved items makes the moves themselves durable first,
    // or a lost machine could keep a "moved" whose move it lost.
    void Sync();
    void Moved(std::uint64_t id);
    void MoveFailed(std::uint64_t id, std::string_view error);
    void Cancelled(Format format, int pass, const std::filesystem::path& before);
    void Finished();  // also closes the file; a later line opens it again
    // Restore's steps, appended to the record it read. The next id continues after `lastId`.
    // IntendRestoring notes the line for WriteAhead, as Intend does for a clean-up's moves.
    void Restoring(std::uint64_t id);
    void IntendRestoring(std::uint64_t id);
    void Restored(std::uint64_t id);
    void RestoreFailed(std::uint64_t id, std::string_view error);
    void ContinueAfter(std::uint64_t lastId) { nextId_ = lastId + 1; }

private:
    // A line that says what is about to happen is on the disk before the call returns. A line
    // that says how a move ended is only handed to the system: a lost machine may take it away,
    // which leaves that item in flight, and in-flight items are settled from the disk. The next
    // durable line takes it to the disk anyway. The first wait also takes the record's own name
    // and the removal folder's to the disk, without which the lines would be lost with them.
    void Write(const std::string& line, bool durable = true);
    std::string MovingLine(std::uint64_t id, Format format, const std::filesystem::path& source,
                           const std::filesystem::path& destination, bool bundle, const ItemSize& size) const;

    std::filesystem::path removalDir_;
    Writer writer_;
    bool started_ = false;
    bool durable_ = true;  // of the line being written, for the file's own writer
    bool namesSynced_ = false;
    std::string intended_;  // lines noted for WriteAhead
    std::uint64_t nextId_ = 1;
    PerFormat<std::filesystem::path> folders_;
    struct Open;
    std::unique_ptr<Open> open_;
};

}  // namespace vantorel
