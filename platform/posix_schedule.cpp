// Scheduled re-cleans are Windows's: here there is no host, and no event log to write to.
#include "platform/schedule.h"

namespace vantorel::platform {

ScheduleHost* SystemScheduleHost()
{
    return nullptr;
}

void ReportToEventLog(EventKind, std::string_view) {}

}  // namespace vantorel::platform
