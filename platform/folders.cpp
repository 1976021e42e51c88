#include <system_error>

#include "platform/platform.h"

namespace vantorel::platform {

namespace {
std::function<void()>& Heartbeat()
{
    static std::function<void()> heartbeat;
    return heartbeat;
}
}  // namespace

void SetCopyHeartbeat(std::function<void()> heartbeat) { Heartbeat() = std::move(heartbeat); }

void CopyHeartbeat() noexcept
{
    if (!Heartbeat()) return;
    try {
        Heartbeat()();
    } catch (...) {
        // A heartbeat that fails must not break the copy it only accompanies.
    }
}

void CreateDirectories(const fs::path& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return;
    // Parent by parent, so that the message names the folder that could not be made.
    if (folder.has_relative_path() && folder.has_parent_path() && folder.parent_path() != folder)
        CreateDirectories(folder.parent_path());
    if (!fs::create_directory(folder, ec) && ec)
        throw SystemError("Cannot create \"" + PathToUtf8(folder) + "\": " + ec.message(), ec.value());
}

}  // namespace vantorel::platform
