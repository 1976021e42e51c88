#include "platform/fault.h"

#include <atomic>

namespace vantorel::platform::fault {

namespace {
std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> target{0};
std::atomic<int> failure{0};
std::atomic<bool> onwards{false};
std::atomic<bool> crash{false};

void Arm(long at, int error, bool onward, bool kill)
{
    counted = 0;
    target = at;
    failure = error;
    onwards = onward;
    crash = kill;
    armed = true;
}
}  // namespace

void ArmFailure(long at, int error, bool onward)
{
    Arm(at, error, onward, false);
}

void ArmCrash(long at)
{
    Arm(at, 0, false, true);
}

void Disarm()
{
    armed = false;
}

long Count()
{
    return counted;
}

int Before(Operation operation)
{
    if (!armed.load(std::memory_order_relaxed)) return 0;
    const long index = ++counted;
    if (target == 0 || index < target || (index > target && !onwards)) return 0;
    if (crash) throw Crash{operation, index};
    return failure;
}

}  // namespace vantorel::platform::fault
