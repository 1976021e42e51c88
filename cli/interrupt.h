// Ctrl+C, Ctrl+Break and closing the console (a hang-up or termination on Linux) during a
// clean-up or a restore work as the window's Cancel: the command stops after the item in
// flight, and its log and run record say where. A second Ctrl+C ends the program at once, which
// leaves every item whole too; the record then settles the item in flight.
#pragma once

namespace vantorel::cli {

// While one lives, an interrupt asks the command to stop instead of ending the program. On
// Windows, closing the console waits (the few seconds the system grants) until the guard is
// gone, so the run's end is written before the program is ended.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// True once an interrupt came while a guard lived; a new guard starts without one.
bool InterruptRequested();
// What the handler does on the first interrupt; tests stand in for a signal with it.
void RequestInterrupt();

#ifdef _WIN32
// The console's handler itself, for tests: what SetConsoleCtrlHandler gets.
int __stdcall ConsoleInterruptHandler(unsigned long event);
#endif

}  // namespace vantorel::cli
