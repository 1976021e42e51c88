// The rules that keep the user's files safe while they move, written once over the primitives
// of each system (primitives.h). A partial item never carries a real name: a copy grows under
// PartialCopyPath(to) and a source being deleted is first renamed to DeletingPath(from).
#include "platform/primitives.h"
#include "platform/time_stamps.h"
#include "text/text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace vantorel::platform {

using detail::Entry;
using detail::Fail;
using detail::Kind;
using detail::Quote;
using detail::Refuse;

namespace {

template <class Name>
bool NameEndsWith(const Name& name, std::string_view extension)
{
    if constexpr (sizeof(typename Name::value_type) == 1) {
        return text::EndsWithIgnoringAsciiCase(name, extension);
    } else {
        return text::EndsWithIgnoringAsciiCase(Narrow(name), extension);
    }
}

// The items a listing finds, and with sizes what each holds. `open` are the items whose folders
// the walk is in: every entry met there counts towards each of them.
struct ItemWalk {
    std::string_view extension;
    EntryKind kind;
    bool sizes;
    std::vector<ListedItem>& out;
    std::vector<std::size_t> open;
};

void WalkItems(ItemWalk& w, const fs::path::string_type& folder, const fs::path::string_type& relative)
{
    std::vector<Entry> entries;
    // Sizes of files come with the listing on Windows; elsewhere they cost a look at each file,
    // so only where a size is wanted: inside an item, or where items are files.
    const bool fileSizes = w.sizes && (!w.open.empty() || w.kind == EntryKind::Files);
    if (const int error = detail::ListFolder(folder, entries, fileSizes)) Fail("Cannot list " + Quote(folder), error);
    for (const Entry& e : entries) {
        for (const std::size_t item : w.open) {
            TreeSize& size = w.out[item].size;
            if (e.kind == Kind::Directory) {
                ++size.folders;
            } else {
                ++size.files;
                if (e.kind == Kind::File) size.bytes += e.size;
            }
        }
        // A link counts as what it points to, and is never entered.
        const bool isDirectory = e.kind == Kind::Directory || (e.kind == Kind::Link && e.linkToDirectory);
        fs::path::string_type rel = relative;
        if (!rel.empty()) rel += fs::path::preferred_separator;
        rel += e.name;
        const bool matched = isDirectory == (w.kind == EntryKind::Directories) && NameEndsWith(e.name, w.extension);
        if (matched) {
            ListedItem& item = w.out.emplace_back();
            item.relative = rel;
            if (w.sizes && e.kind != Kind::Directory) {
                item.size.files = 1;
                if (e.kind == Kind::File) item.size.bytes = e.size;
            }
        }
        if (e.kind != Kind::Directory) continue;
        const bool opens = matched && w.sizes;
        if (opens) w.open.push_back(w.out.size() - 1);
        // Below the root a folder's path ends in a name, and a separator and a name follow it;
        // the root itself may end in anything a user can type.
        fs::path::string_type inner;
        if (relative.empty()) {
            inner = (fs::path(folder) / e.name).native();
        } else {
            inner = folder;
            inner += fs::path::preferred_separator;
            inner += e.name;
        }
        WalkItems(w, inner, rel);
        if (opens) w.open.pop_back();
    }
}

[[noreturn]] void Throw(const std::string& message, int code)
{
    throw SystemError(message, code);
}

std::string Text(int code)
{
    return code != 0 ? SystemErrorText(code) : std::string();
}

struct TreeEntry {
    fs::path relative;
    Kind kind = Kind::Other;
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;

    bool operator<(const TreeEntry& other) const { return relative < other.relative; }
    bool operator==(const TreeEntry& other) const
    {
        return relative == other.relative && kind == other.kind && (kind != Kind::File || size == other.size);
    }
};

// The whole tree below root in pre-order. Returns 0 or the error.
int ListTree(const fs::path& root, const fs::path& relative, std::vector<TreeEntry>& out)
{
    std::vector<Entry> entries;
    if (const int error = detail::ListFolder(relative.empty() ? root : root / relative, entries, true)) return error;
    CopyHeartbeat();  // listing a large bundle, and checking its copy, takes a while too
    for (Entry& e : entries) {
        fs::path rel = relative / e.name;
        out.push_back({rel, e.kind, e.size, e.attributes});
        if (e.kind == Kind::Directory) {
            if (const int error = ListTree(root, rel, out)) return error;
        }
    }
    return 0;
}

// What a copy across volumes has made so far, all under its partial name, so that it can be
// taken away again. Whatever cannot be removed is reported, never passed over in silence.
class PartialCopy {
public:
    PartialCopy(std::string context, fs::path root) : context_(std::move(context)), root_(std::move(root)) {}

    [[nodiscard]] const fs::path& root() const { return root_; }
    void Made(const fs::path& p, Kind kind) { made_.emplace_back(p, kind); }
    void AttributesApplied() { attributesApplied_ = true; }

    // Undoes the copy and throws "<context>: <what went wrong>", adding what could not be undone.
    [[noreturn]] void Fail(int code, const std::string& reason = {}) { Fail(context_, code, reason); }
    [[noreturn]] void Fail(const std::string& context, int code, const std::string& reason = {})
    {
        Throw(context + ": " + (reason.empty() ? Text(code) : reason) + Undo(), code);
    }

private:
    // Empty, or "; cannot remove "<path>": <the system's text>" for the first entry that stayed.
    std::string Undo()
    {
        std::string note;
        const auto keep = [&](const fs::path& p, int error) {
            if (note.empty()) note = "; cannot remove the partial copy " + Quote(p) + ": " + Text(error);
        };
        if (attributesApplied_) {
            // A read-only folder would keep its contents.
            for (const auto& [p, kind] : made_) {
                if (kind != Kind::Directory) continue;
                const int error = detail::ApplyFolderAttributes(p, detail::kPrivateFolderAttributes);
                if (error != 0 && !detail::IsNotFound(error)) keep(p, error);
            }
        }
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            const int error = detail::Remove(it->first, it->second);
            if (error != 0 && !detail::IsNotFound(error)) keep(it->first, error);
        }
        made_.clear();
        return note;
    }

    std::string context_;
    fs::path root_;
    std::vector<std::pair<fs::path, Kind>> made_;
    bool attributesApplied_ = false;
};

// A name that must be free for the move is taken, probably by what an interrupted move left.
[[noreturn]] void FailTaken(const std::string& context, const fs::path& taken, int error)
{
    if (error == detail::kErrorExists) Throw(context + ": " + Quote(taken) + " already exists", error);
    Fail(context, error);
}

// What the heartbeat may show of the move in hand; back to no move when the move ends, however.
class MoveStages {
public:
    explicit MoveStages(std::uint64_t entries) { progress_.entries = entries; }
    MoveStages(const MoveStages&) = delete;
    MoveStages& operator=(const MoveStages&) = delete;
    ~MoveStages() { ReportMoveProgress({}); }
    void Enter(MoveProgress::Stage stage)
    {
        progress_.stage = stage;
        progress_.entriesDone = 0;
        ReportMoveProgress(progress_);
    }
    void EntryDone()
    {
        ++progress_.entriesDone;
        ReportMoveProgress(progress_);
    }

private:
    MoveProgress progress_;
};

void CopyTree(const fs::path& from, const std::vector<TreeEntry>& entries, const std::string& context,
              PartialCopy& copy, MoveStages& stages)
{
    for (const TreeEntry& e : entries) {
        const fs::path source = from / e.relative, target = copy.root() / e.relative;
        copy.Made(target, e.kind);
        if (e.kind == Kind::Directory) {
            if (const int error = detail::CreateFolder(target, true)) {
                copy.Fail(context + " (creating " + Quote(target) + ")", error);
            }
        } else if (const int error = detail::CopyOneFile(source, target)) {
            copy.Fail(context + " (copying " + Quote(source) + ")", error);
        }
        stages.EntryDone();  // beats also between files, where a system's copy does not report chunks
    }
}

// Checks that the copy holds every entry with every byte before anything of the source goes.
void CheckCopy(const fs::path& from, const std::vector<TreeEntry>& entries, bool directory, PartialCopy& copy,
               std::uint64_t fileSize)
{
    const std::string incomplete = "the copy of " + Quote(from) + " is incomplete";
    if (!directory) {
        Entry copied;
        if (const int error = detail::Inspect(copy.root(), copied)) copy.Fail(error);
        if (copied.kind != Kind::File || copied.size != fileSize) copy.Fail(0, incomplete);
        return;
    }
    std::vector<TreeEntry> expected = entries, found;
    if (const int error = ListTree(copy.root(), {}, found)) copy.Fail(error);
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    if (expected != found) copy.Fail(0, incomplete);
}

// Folders get their attributes last, deepest first: a read-only folder would refuse its contents.
void ApplyAttributes(const std::vector<TreeEntry>& entries, const Entry& root, PartialCopy& copy)
{
    copy.AttributesApplied();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind != Kind::Directory) continue;
        if (const int error = detail::ApplyFolderAttributes(copy.root() / it->relative, it->attributes)) {
            copy.Fail(error);
        }
    }
    if (const int error = detail::ApplyFolderAttributes(copy.root(), root.attributes)) copy.Fail(error);
}

void MoveAcrossVolumes(const fs::path& from, const fs::path& to, bool directory, const std::string& context)
{
    Entry source;
    if (const int error = detail::Inspect(from, source)) Fail(context, error);
    // A link cannot be carried to another volume faithfully, and its target's bytes are not it.
    if (source.kind == Kind::Link) Refuse(context, Quote(from) + " is a link");
    if (directory && source.kind != Kind::Directory) Fail(context, detail::kErrorNotDirectory);
    if (!directory && source.kind != Kind::File) Refuse(context, Quote(from) + " is not a regular file");
    Entry existing;
    if (const int error = detail::Inspect(to, existing); error == 0) {
        Fail(context, detail::kErrorExists);
    } else if (!detail::IsNotFound(error)) {
        Fail(context, error);
    }

    // Everything that cannot travel refuses the move before anything is copied.
    std::vector<TreeEntry> entries;
    if (directory) {
        if (const int error = ListTree(from, {}, entries)) Fail(context, error);
        for (const TreeEntry& e : entries) {
            if (e.kind == Kind::Link) Refuse(context, Quote(from / e.relative) + " is a link");
            if (e.kind == Kind::Other) Refuse(context, Quote(from / e.relative) + " is not a regular file");
        }
    }

    MoveStages stages(directory ? entries.size() : 1);
    stages.Enter(MoveProgress::Stage::Copying);
    PartialCopy copy(context, PartialCopyPath(to));
    if (directory) {
        if (const int error = detail::CreateFolder(copy.root(), true)) FailTaken(context, copy.root(), error);
        copy.Made(copy.root(), Kind::Directory);
        CopyTree(from, entries, context, copy, stages);
    } else {
        const int error = detail::CopyOneFile(from, copy.root());
        if (error == detail::kErrorExists) FailTaken(context, copy.root(), error);
        copy.Made(copy.root(), Kind::File);
        if (error != 0) copy.Fail(error);
    }
    stages.Enter(MoveProgress::Stage::Checking);
    CheckCopy(from, entries, directory, copy, source.size);
    if (directory) ApplyAttributes(entries, source, copy);
    // The copy's names are on the disk before it takes the real name, and that name before any of
    // the source goes: a lost machine then leaves the whole item in one place at least.
    std::vector<fs::path> copyFolders;
    if (directory) {
        copyFolders.push_back(copy.root());
        for (const TreeEntry& e : entries) {
            if (e.kind == Kind::Directory) copyFolders.push_back(copy.root() / e.relative);
        }
    } else {
        copyFolders.push_back(to.parent_path());
    }
    for (const fs::path& folder : copyFolders) {
        if (const int error = detail::SyncFolder(folder)) copy.Fail(error);
    }

    // Only a complete copy takes the real name.
    if (const int error = detail::RenameNoReplace(copy.root(), to)) copy.Fail(error);

    // The source leaves its name in one step before any of it is deleted.
    const fs::path deleting = DeletingPath(from);
    // While the source is whole under its own name, a failure takes the copy away again, first
    // out of its real name.
    const auto takeCopyBack = [&](int error, const std::string& reason) {
        if (const int back = detail::RenameNoReplace(to, copy.root())) {
            Throw(context + ": " + (reason.empty() ? Text(error) : reason) + "; the complete copy " + Quote(to) +
                      " stays as well: " + Text(back),
                  error);
        }
        copy.Fail(error, reason);
    };
    if (const int error = detail::SyncFolder(to.parent_path())) takeCopyBack(error, {});
    if (const int error = detail::RenameNoReplace(from, deleting)) {
        takeCopyBack(error, error == detail::kErrorExists ? Quote(deleting) + " already exists" : std::string());
    }

    // Exactly what was copied goes, deepest first: a file that appeared in the source meanwhile
    // makes its folder's removal fail instead of being lost.
    bool deletedAny = false;
    const auto remove = [&](const fs::path& p, Kind kind) {
        const int error = detail::Remove(p, kind);
        if (error == 0) {
            deletedAny = true;
            return;
        }
        if (!deletedAny && detail::RenameNoReplace(deleting, from) == 0) {
            // The source is whole again under its own name: the copy goes.
            takeCopyBack(error, {});
        }
        // Part of the source is gone, but all of it is in the copy; keep both and say so.
        Fail("Copied " + Quote(from) + " to " + Quote(to) + ", but cannot remove " + Quote(p), error);
    };
    stages.Enter(MoveProgress::Stage::Deleting);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        remove(deleting / it->relative, it->kind);
        stages.EntryDone();
    }
    remove(deleting, directory ? Kind::Directory : Kind::File);
}

// The absolute, normalised path without a trailing separator.
fs::path Normal(const fs::path& p)
{
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec).lexically_normal();
    if (!abs.has_filename() && abs.has_relative_path()) abs = abs.parent_path();
    return abs;
}

}  // namespace

std::vector<ListedItem> ListItems(const fs::path& root, std::string_view extension, EntryKind kind, bool sizes)
{
    std::vector<ListedItem> out;
    ItemWalk walk{extension, kind, sizes, out, {}};
    WalkItems(walk, root.native(), {});
    return out;
}

std::vector<fs::path> ListRecursive(const fs::path& root, std::string_view extension, EntryKind kind)
{
    std::vector<fs::path> out;
    for (const ListedItem& item : ListItems(root, extension, kind, false)) out.push_back(root / item.relative);
    return out;
}

namespace {

ItemInfo InfoOf(const Entry& e)
{
    ItemInfo info;
    info.kind = e.kind == Kind::File ? ItemKind::File
                : e.kind == Kind::Directory ? ItemKind::Folder
                : e.kind == Kind::Link ? ItemKind::Link
                                       : ItemKind::Other;
    info.linkToFolder = e.linkToDirectory;
    info.size = e.kind == Kind::File ? e.size : 0;
    return info;
}

void WalkInto(const fs::path& top, const fs::path& relative, bool recursive, std::vector<WalkedEntry>& out)
{
    std::vector<Entry> entries;
    if (const int error = detail::ListFolder(top / relative, entries, true)) detail::FailRead(top / relative, error);
    for (const Entry& e : entries) {
        fs::path r = relative.empty() ? fs::path(e.name) : relative / e.name;
        const bool folder = e.kind == Kind::Directory;
        out.push_back({r, InfoOf(e)});
        if (recursive && folder) WalkInto(top, r, recursive, out);
    }
}

// Closes what OpenForReading opened, however the comparison ends.
struct Reading {
    std::intptr_t handle = 0;
    bool open = false;
    ~Reading()
    {
        if (open) detail::CloseFile(handle);
    }
};

// Fills buffer as far as the file goes; 0 only at its end.
bool ReadFull(std::intptr_t handle, char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        std::size_t read = 0;
        if (detail::ReadSome(handle, buffer + got, size - got, read) != 0) return false;
        if (read == 0) break;
        got += read;
    }
    return true;
}

}  // namespace

ItemInfo Look(const fs::path& path)
{
    Entry e;
    if (const int error = detail::Inspect(path, e)) {
        if (detail::IsNotFound(error)) return {};
        detail::FailRead(path, error);
    }
    return InfoOf(e);
}

std::vector<WalkedEntry> Walk(const fs::path& folder, bool recursive)
{
    std::vector<WalkedEntry> out;
    WalkInto(folder, fs::path(), recursive, out);
    return out;
}

bool SameFileBytes(const fs::path& a, const fs::path& b)
{
    if (Look(a).kind != ItemKind::File || Look(b).kind != ItemKind::File) return false;
    Reading ra, rb;
    if (detail::OpenForReading(a, ra.handle) != 0) return false;
    ra.open = true;
    if (detail::OpenForReading(b, rb.handle) != 0) return false;
    rb.open = true;
    std::vector<char> pa(std::size_t{1} << 16), pb(pa.size());
    for (;;) {
        std::size_t na = 0, nb = 0;
        if (!ReadFull(ra.handle, pa.data(), pa.size(), na) || !ReadFull(rb.handle, pb.data(), pb.size(), nb)) return false;
        if (na != nb || !std::equal(pa.begin(), pa.begin() + static_cast<std::ptrdiff_t>(na), pb.begin())) return false;
        if (na == 0) return true;
    }
}

void MoveFileNoReplace(const fs::path& from, const fs::path& to)
{
    const std::string context = "Cannot move " + Quote(from) + " to " + Quote(to);
    const int error = detail::RenameWithinVolume(from, to);
    if (error == 0) return;
    if (error != detail::kErrorOtherVolume) Fail(context, error);
    MoveAcrossVolumes(from, to, false, context);
}

void MoveDirectoryNoReplace(const fs::path& from, const fs::path& to)
{
    const std::string context = "Cannot move " + Quote(from) + " to " + Quote(to);
    Entry source;
    if (const int error = detail::Inspect(from, source)) Fail(context, error);
    if (source.kind != Kind::Directory && !(source.kind == Kind::Link && source.linkToDirectory)) {
        Fail(context, detail::kErrorNotDirectory);
    }
    // By the names alone: the system itself refuses a folder moved into itself through a link.
    const fs::path a = Normal(from), b = Normal(to);
    if (detail::SameName(a, b)) Refuse(context, "the destination is the folder itself");
    const auto [end, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), detail::SameName);
    if (end == a.end()) Refuse(context, "the destination lies inside the folder");

    const int error = detail::RenameWithinVolume(from, to, &source);
    if (error == 0) return;
    if (error != detail::kErrorOtherVolume) Fail(context, error);
    MoveAcrossVolumes(from, to, true, context);
}

namespace {

// A link to a folder is removed as a folder on Windows, as a file elsewhere; never entered.
Kind RemovalKind(const Entry& e)
{
#ifdef _WIN32
    if (e.kind == Kind::Link && e.linkToDirectory) return Kind::Directory;
#endif
    return e.kind == Kind::Directory ? Kind::Directory : Kind::File;
}

void RemoveBelow(const fs::path& folder)
{
    // A read-only folder would keep its contents.
    if (const int error = detail::ApplyFolderAttributes(folder, detail::kPrivateFolderAttributes))
        Fail("Cannot remove " + Quote(folder), error);
    std::vector<Entry> entries;
    if (const int error = detail::ListFolder(folder, entries, false)) Fail("Cannot remove " + Quote(folder), error);
    for (const Entry& e : entries) {
        const fs::path path = folder / e.name;
        if (e.kind == Kind::Directory) RemoveBelow(path);
        if (const int error = detail::Remove(path, RemovalKind(e))) Fail("Cannot remove " + Quote(path), error);
    }
}

}  // namespace

bool RemoveEmptyFolder(const fs::path& folder)
{
    Entry entry;
    if (detail::Inspect(folder, entry) != 0 || entry.kind != Kind::Directory) return false;
    // The system refuses a folder that holds anything, so nothing that appears meanwhile is lost.
    return detail::Remove(folder, Kind::Directory) == 0;
}

bool SameFolder(const fs::path& a, const fs::path& b)
{
    const fs::path x = Normal(a), y = Normal(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), detail::SameName);
}

bool IsBelow(const fs::path& item, const fs::path& folder)
{
    const fs::path x = Normal(item), dir = Normal(folder);
    const auto [d, i] = std::mismatch(dir.begin(), dir.end(), x.begin(), x.end(), detail::SameName);
    return d == dir.end() && i != x.end();
}

fs::path LinkOnTheWay(const fs::path& root, const fs::path& relative)
{
    fs::path at = root;
    fs::path rest = relative.parent_path();
    for (const fs::path& name : rest) {
        if (name.empty()) continue;
        at /= name;
        Entry entry;
        if (detail::Inspect(at, entry) != 0) return {};
        if (entry.kind == Kind::Link) return at;
    }
    return {};
}

void RemoveTree(const fs::path& path)
{
    Entry entry;
    if (const int error = detail::Inspect(path, entry)) {
        if (detail::IsNotFound(error)) return;
        Fail("Cannot remove " + Quote(path), error);
    }
    if (entry.kind == Kind::Directory) RemoveBelow(path);
    if (const int error = detail::Remove(path, RemovalKind(entry))) Fail("Cannot remove " + Quote(path), error);
}

}  // namespace vantorel::platform
