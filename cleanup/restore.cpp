#include "cleanup/restore.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "cleanup/cleanup.h"
#include "cleanup/folders.h"
#include "cleanup/record.h"
#include "platform/platform.h"
#include "text/text.h"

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

// What cannot be looked at counts as there: nothing is ever put in its place.
bool Exists(const fs::path& p)
{
    try {
        return platform::Look(p).kind != platform::ItemKind::None;
    } catch (const platform::SystemError&) {
        return true;
    }
}

// A folder, or a link to one: a folder the user chose may be reached through a junction.
bool IsFolder(const fs::path& p)
{
    try {
        const platform::ItemInfo info = platform::Look(p);
        return info.kind == platform::ItemKind::Folder || (info.kind == platform::ItemKind::Link && info.linkToFolder);
    } catch (const platform::SystemError&) {
        return false;
    }
}

platform::ItemKind KindAt(const fs::path& p)
{
    try {
        return platform::Look(p).kind;
    } catch (const platform::SystemError&) {
        return platform::ItemKind::Other;
    }
}

// What lies at p and its figures: the kind None when nothing is there, nothing at all when it
// cannot be read (it then counts as there). A folder is counted without following any link in
// it. folderExpected: a folder is opened at once, anything else looked at first; the answer is
// the same either way.
std::optional<platform::SizedItem> LookAndMeasure(const fs::path& p, bool folderExpected = true)
{
    try {
        return platform::LookAndSize(p, folderExpected);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<ItemSize> SizeOf(const std::optional<platform::SizedItem>& found)
{
    if (!found || found->info.kind == platform::ItemKind::None)
        return std::nullopt;
    return found->size;
}

std::optional<ItemSize> MeasureAt(const fs::path& p)
{
    return SizeOf(LookAndMeasure(p));
}

bool WholeAt(const fs::path& p, const ItemSize& size)
{
    const auto found = MeasureAt(p);
    return found && *found == size;
}

// A name that may be one a move gives its temporary entries, as the system compares names: any
// letter case, and any name with a character outside ASCII, which some file systems may fold
// into one of these letters.
template <class String>
bool MayBeRemnantName(const String& name)
{
    if (std::any_of(name.begin(), name.end(), [](auto unit) { return static_cast<std::uint32_t>(unit) > 0x7F; }))
        return true;
    const auto endsWith = [&](std::string_view suffix) {
        if (name.size() < suffix.size())
            return false;
        std::string tail(suffix.size(), ' ');
        std::transform(name.end() - static_cast<std::ptrdiff_t>(suffix.size()), name.end(), tail.begin(),
                       [](auto unit) { return static_cast<char>(unit); });
        return text::EndsWithIgnoringAsciiCase(tail, suffix);
    };
    return endsWith(".vantorel-partial") || endsWith(".vantorel-deleting");
}

// Which folders may hold what a move that stopped left under the names it gives its temporary
// entries. Each folder's names are listed once a pass, which spares looking for four such names
// beside every item: most folders hold none. Only a move or a settling of this restore that fails
// can leave one later (a move that succeeds takes its own along), and the folders of such an item
// are looked into item by item from then on. Nothing is ever removed on the strength of this: it
// only says where there is nothing to settle, and a remnant that someone makes after the listing
// stays where it is, as it would a moment after an item's own look.
class RemnantWatch {
public:
    // Whether the folder may hold such a name (the folder of an item, where its remnants lie).
    bool MayHold(const fs::path& folder)
    {
        if (last_ != mayHold_.end() && last_->first == folder.native())
            return last_->second;
        const auto [at, added] = mayHold_.try_emplace(folder.native(), true);
        if (added)
            at->second = Listed(folder);
        last_ = at;
        return at->second;
    }
    void Stirred(const fs::path& folder) { mayHold_[folder.native()] = true; }

private:
    static bool Listed(const fs::path& folder)
    {
        try {
            const auto names = platform::EntryNames(folder);
            return std::any_of(names.begin(), names.end(), [](const auto& name) { return MayBeRemnantName(name); });
        } catch (const platform::SystemError&) {
            // A folder that is not there holds nothing; one that cannot be listed is looked into.
            return KindAt(folder) != platform::ItemKind::None;
        }
    }

    std::map<fs::path::string_type, bool> mayHold_;
    std::map<fs::path::string_type, bool>::iterator last_ = mayHold_.end();  // asked last
};

std::string Figures(const ItemSize& size)
{
    return std::to_string(size.files) + " files, " + std::to_string(size.folders) + " folders, " +
           std::to_string(size.bytes) + " bytes";
}

// Two trees with the same names and the same bytes: one is a finished copy of the other.
bool SameTree(const fs::path& a, const fs::path& b)
{
    try {
        if (platform::Look(a).kind != platform::ItemKind::Folder)
            return platform::SameFileBytes(a, b);
        if (platform::Look(b).kind != platform::ItemKind::Folder)
            return false;
        const auto inA = platform::Walk(a);
        const auto inB = platform::Walk(b);
        if (inA.size() != inB.size())
            return false;
        for (const platform::WalkedEntry& e : inA) {
            const platform::ItemKind kind = platform::Look(b / e.relative).kind;
            if (kind != e.info.kind)
                return false;
            if (kind == platform::ItemKind::File && !platform::SameFileBytes(a / e.relative, b / e.relative))
                return false;
        }
        return true;
    } catch (const platform::SystemError&) {
        return false;
    }
}

// One item to bring back, with what the record knows of it.
struct Candidate {
    RestoredItem item;
    const RecordedItem* recorded = nullptr;  // in the record read, which outlives the candidates
    // Whatever lies at the item's place in the removal folder may be this item. Not when another
    // item of the record is known to have arrived there: then it is that one's.
    bool ownsAway = true;
    std::string refusal;  // why the record cannot be followed for this item; it then stays
};

// No more than the item held: a copy cut short, never something bigger that happens to be there.
bool AtMost(const std::optional<ItemSize>& found, const ItemSize& size)
{
    return found && found->files <= size.files && found->folders <= size.folders && found->bytes <= size.bytes;
}

fs::path TagFolder(const fs::path& removalDir, Format format)
{
    return removalDir / platform::PathFromUtf8(InfoOf(format).tag) / platform::PathFromUtf8(VendorFolder);
}

// The place below removalDir/<tag>/Universal Audio (base), for messages and the log.
std::string NameBelowTag(const fs::path& removalDir, const fs::path& base, const fs::path& inRemoval)
{
    const fs::path rel = inRemoval.lexically_relative(base);
    if (!rel.empty() && *rel.begin() != "..")
        return U8(rel);
    const fs::path inFolder = inRemoval.lexically_relative(removalDir);
    return U8(inFolder.empty() || *inFolder.begin() == ".." ? inRemoval : inFolder);
}

bool HasDotDot(const fs::path& p)
{
    // Most paths hold no ".." anywhere, which is quickly seen in the text.
    static const fs::path::string_type dotDot = fs::path("..").native();
    if (p.native().find(dotDot) == fs::path::string_type::npos)
        return false;
    return std::any_of(p.begin(), p.end(), [](const fs::path& name) { return name == ".."; });
}

bool NamedAs(const fs::path& p, Format format)
{
    return text::EndsWithIgnoringAsciiCase(U8(p.filename()), InfoOf(format).extension);
}

// Why a recorded item cannot be trusted: it must come out of the removal folder, through real
// folders only, and go back below its format's plug-in folder under its format's extension. The
// items of a record mostly share a few folders, so what holds for a folder is looked at once: the
// whole record is checked before anything moves.
class RecordChecks {
public:
    RecordChecks(fs::path removalDir, const PerFormat<fs::path>& folders)
        : removalDir_(std::move(removalDir)), folders_(folders)
    {
        for (const FormatInfo& info : Formats)
            below_.emplace_back(folders[info.format]);
    }

    std::string Refusal(const RecordedItem& rec)
    {
        const FormatInfo& info = InfoOf(rec.format);
        const fs::path& d = rec.destination;
        const fs::path& folder = folders_[rec.format];
        const auto kind = [&] { return "a " + std::string(info.extension) + " item"; };
        if (d.empty() || d.has_root_name() || d.has_root_directory() || HasDotDot(d))
            return "the run record places it at " + Quoted(d) + ", outside the removal folder";
        if (!NamedAs(d, rec.format))
            return "the run record places it at " + Quoted(d) + ", which is not " + kind();
        if (const fs::path link = LinkOnTheWay(d); !link.empty())
            return "the run record leads through " + Quoted(link) + ", a link";
        if (folder.empty())
            return "no " + std::string(info.tag) + " plug-in folder is set";
        if (HasDotDot(rec.source) || !below_[IndexOf(rec.format)](rec.source))
            return "the run record puts it back at " + Quoted(rec.source) + ", outside the " + std::string(info.tag) +
                   " plug-in folder " + Quoted(folder);
        if (!NamedAs(rec.source, rec.format))
            return "the run record puts it back at " + Quoted(rec.source) + ", which is not " + kind();
        return {};
    }

private:
    // Only the folders on the way are looked at, so items in one folder share the answer.
    const fs::path& LinkOnTheWay(const fs::path& d)
    {
        const fs::path on = d.parent_path();
        const auto [at, added] = linkOnTheWay_.try_emplace(on.native());
        if (added)
            at->second = platform::LinkOnTheWay(removalDir_, d);
        return at->second;
    }

    fs::path removalDir_;
    PerFormat<fs::path> folders_;
    std::vector<platform::BelowFolder> below_;  // by format, in table order
    std::map<fs::path::string_type, fs::path> linkOnTheWay_;
};

// Puts a whole item that a move had set aside back under its own name, beside itself.
void RenameBack(const fs::path& from, const fs::path& to)
{
    if (KindAt(from) == platform::ItemKind::Folder)
        platform::MoveDirectoryNoReplace(from, to);
    else
        platform::MoveFileNoReplace(from, to);
}

// Settles what a run (or a restore) that stopped or failed left of an item's move, from what lies
// on the disk and the figures the record wrote ahead. Only the names a move gives its partial
// copy and its source on the way out are removed, and only when what they hold is no more than
// the item while the item is whole in its other place. Anything under a real name stays, except
// a copy that is byte for byte the item still whole in its place while the record says the move
// was in flight: the state a move leaves between finishing its copy and setting its source aside.
void Settle(RestoredItem& item, const RecordedItem& rec, bool ownsAway, bool planOnly, RemnantWatch& watch,
            const fs::path& homeFolder, const fs::path& awayFolder)
{
    const fs::path& home = item.home;
    const fs::path& away = item.inRemoval;
    const bool inFlight = rec.state == RecordedState::Moving || rec.state == RecordedState::Restoring ||
                          rec.state == RecordedState::MoveFailed;
    // A remnant lies beside its item: where neither folder may hold one, only a move in flight
    // can have left anything to settle.
    const bool nearHome = watch.MayHold(homeFolder), nearAway = watch.MayHold(awayFolder);
    if (!nearHome && !nearAway && !inFlight)
        return;
    const fs::path partialHome = platform::PartialCopyPath(home), partialAway = platform::PartialCopyPath(away);
    const fs::path deletingHome = platform::DeletingPath(home), deletingAway = platform::DeletingPath(away);
    std::vector<std::string> done;
    auto act = [&](const std::string& what, auto&& action) {
        if (!planOnly)
            action();
        done.push_back(what);
    };
    const auto leftOver = [&](bool near, const fs::path& p) {
        return near && Exists(p) && AtMost(MeasureAt(p), rec.size);
    };
    // The remnant of a source whose deletion was cut short, beside its whole copy: finish it.
    if (ownsAway && leftOver(nearHome, deletingHome) && WholeAt(away, rec.size))
        act("removed the remnant " + Quoted(deletingHome), [&] { platform::RemoveTree(deletingHome); });
    if (ownsAway && leftOver(nearAway, deletingAway) && WholeAt(home, rec.size))
        act("removed the remnant " + Quoted(deletingAway), [&] { platform::RemoveTree(deletingAway); });
    // A partial copy beside the whole item: undo the copy.
    if (ownsAway && leftOver(nearAway, partialAway) &&
        (WholeAt(home, rec.size) || (nearHome && WholeAt(deletingHome, rec.size))))
        act("removed the partial copy " + Quoted(partialAway), [&] { platform::RemoveTree(partialAway); });
    if (ownsAway && leftOver(nearHome, partialHome) &&
        (WholeAt(away, rec.size) || (nearAway && WholeAt(deletingAway, rec.size))))
        act("removed the partial copy " + Quoted(partialHome), [&] { platform::RemoveTree(partialHome); });
    // An item set aside for deletion with no copy anywhere is still whole: it goes back.
    if (nearHome && !Exists(home) && (!ownsAway || !Exists(away)) && WholeAt(deletingHome, rec.size))
        act("renamed " + Quoted(deletingHome) + " back", [&] { RenameBack(deletingHome, home); });
    if (ownsAway && nearAway && !Exists(home) && !Exists(away) && WholeAt(deletingAway, rec.size))
        act("renamed " + Quoted(deletingAway) + " back", [&] { RenameBack(deletingAway, away); });
    if (ownsAway && inFlight && Exists(away) && WholeAt(home, rec.size) && WholeAt(away, rec.size) &&
        SameTree(home, away))
        act("removed the finished copy " + Quoted(away) + " of the item still in place",
            [&] { platform::RemoveTree(away); });
    for (const auto& d : done)
        item.settled += (item.settled.empty() ? "" : "; ") + d;
}

bool Arrived(RecordedState state)
{
    return state == RecordedState::Moved || state == RecordedState::Restoring || state == RecordedState::Restored ||
           state == RecordedState::RestoreFailed;
}

// Items of the run record that are not back yet, in table order, each checked against the
// folders the user has now: refusals holds why each item of the record cannot be followed. The
// sources of the items taken move into them: the record is not asked for them again.
std::vector<Candidate> FromRecord(const fs::path& removalDir, RecordContents& contents,
                                  const std::vector<std::string>& refusals)
{
    // Who may own each place in the removal folder: the one item that arrived there; nobody known
    // when none did; nobody at all when the record says several did.
    constexpr std::uint64_t kNobody = 0, kContested = ~std::uint64_t{0};
    // Places by their normal form's text: two normal forms name one place exactly when their
    // texts are equal.
    std::vector<fs::path::string_type> places;
    places.reserve(contents.items.size());
    std::unordered_map<fs::path::string_type, std::uint64_t> owner;
    for (const RecordedItem& rec : contents.items) {
        places.push_back(rec.destination.lexically_normal().native());
        std::uint64_t& who = owner.try_emplace(places.back(), kNobody).first->second;
        if (Arrived(rec.state))
            who = who == kNobody ? rec.id : kContested;
    }
    std::vector<Candidate> out;
    out.reserve(contents.items.size());
    for (const FormatInfo& info : Formats) {
        const fs::path base = TagFolder(removalDir, info.format);
        for (std::size_t i = 0; i < contents.items.size(); ++i) {
            RecordedItem& rec = contents.items[i];
            if (rec.format != info.format || rec.state == RecordedState::Restored)
                continue;
            Candidate c;
            c.recorded = &rec;
            c.refusal = refusals[i];
            const std::uint64_t who = owner[places[i]];
            c.ownsAway = who == kNobody || who == rec.id;
            c.item.format = rec.format;
            c.item.home = std::move(rec.source);
            c.item.inRemoval = c.refusal.empty() ? removalDir / rec.destination : rec.destination;
            c.item.name = NameBelowTag(removalDir, base, c.item.inRemoval);
            if (rec.state == RecordedState::MoveFailed) {
                // An item whose move failed stayed where it was, unless the failure left something
                // of it behind: its copy, a partial copy or its source set aside. What lies at a
                // place that a later move went to is that move's.
                if (!c.refusal.empty())
                    continue;
                for (std::size_t j = 0; j < contents.items.size(); ++j) {
                    if (contents.items[j].id > rec.id && places[j] == places[i])
                        c.ownsAway = false;
                }
                const fs::path away = c.item.inRemoval;
                const bool left = (c.ownsAway && (Exists(away) || Exists(platform::PartialCopyPath(away)))) ||
                                  Exists(platform::DeletingPath(c.item.home));
                if (!left)
                    continue;
            }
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

// parentReady: the folder it goes into was seen a moment ago, so none needs making.
void MoveBack(const RestoredItem& item, bool parentReady)
{
    if (!parentReady)
        platform::CreateDirectories(item.home.parent_path());
    if (ListsFiles(item.format))
        platform::MoveFileNoReplace(item.inRemoval, item.home);
    else
        platform::MoveDirectoryNoReplace(item.inRemoval, item.home);
}

// The folders a restore's moves change, made durable when the moves of a format are done.
struct Touched {
    std::set<fs::path> into, outOf;

    // Returns whether the folder the item goes into is there, as a folder. Items mostly go into
    // one folder: once it is there, the next item's move finds it (should it vanish meanwhile,
    // that move fails, the item stays, and the next one looks again).
    bool Note(const fs::path& homeFolder, const fs::path& awayFolder)
    {
        // The folders about to be made, and the one that gets the first of them.
        fs::path p = homeFolder;
        Insert(outOf, awayFolder, lastOutOf_);
        if (readyInto_ && p.native() == lastInto_.native())
            return true;
        bool ready = false;
        try {
            const platform::ItemInfo info = platform::Look(p);
            ready = info.kind == platform::ItemKind::Folder ||
                    (info.kind == platform::ItemKind::Link && info.linkToFolder);
            if (info.kind == platform::ItemKind::None) {
                while (!Exists(p) && p.has_relative_path() && p != p.parent_path()) {
                    into.insert(p);
                    p = p.parent_path();
                }
            }
        } catch (const platform::SystemError&) {
            // What cannot be looked at counts as there.
        }
        readyInto_ = ready;
        Insert(into, p, lastInto_);
        return ready;
    }

    // A move failed: the folder it went into is looked at again.
    void Unsure() { readyInto_ = false; }

private:
    // Items mostly share their folders: the one just noted needs no search.
    static void Insert(std::set<fs::path>& folders, const fs::path& folder, fs::path& last)
    {
        if (folder.native() == last.native())
            return;
        folders.insert(folder);
        last = folder;
    }

    fs::path lastInto_, lastOutOf_;
    bool readyInto_ = false;  // lastInto_ was there as a folder
};

// The moves reach the disk, and only then the lines that say how they ended: a lost machine
// never keeps a "restored" whose move it lost.
void MakeDurable(Touched& touched, RunRecord& record)
{
    std::vector<fs::path> folders(touched.into.begin(), touched.into.end());
    folders.insert(folders.end(), touched.outOf.begin(), touched.outOf.end());
    platform::SyncFolders(folders);
    touched = {};
    record.Sync();
}

// Moves one item back, or says why not; records when it is back. aheadError: why its
// "restoring" line could not be written, in which case it is not touched.
void MoveOneBack(Candidate& c, const RestoreOptions& options, RunRecord* record, bool fromRecord,
                 const std::string& aheadError, Touched& touched, RemnantWatch& watch)
{
    RestoredItem& item = c.item;
    item.result = RestoreResult::Failed;
    bool parentReady = false;
    const fs::path homeFolder = item.home.parent_path(), awayFolder = item.inRemoval.parent_path();
    try {
        if (fromRecord) {
            const RecordedItem& rec = *c.recorded;
            if (!c.refusal.empty()) {
                item.error = c.refusal + "; nothing of it was touched";
                return;
            }
            if (record && !aheadError.empty())
                throw std::runtime_error(aheadError);
            if (record)
                parentReady = touched.Note(homeFolder, awayFolder);
            const bool inFlight = rec.state == RecordedState::Moving || rec.state == RecordedState::Restoring ||
                                  rec.state == RecordedState::MoveFailed;
            Settle(item, rec, c.ownsAway, options.planOnly, watch, homeFolder, awayFolder);
            // One look at the item's place serves both whether it is there and its figures; what
            // cannot be looked at counts as there, with figures that cannot be read.
            const std::optional<platform::SizedItem> away = LookAndMeasure(item.inRemoval, rec.bundle);
            if (!c.ownsAway || (away && away->info.kind == platform::ItemKind::None)) {
                if (Exists(item.home) && (inFlight || !item.settled.empty())) {
                    item.result = RestoreResult::Restored;  // it never left, or it was back already
                    if (record && !options.planOnly)
                        record->Restored(rec.id);
                    return;
                }
                item.error = Quoted(item.inRemoval) + (c.ownsAway ? " is not in the removal folder"
                                                                  : " holds another item of the run record");
                return;
            }
            if (const auto found = SizeOf(away); !found || *found != rec.size) {
                item.error = Quoted(item.inRemoval) + " is not the item that was moved: the run record says " +
                             Figures(rec.size) + ", it holds " +
                             (found ? Figures(*found) : std::string("what cannot be read")) +
                             "; it stays in the removal folder";
                return;
            }
            // The figures cannot tell a folder that holds one file from that file: a bundle went
            // as a folder or a link, anything else as no folder.
            const platform::ItemKind kind = away->info.kind;
            if (rec.bundle ? kind != platform::ItemKind::Folder && kind != platform::ItemKind::Link
                           : kind == platform::ItemKind::Folder) {
                item.error = Quoted(item.inRemoval) + " is not the item that was moved: the run record says " +
                             (rec.bundle ? "a bundle" : "a file") + ", it is " +
                             (kind == platform::ItemKind::Folder ? "a folder" : "no folder") +
                             "; it stays in the removal folder";
                return;
            }
        } else if (!IsFolder(options.folders[item.format])) {
            item.error = "the plug-in folder " + Quoted(options.folders[item.format]) + " does not exist";
            return;
        }
        if (Exists(item.home)) {
            item.result = RestoreResult::Exists;
            item.error = Quoted(item.home) + " exists again; the item stays in the removal folder at " +
                         Quoted(item.inRemoval);
            return;
        }
        if (options.planOnly) {
            item.result = RestoreResult::Planned;
            return;
        }
        MoveBack(item, parentReady);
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
        touched.Unsure();
        // A move that failed may have left part of itself under a temporary name.
        watch.Stirred(homeFolder);
        watch.Stirred(awayFolder);
    }
}

// Restores one item. Every item of the record gets a line that says how it ended, so that one
// written ahead is not taken for one in flight.
void RestoreOne(Candidate& c, const RestoreOptions& options, RunRecord* record, bool fromRecord,
                const std::string& aheadError, Touched& touched, RemnantWatch& watch)
{
    MoveOneBack(c, options, record, fromRecord, aheadError, touched, watch);
    const RestoredItem& item = c.item;
    if (record && !options.planOnly && item.result != RestoreResult::Restored && c.recorded) {
        try {
            record->RestoreFailed(c.recorded->id, item.error);
        } catch (const std::exception&) {
        }
    }
}

// Folders that a restore emptied, this one or one that stopped before it could tidy: from each
// place an item had in the removal folder upwards, each while it is empty, never a folder of an
// item that stays or one inside it, and never the removal folder itself.
void RemoveEmptiedFolders(const fs::path& removalDir, const std::vector<fs::path>& places,
                          const std::vector<RestoredItem>& items)
{
    std::set<fs::path> staying;
    for (const auto& item : items) {
        if (item.result != RestoreResult::Restored)
            staying.insert(item.inRemoval.lexically_normal());
    }
    const fs::path top = removalDir.lexically_normal();
    auto insideStaying = [&](const fs::path& folder) {
        for (fs::path p = folder; IsInside(p, top); p = p.parent_path()) {
            if (staying.count(p) != 0)
                return true;
        }
        return false;
    };
    // The way up from a folder is walked once, however many places it held: walking it again
    // would find each folder gone or as full as before, since a folder above is emptied only by a
    // walk that comes up through it, and that walk tries it.
    std::set<fs::path::string_type> seen;
    std::set<fs::path> removed;
    for (const fs::path& place : places) {
        if (!seen.insert(place.parent_path().native()).second)
            continue;
        for (fs::path folder = (removalDir / place).lexically_normal().parent_path();
             IsInside(folder, top) && !insideStaying(folder); folder = folder.parent_path()) {
            // A folder already gone (a restore that stopped while it tidied, or this one) is
            // passed over.
            if (removed.count(folder) != 0 || !Exists(folder))
                continue;
            if (!platform::RemoveEmptyFolder(folder))
                break;
            removed.insert(folder);
        }
    }
}

// Nothing but folders below: no item, nothing to report.
bool HoldsNothing(const fs::path& folder)
{
    try {
        const auto entries = platform::Walk(folder);
        return std::all_of(entries.begin(), entries.end(), [](const platform::WalkedEntry& e) {
            return e.info.kind == platform::ItemKind::Folder;
        });
    } catch (const platform::SystemError&) {
        return false;
    }
}

bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A log that a run or a restore was writing when it stopped, under the temporary name the
// atomic write gives it beside the log.
bool HalfWrittenLog(const std::string& name)
{
    const std::size_t start = name.rfind('.', 0) == 0 ? 1 : 0;  // hidden the Unix way on Linux
    return name.compare(start, 9, "Vantorel_") == 0 && EndsWith(name, ".tmp") && name.find(".log.") != std::string::npos;
}

// The run's own files at the top of the removal folder: the record and the logs.
bool OwnFile(const fs::path& name, const platform::ItemInfo& info)
{
    if (info.kind != platform::ItemKind::File)
        return false;
    const std::string text = U8(name);
    return text == RunRecordName || HalfWrittenLog(text) || (text.rfind("Vantorel_", 0) == 0 && EndsWith(text, ".log"));
}

// Logs that were never finished are of no use to anyone: they go.
void RemoveHalfWrittenLogs(const fs::path& removalDir)
{
    std::vector<fs::path> found;
    try {
        for (const platform::WalkedEntry& e : platform::Walk(removalDir, false)) {
            if (e.info.kind == platform::ItemKind::File && HalfWrittenLog(U8(e.relative)))
                found.push_back(removalDir / e.relative);
        }
    } catch (const platform::SystemError&) {
        // Nothing to tidy that can be seen.
    }
    for (const fs::path& p : found) {
        try {
            platform::RemoveTree(p);
        } catch (const std::exception&) {
            // It stays; it is only a log.
        }
    }
}

// Everything in the removal folder that none of the places accounts for, relative to it: each
// file, link or item-named folder by its own name. The walk never goes through a link, nor into
// a place or into anything named as an item.
void Account(const fs::path& removalDir, const std::vector<fs::path>& places, std::vector<fs::path>& out)
{
    // By their normal forms' texts, which the walk's own paths below match.
    std::unordered_set<fs::path::string_type> exact, onTheWay;
    fs::path lastParent;
    for (const fs::path& place : places) {
        const fs::path p = place.lexically_normal();
        exact.insert(p.native());
        fs::path up = p.parent_path();
        if (up.native() == lastParent.native())
            continue;  // the same way as the place before
        lastParent = up;
        for (; !up.empty() && up != up.parent_path(); up = up.parent_path())
            onTheWay.insert(up.native());
    }
    std::vector<fs::path> pending{fs::path()};
    while (!pending.empty()) {
        const fs::path rel = pending.back();
        pending.pop_back();
        std::vector<platform::WalkedEntry> entries;
        try {
            entries = platform::Walk(removalDir / rel, false);
        } catch (const platform::SystemError&) {
            out.push_back(rel);
            continue;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const platform::WalkedEntry& x, const platform::WalkedEntry& y) { return x.relative < y.relative; });
        for (const auto& entry : entries) {
            const fs::path& name = entry.relative;
            const fs::path r = rel.empty() ? name : rel / name;
            if (exact.count(r.native()) != 0 || (rel.empty() && OwnFile(name, entry.info)))
                continue;
            const bool folder = entry.info.kind == platform::ItemKind::Folder;
            if (folder && HoldsNothing(removalDir / r))
                continue;
            // A folder that is not itself an item is looked into, so that what stays is named
            // item by item.
            const bool item = std::any_of(Formats.begin(), Formats.end(),
                                          [&](const FormatInfo& info) { return NamedAs(name, info.format); });
            if (folder && (onTheWay.count(r.native()) != 0 || !item)) {
                pending.push_back(r);
                continue;
            }
            out.push_back(r);
        }
    }
    std::sort(out.begin(), out.end());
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
    return !unaccounted.empty() || std::any_of(items.begin(), items.end(), [](const RestoredItem& i) {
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
    RecordContents contents;  // the candidates point into it
    std::vector<Candidate> candidates;
    std::optional<RunRecord> record;
    // The places in the removal folder that the record (or the layout) accounts for.
    std::vector<fs::path> places;
    bool anyTagFolder = false;
    for (const FormatInfo& info : Formats)
        anyTagFolder = anyTagFolder || IsFolder(removalDir / platform::PathFromUtf8(info.tag));
    if (Exists(recordFile)) {
        report.fromRecord = true;
        contents = ReadRunRecord(recordFile);
        report.unreadableLines = contents.unreadableLines;
        // Items go back only into the folders the user has now; a record that names another
        // folder for a format is not followed there without the user saying so.
        PerFormat<fs::path> folders;
        for (const FormatInfo& info : Formats) {
            const bool pending = std::any_of(contents.items.begin(), contents.items.end(), [&](const RecordedItem& r) {
                return r.format == info.format && r.state != RecordedState::Restored &&
                       r.state != RecordedState::MoveFailed;
            });
            const fs::path& now = options.folders[info.format];
            folders[info.format] = now;
            if (!contents.namesFolders || !pending || !options.enabled[info.format])
                continue;
            const auto& recorded = contents.folders[info.format];
            if (!recorded) {
                folders[info.format].clear();  // the run did not walk it: its items are suspect
                continue;
            }
            if (now.empty() || !platform::SameFolder(*recorded, now))
                throw RestoreRefused("the run record says its " + std::string(info.tag) + " items came from " +
                                         Quoted(*recorded) + ", but the " + std::string(info.tag) +
                                         " plug-in folder is " + (now.empty() ? std::string("not set") : "now " + Quoted(now)) +
                                         ".",
                                     info.format, *recorded);
        }
        RecordChecks checks(removalDir, folders);
        std::vector<std::string> refusals;
        refusals.reserve(contents.items.size());
        for (const auto& item : contents.items)
            refusals.push_back(checks.Refusal(item));
        candidates = FromRecord(removalDir, contents, refusals);
        std::uint64_t lastId = 0;
        for (std::size_t i = 0; i < contents.items.size(); ++i) {
            const RecordedItem& item = contents.items[i];
            lastId = std::max(lastId, item.id);
            if (item.state != RecordedState::MoveFailed && refusals[i].empty())
                places.push_back(item.destination);
        }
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
        for (const auto& c : candidates)
            places.push_back(c.item.inRemoval.lexically_relative(removalDir));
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
                                 Quoted(options.folders[info.format]) + " does not.",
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
    if (!options.planOnly) {
        for (const std::size_t line : report.unreadableLines)
            log.AddLog("The run record's line " + std::to_string(line) + " cannot be read");
    }
    for (const Format format : report.formats) {
        if (report.cancelled)
            break;
        if (!options.planOnly) {
            log.AddLog(SeparatorLine);
            log.AddLog(InfoOf(format).restoreHeader);
            log.AddLog(SeparatorLine);
        }
        // The format's moves are written ahead together, with one wait for the disk. An item that
        // turns out to need none gets its "restore failed" line, or, cut short, is settled as in
        // flight by a later restore, which finds it where it is. A refused item is not touched.
        RunRecord* writing = record && !options.planOnly ? &*record : nullptr;
        std::string aheadError;
        if (writing) {
            for (const auto& c : candidates) {
                if (c.item.format == format && c.refusal.empty())
                    writing->IntendRestoring(c.recorded->id);
            }
            try {
                writing->WriteAhead();
            } catch (const std::exception& e) {
                aheadError = e.what();
            }
        }
        Touched touched;
        RemnantWatch watch;  // listed afresh for each format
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
            RestoreOne(c, options, writing, report.fromRecord, aheadError, touched, watch);
            if (!options.planOnly && !c.item.error.empty())
                log.AddLog("Error restoring " + c.item.name + ". " + c.item.error);
            if (observer)
                observer->ItemFinished(c.item);
            // Only an item found by the layout is still asked where it lay, below.
            done.push_back(report.fromRecord ? std::move(c.item) : c.item);
        }
        if (writing)
            MakeDurable(touched, *writing);
    }
    report.items = std::move(done);

    if (!options.planOnly) {
        RemoveEmptiedFolders(removalDir, places, report.items);
        RemoveHalfWrittenLogs(removalDir);
    }
    // Cancelled: what was not reached yet is accounted for by the record, and comes back next time.
    if (!report.cancelled) {
        std::vector<fs::path> accounted;
        for (const Candidate& c : candidates) {
            const fs::path d = report.fromRecord ? c.recorded->destination : c.item.inRemoval.lexically_relative(removalDir);
            if (!d.empty() && !d.has_root_name() && !d.has_root_directory() && !HasDotDot(d))
                accounted.push_back(d);
        }
        if (!report.fromRecord) {
            for (const Format f : report.skipped)
                accounted.push_back(platform::PathFromUtf8(InfoOf(f).tag));
        }
        Account(removalDir, accounted, report.unaccounted);
    }
    if (!options.planOnly) {
        for (const fs::path& stray : report.unaccounted)
            log.AddLog("Not in the run record, stays in the removal folder: " + U8(stray));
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
