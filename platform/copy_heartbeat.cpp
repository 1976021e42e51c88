// What a long copy calls between its chunks, so that the front end showing it stays responsive.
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

namespace {
MoveProgress& Progress()
{
    static MoveProgress progress;
    return progress;
}
}  // namespace

const MoveProgress& CurrentMoveProgress() noexcept { return Progress(); }

void ReportMoveProgress(const MoveProgress& progress) noexcept
{
    Progress() = progress;
    CopyHeartbeat();
}

void ReportCopiedBytes(std::uint64_t done, std::uint64_t total) noexcept
{
    Progress().bytesDone = done;
    Progress().bytes = total;
    CopyHeartbeat();
}

void CopyHeartbeat() noexcept
{
    if (!Heartbeat()) return;
    try {
        Heartbeat()();
    } catch (...) {
        // A heartbeat that fails must not break the copy it only accompanies.
    }
}

}  // namespace vantorel::platform
