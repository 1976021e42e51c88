#include "cleanup/restore.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "cleanup/cleanup.h"
#include "cleanup/folders.h"
#include "cleanup/record.h"
#include "platform/platform.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string U8(const fs::path& p)
{
    return platform::PathToUtf8(p);
}

std::string Quoted(const fs::path& p)
{
    return "\"" + U8(p) + "\"";
}

bool Exists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool IsFolder(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool WholeAt(const fs::path& p, const ItemSize& size)
{
    const auto found = TryMeasure(p);
    return found && *found == size;
}

// Read-only entries too: a copy or a remnant keeps the attributes of the item.
void RemoveTree(const fs::path& p)
{
    platform::RemoveTree(p);
}

bool SameBytes(const fs::path& a, const fs::path& b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb)
        return false;
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Two trees with the same names and the same bytes: one is a finished copy of the other.
bool SameTree(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(a, ec)))
        return fs::is_regular_file(fs::symlink_status(b, ec)) && SameBytes(a, b);
    std::set<fs::path> names;
    for (auto it = fs::recursive_directory_iterator(a, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path rel = it->path().lexically_relative(a);
        names.insert(rel);
        const auto sa = it->symlink_status(ec);
        const auto sb = fs::symlink_status(b / rel, ec);
        if (ec || sa.type() != sb.type())
            return false;
        if (fs::is_regular_file(sa) && !SameBytes(it->path(), b / rel))
            return false;
    }
    if (ec)
        return false;
    std::size_t inB = 0;
    for (auto it = fs::recursive_directory_iterator(b, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        ++inB;
    return !ec && inB == names.size();
}

// One item to bring back, with what the record knows of it.
struct Candidate {
    RestoredItem item;
    std::optional<RecordedItem> recorded;
    bool awayClaimed = false;  // another recorded item lies at the same place in the removal folder
};

// No more than the item held: a copy cut short, never something bigger that happens to be there.
bool AtMost(const std::optional<ItemSize>& found, const ItemSize& size)
{
    return found && found->files <= size.files && found->folders <= size.folders && found->bytes <= size.bytes;
}

// The place below removalDir/<tag>/Universal Audio, for messages and the log.
std::string NameBelowTag(const fs::path& removalDir, Format format, const fs::path& inRemoval)
{
    const fs::path base = removalDir / platform::PathFromUtf8(InfoOf(format).tag) / platform::PathFromUtf8(VendorFolder);
    const fs::path rel = inRemoval.lexically_relative(base);
    return U8(rel.empty() || *rel.begin() == ".." ? inRemoval.lexically_relative(removalDir) : rel);
}

// Settles an item that a run (or a restore) was moving when it stopped, from what lies on the
// disk and the sizes the record wrote ahead. Afterwards the item is whole in at most one of its
// two places and no remnant of its move is left, or the reason why not is in `error`.
void Settle(RestoredItem& item, const RecordedItem& rec, bool awayClaimed, bool planOnly)
{
    const fs::path& home = item.home;
    const fs::path& away = item.inRemoval;
    const fs::path partialHome = platform::PartialCopyPath(home), partialAway = platform::PartialCopyPath(away);
    const fs::path deletingHome = platform::DeletingPath(home), deletingAway = platform::DeletingPath(away);
    std::vector<std::string> done;
    auto act = [&](const std::string& what, auto&& action) {
        if (!planOnly)
            action();
        done.push_back(what);
    };
    // The remnant of a source whose deletion was cut short, beside a whole copy: finish it.
    if (Exists(deletingHome) && WholeAt(away, rec.size))
        act("removed the remnant " + Quoted(deletingHome), [&] { RemoveTree(deletingHome); });
    if (Exists(deletingAway) && WholeAt(home, rec.size))
        act("removed the remnant " + Quoted(deletingAway), [&] { RemoveTree(deletingAway); });
    // A partial copy beside a whole source: undo the copy.
    if (Exists(partialAway) && (WholeAt(home, rec.size) || WholeAt(deletingHome, rec.size)))
        act("removed the partial copy " + Quoted(partialAway), [&] { RemoveTree(partialAway); });
    if (Exists(partialHome) && (WholeAt(away, rec.size) || WholeAt(deletingAway, rec.size)))
        act("removed the partial copy " + Quoted(partialHome), [&] { RemoveTree(partialHome); });
    // A copy cut short under the item's own name beside the whole item: undo the copy. It is
    // this move's own, since the move never replaces and nothing else was recorded there.
    if ((rec.state == RecordedState::Moving || rec.state == RecordedState::MoveFailed) && !awayClaimed && Exists(away) && !WholeAt(away, rec.size) &&
        AtMost(TryMeasure(away), rec.size) && WholeAt(home, rec.size))
        act("removed the partial copy " + Quoted(away), [&] { RemoveTree(away); });
    if (rec.state == RecordedState::Restoring && Exists(home) && !WholeAt(home, rec.size) &&
        AtMost(TryMeasure(home), rec.size) && WholeAt(away, rec.size))
        act("removed the partial copy " + Quoted(home), [&] { RemoveTree(home); });
    // A source renamed for deletion with no whole copy anywhere is still whole: it goes back.
    if (!Exists(home) && !Exists(away) && WholeAt(deletingHome, rec.size))
        act("renamed " + Quoted(deletingHome) + " back", [&] { fs::rename(deletingHome, home); });
    if (!Exists(home) && !Exists(away) && WholeAt(deletingAway, rec.size))
        act("renamed " + Quoted(deletingAway) + " back", [&] { fs::rename(deletingAway, away); });
    // A copy finished while its source was not deleted yet: the same item twice.
    if (Exists(home) && Exists(away) && WholeAt(home, rec.size) && SameTree(home, away))
        act("removed the finished copy " + Quoted(away) + " of the item still in place", [&] { RemoveTree(away); });
    for (const auto& d : done)
        item.settled += (item.settled.empty() ? "" : "; ") + d;
}

// A move that failed may still have left the item in both places, its copy with the source's
// deletion cut short, or a partial copy it could not remove; such an item is settled like one
// in flight. Not when a later move went to the same place: what lies there is that one's.
bool LeftSomething(const RecordedItem& rec, const fs::path& removalDir, const RecordContents& contents)
{
    const fs::path destination = rec.destination.lexically_normal();
    for (const RecordedItem& other : contents.items)
        if (other.id > rec.id && other.destination.lexically_normal() == destination)
            return false;
    const fs::path away = removalDir / rec.destination;
    return Exists(away) || Exists(platform::PartialCopyPath(away)) || Exists(platform::DeletingPath(rec.source));
}

// Items of the run record that are not back yet, in table order.
std::vector<Candidate> FromRecord(const fs::path& removalDir, const RecordContents& contents)
{
    std::vector<Candidate> out;
    std::map<fs::path, int> claims;
    for (const RecordedItem& rec : contents.items)
        if (rec.state != RecordedState::MoveFailed) ++claims[rec.destination.lexically_normal()];
    for (const FormatInfo& info : Formats) {
        for (const RecordedItem& rec : contents.items) {
            if (rec.format != info.format)
                continue;
            if (rec.state == RecordedState::Restored)
                continue;
            if (rec.state == RecordedState::MoveFailed && !LeftSomething(rec, removalDir, contents))
                continue;
            Candidate c;
            c.item.format = rec.format;
            c.item.home = rec.source;
            c.item.inRemoval = removalDir / rec.destination;
            c.item.name = NameBelowTag(removalDir, rec.format, c.item.inRemoval);
            c.recorded = rec;
            c.awayClaimed = claims[rec.destination.lexically_normal()] > 1;
            out.push_back(std::move(c));
        }
    }
    return out;
}

bool IsInside(const fs::path& p, const fs::path& dir)
{
    auto [d, q] = std::mismatch(dir.begin(), dir.end(), p.begin(), p.end());
    return d == dir.end() && q != p.end();
}

bool EndsInVendorFolder(const fs::path& folder)
{
    fs::path p = folder.lexically_normal();
    if (!p.has_filename() && p.has_relative_path())
        p = p.parent_path();
    return p.filename().native() == platform::PathFromUtf8(VendorFolder).native();
}

// Without a record: the items below each tag's "Universal Audio" folder, a bundle as one item.
std::vector<Candidate> FromLayout(const fs::path& removalDir, const RestoreOptions& options)
{
    std::vector<Candidate> out;
    for (const FormatInfo& info : Formats) {
        const fs::path root = removalDir / platform::PathFromUtf8(info.tag) / platform::PathFromUtf8(VendorFolder);
        if (!IsFolder(root))
            continue;
        fs::path lastItem;
        for (const auto& source : platform::ListRecursive(root, info.extension, info.kind)) {
            if (!lastItem.empty() && IsInside(source, lastItem))
                continue;
            lastItem = source;
            Candidate c;
            c.item.format = info.format;
            c.item.inRemoval = source;
            c.item.home = options.folders[info.format] / source.lexically_relative(root);
            c.item.name = U8(source.lexically_relative(root));
            out.push_back(std::move(c));
        }
    }
    return out;
}

void MoveBack(const RestoredItem& item)
{
    platform::CreateDirectories(item.home.parent_path());
    if (ListsFiles(item.format))
        platform::MoveFileNoReplace(item.inRemoval, item.home);
    else
        platform::MoveDirectoryNoReplace(item.inRemoval, item.home);
}

// The folders a restore's moves change, made durable when the moves of a format are done.
struct Touched {
    std::set<fs::path> into, outOf;

    void Note(const RestoredItem& item)
    {
        // The folders about to be made, and the one that gets the first of them.
        fs::path p = item.home.parent_path();
        while (!Exists(p) && p.has_relative_path() && p != p.parent_path()) {
            into.insert(p);
            p = p.parent_path();
        }
        into.insert(p);
        outOf.insert(item.inRemoval.parent_path());
    }
};

// The moves reach the disk, and only then the lines that say how they ended.
void MakeDurable(Touched& touched, RunRecord& record)
{
    std::vector<fs::path> folders(touched.into.begin(), touched.into.end());
    folders.insert(folders.end(), touched.outOf.begin(), touched.outOf.end());
    platform::SyncFolders(folders);
    touched = {};
    record.Sync();
}

// Moves one item back, or says why not; records when it is back.
void MoveOneBack(Candidate& c, const RestoreOptions& options, RunRecord* record, bool fromRecord,
                 const std::string& aheadError, Touched& touched)
{
    RestoredItem& item = c.item;
    item.result = RestoreResult::Failed;
    try {
        if (record && !aheadError.empty())
            throw std::runtime_error(aheadError);
        touched.Note(item);
        if (fromRecord) {
            const RecordedItem& rec = *c.recorded;
            const bool inFlight = rec.state == RecordedState::Moving || rec.state == RecordedState::Restoring ||
                                  rec.state == RecordedState::MoveFailed;
            if (inFlight)
                Settle(item, rec, c.awayClaimed, options.planOnly);
            if (!Exists(item.inRemoval)) {
                if (Exists(item.home) && (inFlight || !item.settled.empty())) {
                    item.result = RestoreResult::Restored;  // it never left, or it was back already
                    if (record && !options.planOnly)
                        record->Restored(rec.id);
                    return;
                }
                item.error = Quoted(item.inRemoval) + " is not in the removal folder";
                return;
            }
            if (inFlight && !WholeAt(item.inRemoval, rec.size)) {
                item.error = Quoted(item.inRemoval) + " is not the whole item that was moved; it is left as it is";
                return;
            }
        } else if (!IsFolder(options.folders[item.format])) {
            item.error = "the plug-in folder " + Quoted(options.folders[item.format]) + " does not exist";
            return;
        }
        if (Exists(item.home)) {
            item.result = RestoreResult::Exists;
            item.error = Quoted(item.home) + " exists again; the item stays in the removal folder";
            return;
        }
        if (options.planOnly) {
            item.result = RestoreResult::Planned;
            return;
        }
        MoveBack(item);
        item.result = RestoreResult::Restored;
        if (record) {
            try {
                record->Restored(c.recorded->id);
            } catch (const std::exception&) {
                // The item is back; a later restore finds it in place.
            }
        }
    } catch (const std::exception& e) {
        item.result = RestoreResult::Failed;
        item.error = e.what();
    }
}

// Restores one item; its move is written ahead (aheadError: why that failed), and every item
// written ahead gets a line that says how it ended, so that it is not taken for one in flight.
void RestoreOne(Candidate& c, const RestoreOptions& options, RunRecord* record, bool fromRecord,
                const std::string& aheadError, Touched& touched)
{
    MoveOneBack(c, options, record, fromRecord, aheadError, touched);
    const RestoredItem& item = c.item;
    if (record && !options.planOnly && item.result != RestoreResult::Restored && c.recorded) {
        try {
            record->RestoreFailed(c.recorded->id, item.error);
        } catch (const std::exception&) {
        }
    }
}

// Folders that restore emptied: from each restored item's old place upwards, up to the removal
// folder, each while it is empty, and never a folder of an item that stays or one inside it.
void RemoveEmptiedFolders(const fs::path& removalDir, const std::vector<RestoredItem>& items)
{
    std::set<fs::path> staying;
    for (const auto& item : items) {
        if (item.result != RestoreResult::Restored)
            staying.insert(item.inRemoval.lexically_normal());
    }
    auto insideStaying = [&](const fs::path& folder) {
        for (fs::path p = folder; p.has_relative_path() && p != p.parent_path(); p = p.parent_path()) {
            if (staying.count(p) != 0)
                return true;
            if (p == removalDir)
                break;
        }
        return false;
    };
    const fs::path top = removalDir.lexically_normal();
    for (const auto& item : items) {
        if (item.result != RestoreResult::Restored)
            continue;
        for (fs::path folder = item.inRemoval.lexically_normal().parent_path();
             IsInside(folder, top) && !insideStaying(folder); folder = folder.parent_path()) {
            std::error_code ec;
            if (!fs::is_empty(folder, ec) || ec || !fs::remove(folder, ec))
                break;
        }
    }
}

}  // namespace

std::string_view RestoreResultName(RestoreResult result)
{
    switch (result) {
    case RestoreResult::Restored: return "restored";
    case RestoreResult::Planned: return "planned";
    case RestoreResult::Exists: return "exists";
    case RestoreResult::Failed: return "failed";
    }
    return "";
}

bool RestoreReport::AnyItemError() const
{
    return std::any_of(items.begin(), items.end(), [](const RestoredItem& i) {
        return i.result == RestoreResult::Exists || i.result == RestoreResult::Failed;
    });
}

std::size_t RestoreReport::Count(RestoreResult result) const
{
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [&](const RestoredItem& i) { return i.result == result; }));
}

RestoreReport Restore(const fs::path& removalDir, const RestoreOptions& options, const Clock& clock,
                      RestoreObserver* observer)
{
    if (!IsFolder(removalDir))
        throw RestoreRefused("the removal folder " + Quoted(removalDir) + " does not exist");
    RestoreReport report;
    report.removalDir = removalDir;
    const fs::path recordFile = AppendName(removalDir, RunRecordName);
    std::vector<Candidate> candidates;
    std::optional<RunRecord> record;
    bool anyTagFolder = false;
    for (const FormatInfo& info : Formats)
        anyTagFolder = anyTagFolder || IsFolder(removalDir / platform::PathFromUtf8(info.tag));
    if (Exists(recordFile)) {
        report.fromRecord = true;
        const RecordContents contents = ReadRunRecord(recordFile);
        candidates = FromRecord(removalDir, contents);
        std::uint64_t lastId = 0;
        for (const auto& item : contents.items)
            lastId = std::max(lastId, item.id);
        record.emplace(removalDir);
        record->ContinueAfter(lastId);
    } else {
        if (!anyTagFolder)
            throw RestoreRefused(Quoted(removalDir) + " holds no VST3, VST or AAX folder of removed plug-ins");
        try {
            candidates = FromLayout(removalDir, options);
        } catch (const std::exception& e) {
            throw RestoreRefused(std::string("cannot read the removal folder: ") + e.what());
        }
    }

    // Which formats take part; without a record, only folders that the layout fits.
    for (const FormatInfo& info : Formats) {
        const bool has = std::any_of(candidates.begin(), candidates.end(),
                                     [&](const Candidate& c) { return c.item.format == info.format; });
        const bool hasFolder = IsFolder(removalDir / platform::PathFromUtf8(info.tag));
        if (!has && !(hasFolder && !report.fromRecord))
            continue;
        if (!options.enabled[info.format]) {
            report.skipped.push_back(info.format);
            continue;
        }
        if (!report.fromRecord && has && !EndsInVendorFolder(options.folders[info.format]))
            throw RestoreRefused(Quoted(removalDir) + " holds no run record, so where its " + std::string(info.tag) +
                                 " items came from can only be read from its layout, which fits only a plug-in folder "
                                 "that ends in \"" + std::string(VendorFolder) + "\"; " +
                                 Quoted(options.folders[info.format]) + " does not. Nothing was changed.",
                                 info.format);
        report.formats.push_back(info.format);
    }

    CleanupLog log(clock);
    std::vector<RestoredItem> done;
    std::size_t index = 0;
    const std::size_t count = static_cast<std::size_t>(std::count_if(
        candidates.begin(), candidates.end(), [&](const Candidate& c) {
            return std::find(report.formats.begin(), report.formats.end(), c.item.format) != report.formats.end();
        }));
    for (const Format format : report.formats) {
        if (report.cancelled)
            break;
        if (!options.planOnly) {
            log.AddLog(SeparatorLine);
            log.AddLog(InfoOf(format).restoreHeader);
            log.AddLog(SeparatorLine);
        }
        // The format's moves are written ahead together; an item that turns out to need none
        // is settled as in flight by a later restore, which finds it where it is.
        RunRecord* writing = record && !options.planOnly ? &*record : nullptr;
        std::string aheadError;
        if (writing) {
            for (const auto& c : candidates) {
                if (c.item.format == format)
                    writing->IntendRestoring(c.recorded->id);
            }
            try {
                writing->WriteAhead();
            } catch (const std::exception& e) {
                aheadError = e.what();
            }
        }
        Touched touched;
        for (auto& c : candidates) {
            if (c.item.format != format)
                continue;
            if (observer && observer->StopRequested()) {
                report.cancelled = true;
                break;
            }
            if (observer)
                observer->ItemStarted(c.item, index, count);
            ++index;
            if (!options.planOnly)
                log.AddLog("Restoring   " + c.item.name);
            RestoreOne(c, options, writing, report.fromRecord, aheadError, touched);
            if (!options.planOnly && !c.item.error.empty())
                log.AddLog("Error restoring " + c.item.name + ". " + c.item.error);
            if (observer)
                observer->ItemFinished(c.item);
            done.push_back(c.item);
        }
        if (writing)
            MakeDurable(touched, *writing);
    }
    report.items = std::move(done);

    if (!options.planOnly) {
        RemoveEmptiedFolders(removalDir, report.items);
        if (report.cancelled)
            log.AddLog("Restore cancelled");
        log.AddLog("Restore finished");
        // A second restore in the same second must not replace the first one's log.
        const std::string stem = "Vantorel_restore_" + platform::CompactStamp(clock());
        fs::path logFile = AppendName(removalDir, stem + ".log");
        for (int n = 2; Exists(logFile); ++n)
            logFile = AppendName(removalDir, stem + "_" + std::to_string(n) + ".log");
        try {
            log.Save(logFile);
            report.logFile = logFile;
        } catch (const std::exception& e) {
            report.logError = e.what();
        }
    }
    return report;
}

}  // namespace vantorel
