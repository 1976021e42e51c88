// A seam for tests: counts the operations of the platform layer that change the file system and
// makes the Nth one fail with a chosen error, or stops there as if the process were killed, or as
// if the machine lost power. Inert until a test arms it; the cost when unarmed is one atomic load
// per operation.
#pragma once

#include <filesystem>

namespace vantorel::platform::fault {

enum class Operation { Copy, Write, Delete, Rename, CreateFolder, Attributes };

// Thrown in place of the chosen operation to stand for a kill. It derives from nothing, so no
// handler for std::exception or SystemError runs and nothing is tidied up, as after a real kill.
struct Crash {
    Operation operation;
    long index;
};

// From now on, operation number `at` (counting from 1) fails with `error` (an errno value, or a
// GetLastError value on Windows) without being done; with onward, every later one fails too, as
// on a disk that has gone away. at = 0 only counts.
void ArmFailure(long at, int error, bool onward = false);
// From now on, operation number `at` throws Crash without being done.
void ArmCrash(long at);
// The same, and from now on every change is also kept apart until a wait for the disk covers it,
// so that LosePower can take away what a machine that lost power would not have kept. at = 0
// only counts and keeps apart.
void ArmPowerLoss(long at);
// Back to inert; the count is kept for Count(), and what was kept apart for LosePower.
void Disarm();
// The operations counted since the last Arm.
long Count();

// For the primitives: 0, or the error to report instead of doing the operation. Throws Crash.
int Before(Operation operation);
// The same for an operation on named entries (the copy's target for Copy, the file for a Write
// that appends, from and to for Rename), followed by After with the operation's result: armed
// for a power loss, the seam notes what to undo.
int Before(Operation operation, const std::filesystem::path& path, const std::filesystem::path& to = {});
void After(int error);
// A file made by opening it, which no counted operation covers.
void Created(const std::filesystem::path& file);

// Waits for the disk, as the primitives report them. Synced: the names made, renamed or removed
// in a folder, or a file's bytes, or a folder's own attributes, are on the disk. SyncedAll: a wait
// that takes every earlier change along, as a flush does on a file system that journals its names
// in order.
void Synced(const std::filesystem::path& path);
void SyncedAll();

// The power goes: every change since armed that no wait for the disk has covered is undone, the
// newest first (appended bytes cut off, renames turned back, what was made removed, what was
// removed put back), and the seam forgets them. Call it with the seam disarmed.
void LosePower();

// Arms for one scope.
class Armed {
public:
    enum class Mode { FailOnce, FailOnward, Crash, PowerLoss };
    Armed(long at, int error, Mode mode)
    {
        if (mode == Mode::Crash) {
            ArmCrash(at);
        } else if (mode == Mode::PowerLoss) {
            ArmPowerLoss(at);
        } else {
            ArmFailure(at, error, mode == Mode::FailOnward);
        }
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    ~Armed() { Disarm(); }
};

}  // namespace vantorel::platform::fault
