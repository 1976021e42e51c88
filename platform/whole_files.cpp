// Reading a whole file and replacing one in a single step: the rules (limits, messages, the
// temporary file and its fate) once, over the per-system primitives.
#include "platform/fault.h"
#include "platform/primitives.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vantorel::platform {

namespace {

using detail::FailRead;

constexpr const char* kNotRegularFile = "Not a regular file";

// "Larger than 64 MiB", or the exact count of bytes for a limit that is no whole MiB.
std::string TooLargeReason(std::uint64_t maxBytes)
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    if (maxBytes % kMiB == 0 && maxBytes != 0) return "Larger than " + std::to_string(maxBytes / kMiB) + " MiB";
    return "Larger than " + std::to_string(maxBytes) + (maxBytes == 1 ? " byte" : " bytes");
}

}  // namespace

std::string ReadWholeFile(const fs::path& file, std::uint64_t maxBytes)
{
    detail::OpenFile in;
    bool regular = true;
    std::uint64_t size = 0;
    if (const int error = detail::OpenToRead(file, in, regular, size)) FailRead(file, error);
    if (!regular) FailRead(file, 0, kNotRegularFile);
    if (size > maxBytes) FailRead(file, 0, TooLargeReason(maxBytes));

    // The size is only a hint: a file may grow while it is read, and some (those under /proc)
    // report none at all. The limit holds for what is actually read.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        // One byte past the limit is asked for, to tell a file of exactly maxBytes from a larger one.
        const std::uint64_t left = maxBytes - bytes.size();
        const std::size_t want = left >= sizeof buffer ? sizeof buffer : static_cast<std::size_t>(left) + 1;
        std::size_t got = 0;
        if (const int error = detail::ReadSome(in, buffer, want, got)) FailRead(file, error);
        if (got == 0) break;
        bytes.append(buffer, got);
        if (bytes.size() > maxBytes) FailRead(file, 0, TooLargeReason(maxBytes));
    }
    return bytes;
}

void WriteWholeFileAtomically(const fs::path& file, std::string_view bytes)
{
    static std::atomic<unsigned> counter{0};
    const std::string context = "Cannot write " + detail::Quote(file);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");

    // Beside the target, so that the last step is a rename within one folder; the process id and
    // a counter keep two writers, and two writes of one process, from sharing one.
    fs::path temp;
    detail::OpenFile out;
    for (int attempt = 0;; ++attempt) {
        fs::path name = detail::kTemporaryPrefix;
        name += file.filename();
        std::string suffix(1, '.');
        suffix += std::to_string(detail::ProcessId());
        suffix += '-';
        suffix += std::to_string(counter++);
        suffix += ".tmp";
        name += suffix;
        temp = folder / name;
        const int error = detail::CreateNewFile(temp, out);
        if (error == 0) break;
        if (error != detail::kErrorExists || attempt > 100) detail::Fail(context, error);
    }

    int error = fault::Before(fault::Operation::Write);
    if (error == 0) error = detail::WriteBytes(out, bytes);
    if (error == 0) error = detail::FlushToDisk(out);
    if (const int closeError = out.Close(); error == 0) error = closeError;
    if (error == 0) error = detail::RenameReplacing(temp, file);
    if (error != 0) {
        detail::DiscardFile(temp);
        detail::Fail(context, error);
    }
    detail::FlushFolder(folder);
}

}  // namespace vantorel::platform
