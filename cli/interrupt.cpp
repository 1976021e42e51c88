#include "cli/interrupt.h"

#include <atomic>
#include <cstddef>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace vantorel::cli {

namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

#ifdef _WIN32
std::atomic<HANDLE> g_finished{nullptr};  // set when the guard is gone

#else
constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int signal)
{
    if (g_requested.exchange(true)) {
        // The second one: as if no guard were there.
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            if (kSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
        }
        ::raise(signal);
    }
}
#endif

}  // namespace

bool InterruptRequested()
{
    return g_requested.load();
}

void RequestInterrupt()
{
    g_requested.store(true);
}

#ifdef _WIN32
int __stdcall ConsoleInterruptHandler(unsigned long event)
{
    if (g_requested.exchange(true) && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT))
        return FALSE;  // the second press: the system's own handler ends the program
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The program ends when this returns: give the run its last item and its end first.
        if (const HANDLE finished = g_finished.load()) WaitForSingleObject(finished, 4500);
    }
    return TRUE;
}

InterruptGuard::InterruptGuard()
{
    g_requested.store(false);
    if (const HANDLE old = g_finished.exchange(CreateEventW(nullptr, TRUE, FALSE, nullptr))) CloseHandle(old);
    SetConsoleCtrlHandler(&ConsoleInterruptHandler, FALSE);  // once, however many guards came before
    SetConsoleCtrlHandler(&ConsoleInterruptHandler, TRUE);
}

InterruptGuard::~InterruptGuard()
{
    if (const HANDLE finished = g_finished.load()) SetEvent(finished);
    // Not removed while a close may be waiting on it; a handler with nothing to guard only says yes.
    if (!g_requested.load()) {
        SetConsoleCtrlHandler(&ConsoleInterruptHandler, FALSE);
        if (const HANDLE finished = g_finished.exchange(nullptr)) CloseHandle(finished);
    }
}
#else
InterruptGuard::InterruptGuard()
{
    g_requested.store(false);
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

InterruptGuard::~InterruptGuard()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}
#endif

}  // namespace vantorel::cli
