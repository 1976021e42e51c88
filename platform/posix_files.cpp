// The platform layer on Linux: the file system's primitives beneath the portable rules of
// moves.cpp and create_folders.cpp, and the volume a path lies on.
#include "platform/fault.h"
#include "platform/posix.h"
#include "platform/primitives.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace vantorel::platform {

namespace detail {

const int kErrorExists = EEXIST;
const int kErrorNotDirectory = ENOTDIR;
const int kErrorOtherVolume = EXDEV;
const std::uint32_t kPrivateFolderAttributes = S_IFDIR | 0700;

bool IsNotFound(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

bool SameName(const fs::path& a, const fs::path& b)
{
    return a == b;
}

namespace {

// What st says of an entry; whether a link leads to a folder, `target` tells.
template <class Target>
void Describe(const struct stat& st, Entry& entry, Target target)
{
    entry.kind = S_ISREG(st.st_mode)   ? Kind::File
                 : S_ISDIR(st.st_mode) ? Kind::Directory
                 : S_ISLNK(st.st_mode) ? Kind::Link
                                       : Kind::Other;
    entry.size = static_cast<std::uint64_t>(st.st_size);
    entry.attributes = st.st_mode;
    if (entry.kind == Kind::Link) {
        struct stat pointed {};
        entry.linkToDirectory = target(pointed) == 0 && S_ISDIR(pointed.st_mode);
    }
}

void Describe(const fs::path& path, const struct stat& st, Entry& entry)
{
    Describe(st, entry, [&](struct stat& pointed) { return ::stat(path.c_str(), &pointed); });
}

enum class Looks { None, Files, All };

// The entries of an open folder; each entry is looked at through the folder itself, which
// spares the system walking the folder's whole path again for every entry. Only the entries
// `looks` asks for (and those the listing cannot name the kind of) are looked at.
int ListOpenFolder(DIR* dir, std::vector<Entry>& out, Looks looks)
{
    const int fd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* found = ::readdir(dir);
        if (found == nullptr) return errno;
        const std::string_view name = found->d_name;
        if (name == "." || name == "..") continue;
        Entry entry;
        entry.name = name;
        const auto pointedTo = [&](struct stat& pointed) { return ::fstatat(fd, found->d_name, &pointed, 0); };
        // The listing itself says what each entry is; only a file system that does not, or a
        // caller that needs sizes, costs a look at the entry.
        const unsigned char type = found->d_type;
        const bool look = looks == Looks::All || (looks == Looks::Files && type == DT_REG);
        switch (look ? static_cast<unsigned char>(DT_UNKNOWN) : type) {
        case DT_REG: entry.kind = Kind::File; break;
        case DT_DIR: entry.kind = Kind::Directory; break;
        case DT_UNKNOWN: {
            struct stat st {};
            if (::fstatat(fd, found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;  // gone since readdir
                return errno;
            }
            Describe(st, entry, pointedTo);
            break;
        }
        case DT_LNK: {
            entry.kind = Kind::Link;
            struct stat target {};
            entry.linkToDirectory = pointedTo(target) == 0 && S_ISDIR(target.st_mode);
            break;
        }
        default: entry.kind = Kind::Other; break;
        }
        out.push_back(std::move(entry));
    }
}

int ListFolderAt(const char* folder, std::vector<Entry>& out, Looks looks)
{
    out.clear();
    DIR* dir = ::opendir(folder);
    if (dir == nullptr) return errno;
    std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, ::closedir);
    return ListOpenFolder(dir, out, looks);
}

}  // namespace

int Inspect(const fs::path& path, Entry& out)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    out = {};
    Describe(path, st, out);
    return 0;
}

int ListFolder(const fs::path& folder, std::vector<Entry>& out, bool details)
{
    return ListFolderAt(folder.c_str(), out, details ? Looks::All : Looks::None);
}

int ListFolder(const fs::path::string_type& folder, std::vector<Entry>& out, bool fileSizes)
{
    return ListFolderAt(folder.c_str(), out, fileSizes ? Looks::Files : Looks::None);
}

namespace {
// The result of an operation the seam was told of.
int Done(int error)
{
    fault::After(error);
    return error;
}
int CopyOneFileNow(const fs::path& from, const fs::path& to);
int RenameNoReplaceNow(const fs::path& from, const fs::path& to);
}  // namespace

int CreateFolder(const fs::path& folder, bool ownerOnly)
{
    if (const int error = fault::Before(fault::Operation::CreateFolder, folder)) return error;
    return Done(::mkdir(folder.c_str(), ownerOnly ? 0700 : 0777) == 0 ? 0 : errno);
}

int CopyOneFile(const fs::path& from, const fs::path& to)
{
    if (const int error = fault::Before(fault::Operation::Copy, from, to)) return error;
    const int error = CopyOneFileNow(from, to);
    // What was written stays for the caller to remove, so it counts as made; a name that was
    // taken before is not ours.
    Entry made;
    fault::After(error == EEXIST || (error != 0 && Inspect(to, made) != 0) ? error : 0);
    return error;
}

namespace {
int CopyOneFileNow(const fs::path& from, const fs::path& to)
{
    // O_NONBLOCK: opening a fifo must not wait for a writer; it is refused below.
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (in.get() < 0) return errno;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) return errno;

    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        if ((error = fault::Before(fault::Operation::Write)) != 0) break;
        if ((error = WriteAll(out.get(), std::string_view(buffer, static_cast<size_t>(n)))) != 0) break;
        CopyHeartbeat();
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (error == 0 && ::fchmod(out.get(), st.st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::futimens(out.get(), times) != 0) error = errno;
    if (error == 0 && ::fsync(out.get()) != 0) error = errno;
    if (const int closeError = out.close(); error == 0) error = closeError;
    return error;
}

}  // namespace

int Remove(const fs::path& path, Kind kind)
{
    if (const int error = fault::Before(fault::Operation::Delete, path)) return error;
    return Done((kind == Kind::Directory ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0 ? 0 : errno);
}

int RenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (const int error = fault::Before(fault::Operation::Rename, from, to)) return error;
    return Done(RenameNoReplaceNow(from, to));
}

namespace {
int RenameNoReplaceNow(const fs::path& from, const fs::path& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only a file system without the flag sends us to the fallbacks below.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        // link fails when the name is taken, so no window exists in which a file is replaced.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return 0;
            const int error = errno;
            ::unlink(to.c_str());
            return error;
        }
        if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) return errno;
    }
    // Last resort for directories (and file systems without hard links): a check, then rename.
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

// rename(2) says EXDEV itself: no look at either volume is needed first.
int RenameWithinVolume(const fs::path& from, const fs::path& to, const Entry* /*source*/)
{
    return RenameNoReplace(from, to);
}

int ApplyFolderAttributes(const fs::path& folder, std::uint32_t attributes)
{
    if (const int error = fault::Before(fault::Operation::Attributes, folder)) return error;
    return Done(::chmod(folder.c_str(), attributes & 07777) == 0 ? 0 : errno);
}

int SyncFolder(const fs::path& folder)
{
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return errno;
    // A file system that cannot sync a folder (EINVAL) keeps its names some other way.
    if (::fsync(dir.get()) != 0 && errno != EINVAL) return errno;
    fault::Synced(folder);
    return 0;
}

// --- Whole files --------------------------------------------------------------------------

const char* const kTemporaryPrefix = ".";

OpenFile::~OpenFile()
{
    if (fd >= 0) ::close(fd);
}

int OpenFile::Close()
{
    const int was = std::exchange(fd, -1);
    return was >= 0 && ::close(was) != 0 ? errno : 0;
}

int OpenToRead(const fs::path& file, OpenFile& out, bool& regular, std::uint64_t& size)
{
    // The type is looked at before the open, because opening some devices already does
    // something, and again on the open descriptor, which is what is read. Non-blocking, so
    // that a pipe without a writer cannot hold the open.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return errno;
    regular = S_ISREG(st.st_mode);
    if (!regular) return 0;
    out.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (out.fd < 0) return errno;
    if (::fstat(out.fd, &st) != 0) return errno;
    regular = S_ISREG(st.st_mode);
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int ReadSome(OpenFile& file, char* buffer, std::size_t want, std::size_t& got)
{
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        got = static_cast<std::size_t>(n);
        return 0;
    }
}

int CreateNewFile(const fs::path& file, OpenFile& out)
{
    out.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return out.fd < 0 ? errno : 0;
}

int WriteBytes(OpenFile& file, std::string_view bytes)
{
    return WriteAll(file.fd, bytes);
}

int FlushToDisk(OpenFile& file)
{
    return ::fsync(file.fd) == 0 ? 0 : errno;
}

int RenameReplacing(const fs::path& from, const fs::path& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void FlushFolder(const fs::path& folder) noexcept
{
    // The rename itself reaches the disk with the folder.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

void DiscardFile(const fs::path& file) noexcept
{
    ::unlink(file.c_str());
}

unsigned long ProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

int OpenForReading(const fs::path& file, std::intptr_t& handle)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return errno;
    handle = fd;
    return 0;
}

int ReadSome(std::intptr_t handle, char* buffer, std::size_t size, std::size_t& read)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle), buffer, size);
        if (got >= 0) {
            read = static_cast<std::size_t>(got);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

void CloseFile(std::intptr_t handle)
{
    ::close(static_cast<int>(handle));
}

}  // namespace detail

bool SameVolume(const fs::path& a, const fs::path& b)
{
    const auto device = [](const fs::path& p) {
        std::error_code ec;
        fs::path at = fs::absolute(p, ec);
        if (ec) detail::Fail("Cannot find the volume of " + detail::Quote(p), ec.value());
        for (;;) {
            struct stat st {};
            if (::stat(at.c_str(), &st) == 0) return st.st_dev;
            if (errno != ENOENT && errno != ENOTDIR) detail::Fail("Cannot find the volume of " + detail::Quote(p), errno);
            if (!at.has_relative_path()) detail::Fail("Cannot find the volume of " + detail::Quote(p), errno);
            at = at.parent_path();
        }
    };
    return device(a) == device(b);
}

namespace {

// Counts below an open folder, each entry looked at through the folder's own handle: a short
// look for the kernel, and a folder that turns into a link meanwhile is not entered. The folder is
// read to its end before any folder below it is opened, so one buffer serves the whole count.
// Takes fd, which is the folder top / trail. Returns 0 or the error, with failed naming what
// could not be read (made only then).
int CountBelow(int fd, const fs::path& top, std::vector<std::string>& trail, std::span<char> buffer, TreeSize& count,
               fs::path& failed)
{
    const detail::Fd folder(fd);
    const auto fail = [&](std::string_view name, int error) {
        failed = top;
        for (const std::string& on : trail) failed /= on;
        if (!name.empty()) failed /= name;
        return error;
    };
    std::vector<std::string> below;
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
        if (got < 0) return fail({}, errno);
        if (got == 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* found = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
            at += found->d_reclen;
            const std::string_view name = found->d_name;
            if (name == "." || name == "..") continue;
            unsigned char type = found->d_type;
            struct stat st {};
            if (type == DT_REG || type == DT_UNKNOWN) {
                if (::fstatat(fd, found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    const int error = errno;
                    if (error == ENOENT) continue;  // gone since the listing, as Walk leaves it out
                    return fail(name, error);
                }
                type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                ++count.folders;
                below.emplace_back(name);
            } else {
                ++count.files;
                if (type == DT_REG) count.bytes += static_cast<std::uint64_t>(st.st_size);
            }
        }
    }
    for (const std::string& name : below) {
        const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) return fail(name, errno);
        trail.push_back(name);
        if (const int error = CountBelow(inner, top, trail, buffer, count, failed)) return error;
        trail.pop_back();
    }
    return 0;
}

int OpenFolderToCount(const fs::path& folder)
{
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

TreeSize CountOpenFolder(int fd, const fs::path& folder)
{
    TreeSize count;
    alignas(struct dirent64) char buffer[16384];
    std::vector<std::string> trail;
    fs::path failed;
    if (const int error = CountBelow(fd, folder, trail, buffer, count, failed)) detail::FailRead(failed, error);
    return count;
}

}  // namespace

TreeSize CountTree(const fs::path& folder)
{
    const int fd = OpenFolderToCount(folder);
    if (fd < 0) {
        const int error = errno;
        detail::FailRead(folder, error);
    }
    return CountOpenFolder(fd, folder);
}

namespace detail {

// A folder opens as one; anything else (or a folder that cannot be opened) is left to a look.
std::optional<TreeSize> CountIfFolder(const fs::path& path)
{
    const int fd = OpenFolderToCount(path);
    if (fd < 0) return std::nullopt;
    return CountOpenFolder(fd, path);
}

}  // namespace detail

}  // namespace vantorel::platform
