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
