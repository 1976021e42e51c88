// What the portable file code (moves.cpp, create_folders.cpp, whole_files.cpp) needs from each
// system, and the one home of the platform layer's messages. Not part of the platform interface.
//
// Every primitive does one thing and returns 0 or the system's error number (errno, or
// GetLastError on Windows); none of them throws, none of them tidies up after a failure (the
// portable code decides what to undo), and each one that changes the file system first asks the
// fault seam (fault.h) whether it should fail instead.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

namespace vantorel::platform::detail {

// --- Messages -----------------------------------------------------------------------------

inline std::string Quote(const fs::path& p)
{
    std::string quoted = "\"";
    quoted += PathToUtf8(p);
    quoted += '"';
    return quoted;
}

// "<context>: <the system's text>".
[[noreturn]] inline void Fail(const std::string& context, int code)
{
    throw SystemError(context + ": " + SystemErrorText(code), code);
}

// Worded alike on every system: "Cannot read "<path>": <reason>", with the reason also on its own.
[[noreturn]] inline void FailRead(const fs::path& file, int code, const std::string& reason)
{
    throw SystemError("Cannot read " + Quote(file) + ": " + reason, code, reason);
}

[[noreturn]] inline void FailRead(const fs::path& file, int code)
{
    FailRead(file, code, SystemErrorText(code));
}

// A failure of our own rules rather than of a system call.
[[noreturn]] inline void Refuse(const std::string& context, const std::string& reason)
{
    throw SystemError(context + ": " + reason, 0);
}

// --- Entries ------------------------------------------------------------------------------

enum class Kind { File, Directory, Link, Other };

struct Entry {
    fs::path::string_type name;      // within its folder; empty from Inspect
    Kind kind = Kind::Other;
    bool linkToDirectory = false;    // a link (or junction) whose target is a folder
    std::uint64_t size = 0;          // files; only where details were asked for
    std::uint32_t attributes = 0;    // the mode bits, or FILE_ATTRIBUTE_*; only with details
};

// Error numbers the portable code must recognise.
extern const int kErrorExists;         // the name is taken
extern const int kErrorNotDirectory;   // a folder was expected
extern const int kErrorOtherVolume;    // a rename cannot cross volumes
// Attributes that let us fill and empty a folder: what a copied folder has until its own.
extern const std::uint32_t kPrivateFolderAttributes;

// The name (or its parent) does not exist.
bool IsNotFound(int error);
// Two names of one item as this system compares names (ignoring case on Windows).
bool SameName(const fs::path& a, const fs::path& b);

// --- Primitives ---------------------------------------------------------------------------

// The entry itself, never what a link points to (though linkToDirectory says what it is).
int Inspect(const fs::path& path, Entry& out);
// One folder's entries in the order the system returns them, with their kinds from the listing
// itself; sizes and attributes only when details are asked for. An entry that vanishes while
// the folder is listed is left out.
int ListFolder(const fs::path& folder, std::vector<Entry>& out, bool details);
// What lies below path when it is a folder that can be counted from one opening of it; nothing
// when it is no folder or the system has no such way. Throws SystemError as CountTree does.
std::optional<TreeSize> CountIfFolder(const fs::path& path);
// The same for a folder given as the system's text (a walk that builds its paths as text spares
// itself parsing every path into its parts), with the sizes of files only when asked for:
// attributes are left out, and nothing but a file costs a look of its own.
int ListFolder(const fs::path::string_type& folder, std::vector<Entry>& out, bool fileSizes);
// A new folder. ownerOnly: only we may use it (a copy's folder, until it gets its own attributes).
int CreateFolder(const fs::path& folder, bool ownerOnly);
// A regular file's bytes, attributes and times under a new name, on the disk when it returns.
// Never replaces; on failure what was written stays for the caller to remove.
int CopyOneFile(const fs::path& from, const fs::path& to);
// Deletes a file or an empty folder (a read-only one too).
int Remove(const fs::path& path, Kind kind);
// Renames without ever replacing: a taken name, even the item's own, fails with kErrorExists.
int RenameNoReplace(const fs::path& from, const fs::path& to);
// The same, or kErrorOtherVolume when the two names lie on different volumes. `source`, if given,
// is what Inspect said of the source a moment ago, which spares looking at it again.
int RenameWithinVolume(const fs::path& from, const fs::path& to, const Entry* source = nullptr);
// A folder's attributes as Inspect or ListFolder reported them (those that can travel).
int ApplyFolderAttributes(const fs::path& folder, std::uint32_t attributes);
// Waits until the names made, renamed or removed in the folder are on the disk. Nothing to do
// where the file system journals names in order and a file's flush takes them along (Windows).
int SyncFolder(const fs::path& folder);

// --- Whole files --------------------------------------------------------------------------
// Beneath ReadWholeFile and WriteWholeFileAtomically. These leave the fault seam to the
// portable code, which asks it once for each whole write.

// A file this process opened; closed when it goes, errors ignored.
class OpenFile {
public:
    OpenFile() = default;
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Closes now: 0, or the error that closing reports for written data.
    int Close();
#ifdef _WIN32
    void* handle = nullptr;
#else
    int fd = -1;
#endif
};

// Opens a file for reading, shared with readers only. For a folder, a pipe or a device, regular
// is false and nothing waits or is read; size is what the system says, only a hint.
int OpenToRead(const fs::path& file, OpenFile& out, bool& regular, std::uint64_t& size);
// Up to want bytes; got is 0 at the end.
int ReadSome(OpenFile& file, char* buffer, std::size_t want, std::size_t& got);
// A new, empty file for writing; kErrorExists when the name is taken.
int CreateNewFile(const fs::path& file, OpenFile& out);
int WriteBytes(OpenFile& file, std::string_view bytes);
// Returns when what was written is on the disk.
int FlushToDisk(OpenFile& file);
// from takes the place of to in one step, replacing it; on the disk when it returns where the
// system offers that for a rename.
int RenameReplacing(const fs::path& from, const fs::path& to);
// Where a rename reaches the disk only with its folder, waits for that; elsewhere nothing.
void FlushFolder(const fs::path& folder) noexcept;
// Removes a temporary file of our own after a failed write. Outside the fault seam, so that a
// failure the seam injected into the write does not also leave the temporary file behind.
void DiscardFile(const fs::path& file) noexcept;
// This process's number, for names that two processes must not share.
unsigned long ProcessId();
// Put before a temporary file's name: a dot where that hides a file, nothing on Windows.
extern const char* const kTemporaryPrefix;

// A file opened for reading (other readers allowed, no writers), read in pieces until read
// comes back 0. The handle is the system's (HANDLE or descriptor) as a number.
int OpenForReading(const fs::path& file, std::intptr_t& handle);
int ReadSome(std::intptr_t handle, char* buffer, std::size_t size, std::size_t& read);
void CloseFile(std::intptr_t handle);

}  // namespace vantorel::platform::detail
