// Async-signal-safe handlers: write(2) and _exit(2) only.
#include "platform/posix/signals_posix.h"

#include <csignal>
#include <initializer_list>
#include <cstring>
#include <unistd.h>

static void (*s_stop)() = nullptr;

static void OnCrash(int)
{
    static const char text[] = "Exception detected during the unit tests!\n";
    ssize_t ignored = write(STDOUT_FILENO, text, sizeof text - 1);
    (void)ignored;
    _exit(1);
}

static void OnStop(int)
{
    if (s_stop != nullptr)
        s_stop();
}

void Signals_InstallHeadlessCrashHandlers()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
}

void Signals_InstallStopHandlers(void (*stop)())
{
    s_stop = stop;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}
