// A file that only ever grows, one piece at a time, each piece handed to the system before the
// call returns and on the disk when asked: what a record written ahead of a move needs to survive
// a killed process or a lost machine.
#pragma once

#include <filesystem>
#include <string_view>

namespace vantorel::platform {

class AppendOnlyFile {
public:
    // Opens the file for appending, creating it when it does not exist. Throws SystemError.
    explicit AppendOnlyFile(const std::filesystem::path& file);
    ~AppendOnlyFile();
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    // Writes the bytes at the end, where they survive the process at once. With `durable`, the
    // call also waits until they are on the disk, so they survive a lost machine too (and so
    // does everything appended before). Throws SystemError.
    void Append(std::string_view bytes, bool durable = true);
    // Waits until everything appended is on the disk. Throws SystemError.
    void Sync();

private:
    std::filesystem::path file_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace vantorel::platform
