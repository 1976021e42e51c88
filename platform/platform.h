// The only door to the operating system. Everything else in the core is plain data in, plain
// data out, and builds on Windows (win32.cpp) and on Linux (posix*.cpp) alike. The rules of
// moving and listing are written once (moves.cpp) over a few primitives of each system.
//
// Texts are UTF-8 std::string; paths are std::filesystem::path (wide on Windows, so a name
// that is not valid UTF-16 still works for file operations). Failures throw SystemError,
// whose message is the text the user should read: what failed, the paths in quotes and the
// system's own text, e.g. Cannot move "C:\a.dll" to "D:\a.dll": <the system's text>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorel::platform {

namespace fs = std::filesystem;

// An operating-system failure. what() is the full message for the user; code() the system's
// error number (GetLastError on Windows, errno elsewhere; 0 when there is none); reason(), where
// given, the cause alone without what failed (the system's text, or a rule of ours such as a
// size limit), for callers that word the failure themselves.
class SystemError : public std::runtime_error {
public:
    SystemError(const std::string& message, int code, std::string reason = {})
        : std::runtime_error(message), code_(code), reason_(std::move(reason))
    {
    }
    [[nodiscard]] int code() const noexcept { return code_; }
    [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

private:
    int code_;
    std::string reason_;
};

// The system's own text for an error number (FormatMessageW / strerror), without a trailing
// line break or full stop added by us.
std::string SystemErrorText(int code);

// --- Texts --------------------------------------------------------------------------------
// UTF-8 to and from the wide strings of the Win32 boundary. Invalid input becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
// The system's ANSI code page (CP_ACP; the locale's character set on Linux) to and from UTF-8.
// A character the code page lacks becomes what the system's standard conversion makes of it
// (on Windows a best-fit letter or "?", e.g. Ω becomes "O" in 1252; on Linux "?"). Bytes that
// are invalid in the code page become U+FFFD.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// A path as UTF-8 text, for logs, messages and key comparisons.
std::string PathToUtf8(const fs::path& p);
fs::path PathFromUtf8(std::string_view utf8);

// --- Locale -------------------------------------------------------------------------------
// The user's default locale, ignoring case, in word-sort mode (hyphens and apostrophes weigh
// less than letters and digits). Negative, zero or positive, like strcmp. Texts that differ
// only in letter case compare equal, so sort with std::stable_sort for a repeatable order.
// On Linux an approximation with the same promises: compare case-folded with hyphens and
// apostrophes set aside (blanks and punctuation before digits before letters, a Latin-1 letter
// with a diacritic right after its base letter), then the diacritics, then the text with fewer
// hyphens and apostrophes first.
int CompareIgnoreCase(std::string_view a, std::string_view b);
// A key whose byte order (std::string's comparison) is CompareIgnoreCase's order: two texts
// compare less, equal or greater exactly as their keys do. Sorting many texts by keys made once
// each saves building both sides again on every comparison (LCMapStringEx with LCMAP_SORTKEY
// and CompareIgnoreCase's flags on Windows). Keys are for comparing only, not for showing or
// storing: they differ between systems and locales.
std::string SortKey(std::string_view text);
// Lower-casing with the user's default locale (linguistic casing). On Linux under the "C" or
// "POSIX" locale, Unicode's own case mapping, so that Ä and Σ still become ä and σ.
std::string LocaleLower(std::string_view text);

// --- Clock --------------------------------------------------------------------------------
struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime Now();
// The user's regional short date, a blank and long time; the date alone at exact midnight
// (hours, minutes, seconds and milliseconds all zero).
std::string RegionalStamp(const LocalTime& t);
// "yyyymmdd_hhnnss", for folder and file names.
std::string CompactStamp(const LocalTime& t);

// --- Process and shell --------------------------------------------------------------------
// True when the process runs with an elevated token (effective uid 0 on Linux).
bool IsElevated();
// The user's Desktop and Documents folders; empty when the system cannot tell.
fs::path DesktopFolder();
fs::path DocumentsFolder();
// Hands an address to the default browser; failures pass silently.
void OpenUrl(std::string_view url);

// --- Files --------------------------------------------------------------------------------
// What ReadWholeFile takes at most unless told otherwise: far more than any profile or
// configuration a user has, far less than would exhaust memory.
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t{64} << 20;

// Reads a whole file. The file is opened with read sharing only, so a file that another
// program holds open for writing cannot be opened. Only a regular file is read: a folder, a
// pipe or a device is refused at once, without waiting for a writer and without reading. A
// file of more than maxBytes is refused too, also one that grows past it while it is read.
// Throws SystemError "Cannot read "<path>": <reason>", with reason() set: the system's text,
// "Not a regular file", or "Larger than 64 MiB" (the limit as given).
std::string ReadWholeFile(const fs::path& file, std::uint64_t maxBytes = kMaxReadBytes);
// Writes a whole file so that the old content survives any failure: the bytes go to a
// temporary file beside the target, which then replaces the target in one step.
void WriteWholeFileAtomically(const fs::path& file, std::string_view bytes);

// Creates a folder with every missing parent; an existing folder is fine. Throws SystemError
// "Cannot create "<path>": <the system's text>" naming the folder that could not be made.
void CreateDirectories(const fs::path& folder);
// Creates exactly this folder, in a parent that exists: true when this call made it, false when
// the name was taken already, by a folder, a file or a link. Two callers racing for one name
// never both get true. Throws SystemError "Cannot create "<path>": ..." for any other failure.
bool CreateNewDirectory(const fs::path& folder);

enum class EntryKind { Files, Directories };
// Every file (or every directory) below root, at any depth, whose name ends in extension
// (".dll", ".vst3"; letters compared ignoring ASCII case). Depth-first pre-order: a directory's
// entries in the order the file system returns them, a matching directory before its own
// contents, and the walk descends into matched directories too. Symbolic links and junctions
// are listed by the same rule (a link to a directory counts as a directory) but never followed,
// so a loop cannot hang the walk. Throws SystemError when root, or any directory below it,
// cannot be listed (for example because it vanished during the walk).
std::vector<fs::path> ListRecursive(const fs::path& root, std::string_view extension, EntryKind kind);

// What an item holds, counted without following a link: enough to tell a whole copy of it from
// a partial one. A file, a link or anything else that is no folder is one file (its bytes only
// when it is a regular file); a folder counts what lies below it, not itself.
struct TreeSize {
    std::uint64_t files = 0;    // files, links and other entries
    std::uint64_t folders = 0;  // folders below the item
    std::uint64_t bytes = 0;
    bool operator==(const TreeSize&) const = default;
};
struct ListedItem {
    fs::path::string_type relative;  // below the folder listed, with the system's separator
    TreeSize size;                   // as the walk met it; zero unless sizes were asked for
};
// ListRecursive's items, in its order, each by its place below root. With sizes, each item is
// counted in the same walk that found it, which enters every folder anyway: no second walk per
// item, and on Windows no look at any entry beyond its listing.
std::vector<ListedItem> ListItems(const fs::path& root, std::string_view extension, EntryKind kind, bool sizes);

// What lies at a path, as the walks and checks below see it: the entry itself, never what a
// link points to. These take paths of any length on Windows, where the C++ library's own
// queries stop at 260 characters.
enum class ItemKind { None, File, Folder, Link, Other };
struct ItemInfo {
    ItemKind kind = ItemKind::None;
    bool linkToFolder = false;   // a link (or junction) whose target is a folder
    std::uint64_t size = 0;      // files only
};
// ItemKind::None when nothing is there. Throws SystemError "Cannot read "<path>": <reason>"
// when the system cannot tell.
ItemInfo Look(const fs::path& path);

struct WalkedEntry {
    fs::path relative;  // below the folder walked
    ItemInfo info;
};
// Every entry below folder, at any depth (depth-first pre-order), or only its own entries when
// recursive is false. Links are listed, never followed. Throws SystemError "Cannot read
// "<folder>": <reason>" when folder, or a folder below it, cannot be listed.
std::vector<WalkedEntry> Walk(const fs::path& folder, bool recursive = true);

// The TreeSize of a folder: what lies below it, counted as Walk would list it but without keeping
// the entries. Links are counted, never followed. Throws SystemError "Cannot read "<folder>":
// <reason>" as Walk does.
TreeSize CountTree(const fs::path& folder);
// What lies at a path and its TreeSize (zero when nothing is there). With folderFirst, a folder
// is counted from one opening of it where the system allows it, which costs a failed opening
// when it is no folder; without, the path is looked at first. The answer is the same either way.
// Throws SystemError "Cannot read "<path>": ..." when the system cannot tell what is there, or a
// folder cannot be counted.
struct SizedItem {
    ItemInfo info;
    TreeSize size;
};
SizedItem LookAndSize(const fs::path& path, bool folderFirst = true);

// The names of one folder's entries as the system lists them, without looking at the entries.
// Throws SystemError "Cannot read "<folder>": <reason>" when the folder cannot be listed.
std::vector<fs::path::string_type> EntryNames(const fs::path& folder);

// True when both are regular files with the same bytes. False when either cannot be read.
bool SameFileBytes(const fs::path& a, const fs::path& b);

// True when both paths lie on the same volume (Windows: same root and volume; Linux: same device).
// Paths that do not exist yet are judged by their nearest existing parent.
bool SameVolume(const fs::path& a, const fs::path& b);
// True when both paths name one place as this system compares names (ignoring case on Windows),
// without looking at the disk.
bool SamePlace(const fs::path& a, const fs::path& b);

// A move across volumes never gives a partial item a real name, in either place: the copy
// grows beside its destination under a name that no plug-in host and no clean-up listing takes
// for a plug-in, and is renamed into place only when it is complete and checked; the source is
// then first renamed beside itself, and only then deleted. A run that is killed leaves at most
// these two remnants, which recovery can find from the item's two paths alone.
inline fs::path PartialCopyPath(const fs::path& to)
{
    return fs::path(to.native() + fs::path(".vantorel-partial").native());
}
inline fs::path DeletingPath(const fs::path& from)
{
    return fs::path(from.native() + fs::path(".vantorel-deleting").native());
}

// Called now and then on the copying thread while a file is copied (a move across volumes),
// between chunks of it: a program that moves on its window's thread lets the window repaint
// and answer there, so one large item does not leave it unanswered. It must not throw, nor start
// file operations of its own. Empty by default; an empty function removes it.
void SetCopyHeartbeat(std::function<void()> heartbeat);
// Calls the heartbeat, if any; for the copy loops of this layer.
void CopyHeartbeat() noexcept;

// How far the move across volumes in hand has come, for the heartbeat to show: it copies the
// item's entries, checks the copy, then deletes the source's entries. Stage None outside such a
// move (a rename within a volume is one step and reports nothing).
struct MoveProgress {
    enum class Stage { None, Copying, Checking, Deleting };
    Stage stage = Stage::None;
    std::uint64_t entriesDone = 0, entries = 0;  // files and folders of the item
    std::uint64_t bytesDone = 0, bytes = 0;      // of the file being copied now
};
[[nodiscard]] const MoveProgress& CurrentMoveProgress() noexcept;
// For this layer's move and copy loops; each call beats the heartbeat too.
void ReportMoveProgress(const MoveProgress& progress) noexcept;
void ReportCopiedBytes(std::uint64_t done, std::uint64_t total) noexcept;

// A move across volumes goes through these steps, each one a single rename or a deletion:
//   1. the copy grows as PartialCopyPath(to) (its folders only for us until it is complete);
//   2. it is checked against the source (every entry, every file's size), its folders get their
//      attributes, and it is renamed to `to`;
//   3. `from` is renamed to DeletingPath(from);
//   4. DeletingPath(from) is deleted, deepest entries first.
// So a move that was killed leaves one of these, and nothing else under either path's name:
//   a. `from` whole, and perhaps PartialCopyPath(to), complete or not        (killed in 1 or 2);
//   b. `from` whole and `to` whole                                            (between 2 and 3);
//   c. `to` whole, and DeletingPath(from) whole or partly deleted             (in 4).
// `to` and `from` always hold the whole item or nothing. A PartialCopyPath never holds more
// than the source; a DeletingPath exists only once `to` is complete. A failure that is reported
// (SystemError) has undone what it could: the item is whole in exactly one place, unless the
// message says what stayed ("Copied ..., but cannot remove ...", "... stays as well", "cannot
// remove the partial copy ..."). A remnant with either name that is already there is never
// replaced or removed by a move: the move fails, naming it.

// Moves one file. Never replaces an existing destination (moving a file onto itself is refused
// the same way). Across volumes it follows the steps above; a symbolic link is refused there,
// since its target's bytes are not the link. Throws SystemError.
void MoveFileNoReplace(const fs::path& from, const fs::path& to);
// Moves a directory tree. Never replaces; fails when source and destination are the same path
// or the destination lies inside the source. Within a volume a rename (of a link to a folder,
// the link itself); across volumes the steps above. A tree that is, or contains, a link or a
// special file is refused across volumes before anything is copied. If the source cannot be set
// aside, or nothing of it can be deleted, it is renamed back if need be and the copy is taken
// away again; once part of the source is gone, the complete copy stays and the error says
// "Copied ... but cannot remove ...": nothing is ever lost. Throws SystemError.
void MoveDirectoryNoReplace(const fs::path& from, const fs::path& to);

// Waits until what was made, renamed or removed in each folder is on the disk, so that it
// survives a lost machine (POSIX: each folder synced; Windows: nothing, since its file systems
// journal names in order and the next flush of a file takes them along). A folder that is gone
// is passed over. Throws SystemError "Cannot write "<folder>": <the system's text>".
void SyncFolders(const std::vector<fs::path>& folders);

// Deletes what lies at path, a folder with everything below it, read-only entries too, never
// following a link. Nothing there is fine. Throws SystemError naming the entry that stayed.
void RemoveTree(const fs::path& path);

// Removes a folder only while it is empty: false when it holds anything, is not there or cannot
// be removed. Never throws SystemError; a tidy-up that cannot happen leaves the folder.
bool RemoveEmptyFolder(const fs::path& folder);

// --- Names --------------------------------------------------------------------------------
// Paths taken as absolute, normalised and without a trailing separator, their names compared as
// this system compares them (ignoring case on Windows). Names only: nothing on the disk is read.
bool SameFolder(const fs::path& a, const fs::path& b);
// True when item lies below folder, at any depth, and is not the folder itself.
bool IsBelow(const fs::path& item, const fs::path& folder);
// IsBelow's answer for many items against one folder. Where this system's names allow it (not on
// Windows, whose full path of a name depends on the name itself), items that share a parent
// folder share the work: the parent is worked out once.
class BelowFolder {
public:
    explicit BelowFolder(fs::path folder) : folder_(std::move(folder)) {}
    bool operator()(const fs::path& item);

private:
    fs::path folder_;
    std::map<fs::path::string_type, bool> byParent_;
};
// The first folder on the way from root to root / relative that is a link or a junction (root
// itself and the last name are not looked at); empty when there is none, also when the way ends
// early at a name that does not exist.
fs::path LinkOnTheWay(const fs::path& root, const fs::path& relative);

}  // namespace vantorel::platform
