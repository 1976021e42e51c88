// A seam for tests: counts the operations of the platform layer that change the file system and
// makes the Nth one fail with a chosen error, or stops there as if the process were killed.
// Inert until a test arms it; the cost when unarmed is one atomic load per operation.
#pragma once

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
// Back to inert; the count is kept for Count().
void Disarm();
// The operations counted since the last Arm.
long Count();

// For the primitives: 0, or the error to report instead of doing the operation. Throws Crash.
int Before(Operation operation);

// Arms for one scope.
class Armed {
public:
    enum class Mode { FailOnce, FailOnward, Crash };
    Armed(long at, int error, Mode mode)
    {
        if (mode == Mode::Crash) {
            ArmCrash(at);
        } else {
            ArmFailure(at, error, mode == Mode::FailOnward);
        }
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    ~Armed() { Disarm(); }
};

}  // namespace vantorel::platform::fault
