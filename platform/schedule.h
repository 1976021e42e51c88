// What keeping the plug-in folders clean after every update needs of the system, and only
// Windows has: the Task Scheduler, folders that only administrators can write to, and the
// Application event log. Behind this interface, so that what is installed, in which order, and
// what a failure leaves behind are tested with a host of the tests' own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vantorel::platform {

struct TaskState {
    bool exists = false;
    std::optional<LocalTime> lastRun;  // empty: never run
    std::int32_t lastResult = 0;       // the program's exit code, or the scheduler's HRESULT
    std::string definition;            // the task's XML as the scheduler holds it now
};

class ScheduleHost {
public:
    virtual ~ScheduleHost() = default;

    [[nodiscard]] virtual bool Elevated() = 0;
    // The program that runs now, and where a copy of it and the saved choices go:
    // %ProgramFiles%\Vantorel and %ProgramData%\Vantorel.
    [[nodiscard]] virtual fs::path RunningProgram() = 0;
    [[nodiscard]] virtual fs::path ProgramFolder() = 0;
    [[nodiscard]] virtual fs::path DataFolder() = 0;
    // The logged-on user, as the task's principal names it ("DOMAIN\user").
    [[nodiscard]] virtual std::string UserId() = 0;
    [[nodiscard]] virtual LocalTime Now() = 0;

    // Creates folder so that only Administrators and SYSTEM may write to it, owned by
    // Administrators; a folder that is already so is used as it is. A link or junction in its
    // place, or a folder that anyone else may write to, is refused (SystemError), since the
    // task would run what such a folder holds with the highest privileges.
    virtual void MakeProtectedFolder(const fs::path& folder) = 0;
    // Writes a whole file into a protected folder: under a new name first, then into place in
    // one step. Neither name is ever followed through a link. Throws SystemError.
    virtual void WriteProtectedFile(const fs::path& file, std::string_view bytes) = 0;
    // Deletes a file (a link itself, never its target); nothing there is fine. Throws SystemError.
    virtual void RemoveFile(const fs::path& file) = 0;
    // Deletes an empty folder; false when it is not empty; nothing there is fine.
    virtual bool RemoveFolderIfEmpty(const fs::path& folder) = 0;

    // Registers (or replaces) the task `name` in the scheduler's folder `folder` ("\Vantorel")
    // from its XML text. Throws SystemError with the scheduler's words.
    virtual void RegisterTask(const std::string& folder, const std::string& name, const std::string& xml) = 0;
    [[nodiscard]] virtual TaskState QueryTask(const std::string& folder, const std::string& name) = 0;
    // Deletes the task, and its folder once empty; false when there was no such task.
    virtual bool DeleteTask(const std::string& folder, const std::string& name) = 0;
};

// This system's host; nullptr where there is none (everywhere but Windows).
ScheduleHost* SystemScheduleHost();

enum class EventKind { Information, Error };
// One event from the source "Vantorel" in the Application event log. Best effort: a log that
// refuses the event, or a system without one, changes nothing.
void ReportToEventLog(EventKind kind, std::string_view text);

}  // namespace vantorel::platform
