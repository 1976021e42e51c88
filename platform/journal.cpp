/*
 * Wraps one file opened for appending only, through a Windows handle or a POSIX descriptor chosen
 * at build time, and turns each failure into a SystemError. Append passes a hook in fault before
 * writing, writes every byte in a loop that survives short writes, then calls Sync when asked for
 * durability. Sync flushes to the disk and tells fault what was flushed. The constructor reports a
 * newly made file to fault.
 */
#include "platform/journal.h"

#include <system_error>

#include "platform/fault.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vantorel::platform {

namespace {

[[noreturn]] void Fail(std::string_view what, const std::filesystem::path& file, int code)
{
    // Builds "<what> "<path>": <system text>", e.g. Cannot write "j.log": <text>, keeping the
    // code.
    throw SystemError(std::string(what) + " \"" + PathToUtf8(file) + "\": " + SystemErrorText(code), code);
}

}  // namespace

#ifdef _WIN32

AppendOnlyFile::AppendOnlyFile(const std::filesystem::path& file) : file_(file)
{
    std::error_code ec;
    // Checked before opening, since opening with create hides whether the file was new; a failed
    // check counts as not existing.
    const bool existed = std::filesystem::exists(file, ec);
    HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        Fail("Cannot open", file, static_cast<int>(GetLastError()));
    handle_ = h;
    if (!existed) fault::Created(file);
}

AppendOnlyFile::~AppendOnlyFile()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

void AppendOnlyFile::Append(std::string_view bytes, bool durable)
{
    if (const int error = fault::Before(fault::Operation::Write, file_))
        Fail("Cannot write", file_, error);
    fault::After(0);
    while (!bytes.empty()) {
        // WriteFile takes a DWORD count, so at most 1 GiB goes per call: 3 GiB is written as three
        // 1 GiB chunks, each advanced by what was actually written.
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data(), chunk, &written, nullptr))
            Fail("Cannot write", file_, static_cast<int>(GetLastError()));
        bytes.remove_prefix(written);
    }
    if (durable) Sync();
}

void AppendOnlyFile::Sync()
{
    if (!FlushFileBuffers(static_cast<HANDLE>(handle_)))
        Fail("Cannot write", file_, static_cast<int>(GetLastError()));
    // The flush takes the volume's journal of names along, up to this point.
    fault::SyncedAll();
}

#else

AppendOnlyFile::AppendOnlyFile(const std::filesystem::path& file) : file_(file)
{
    std::error_code ec;
    const bool existed = std::filesystem::exists(file, ec);
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        Fail("Cannot open", file, errno);
    if (!existed) fault::Created(file);
}

AppendOnlyFile::~AppendOnlyFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void AppendOnlyFile::Append(std::string_view bytes, bool durable)
{
    if (const int error = fault::Before(fault::Operation::Write, file_))
        Fail("Cannot write", file_, error);
    // Even a write that fails part-way may have added bytes.
    fault::After(0);
    while (!bytes.empty()) {
        // write may take fewer bytes than given; the loop continues from where it stopped, and a
        // call cut short by a signal is retried.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail("Cannot write", file_, errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (durable) Sync();
}

void AppendOnlyFile::Sync()
{
    // EINVAL means the file cannot be synced at all, which is passed over rather than failing the
    // append.
    if (::fdatasync(fd_) != 0 && errno != EINVAL)
        Fail("Cannot write", file_, errno);
    fault::Synced(file_);
}

#endif

}  // namespace vantorel::platform
