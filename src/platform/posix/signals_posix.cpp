// Async-signal-safe handlers: flags, write(2), poll(2), unlink/rmdir and
// _exit(2) only.
#include "platform/posix/signals_posix.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/process_dir.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void (*s_stop)() = nullptr;
volatile sig_atomic_t s_stopSignal = 0;
// When the first stop signal came (monotonic clock, ms). Only the stop
// handler writes it, and the stop signals block each other while it runs.
volatile int64_t s_stopTimeMs = 0;

// The same signal again within this long of the first is the same request
// sent twice (GNU timeout and service managers signal the process and then
// its whole group), not a person asking to end at once.
constexpr int64_t kRepeatWindowMs = 500;

int64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Shared with forked children: a child forked while the watch is on writes
// its pid here, the stop handler sets `stopped`; each side then looks at the
// other's field, so a signal racing the fork is seen by one of them.
struct ForkWatch {
    pid_t child;
    int stopped;
};
ForkWatch* s_forkWatch = nullptr;
volatile sig_atomic_t s_watchForks = 0;

void OnForkChild()
{
    if (s_watchForks == 0 || s_forkWatch == nullptr)
        return;
    __atomic_store_n(&s_forkWatch->child, getpid(), __ATOMIC_SEQ_CST);
    if (__atomic_load_n(&s_forkWatch->stopped, __ATOMIC_SEQ_CST) != 0)
        _exit(1);
}

void EndWatchedFork()
{
    if (s_forkWatch == nullptr)
        return;
    __atomic_store_n(&s_forkWatch->stopped, 1, __ATOMIC_SEQ_CST);
    pid_t child = __atomic_load_n(&s_forkWatch->child, __ATOMIC_SEQ_CST);
    if (s_watchForks != 0 && child > 0)
        kill(child, SIGKILL);
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "unknown signal";
    }
}

void WriteText(int fd, const char* text)
{
    ssize_t ignored = write(fd, text, std::strlen(text));
    (void)ignored;
}

void OnCrash(int sig)
{
    WriteText(STDOUT_FILENO, "Exception detected during the unit tests!\n");
    WriteText(STDERR_FILENO, "Fatal signal ");
    WriteText(STDERR_FILENO, SignalName(sig));
    WriteText(STDERR_FILENO, "\n");
    TempDirectory_RemoveNow();
    _exit(1);
}

// Outside headless mode a crash keeps its default action (and core dump);
// only the temporary folder goes first.
void OnCrashCleanUp(int sig)
{
    TempDirectory_RemoveNow();
    signal(sig, SIG_DFL);
    raise(sig);
}

// The crash handlers run on a stack of their own, so a run that exhausts its
// native stack is still reported instead of dying silently.
alignas(16) uint8_t s_crashStack[64 * 1024];

void InstallCrashHandler(void (*handler)(int))
{
    stack_t alternate{};
    alternate.ss_sp = s_crashStack;
    alternate.ss_size = sizeof s_crashStack;
    bool onStack = sigaltstack(&alternate, nullptr) == 0;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | (onStack ? SA_ONSTACK : 0);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
}

void OnStop(int sig)
{
    if (s_stopSignal != 0) {
        if (sig == s_stopSignal && MonotonicMs() - s_stopTimeMs < kRepeatWindowMs)
            return;
        // The orderly stop did not finish: end now, by this signal.
        TempDirectory_RemoveNow();
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    s_stopSignal = sig;
    s_stopTimeMs = MonotonicMs();
    if (s_stop != nullptr)
        s_stop();
    EndWatchedFork();
}

volatile sig_atomic_t s_connection = -1;

// SIGPIPE comes from the write that found its peer gone. When the watched
// connection has hung up, the write is left to fail with EPIPE; any other
// takes the signal's default action, as without this handler.
void OnBrokenPipe(int sig)
{
    int saved = errno;
    pollfd connection{s_connection, 0, 0};
    bool hungUp = connection.fd >= 0 && poll(&connection, 1, 0) == 1 && (connection.revents & (POLLHUP | POLLERR)) != 0;
    errno = saved;
    if (hungUp)
        return;
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void Signals_InstallHeadlessCrashHandlers() { InstallCrashHandler(OnCrash); }

void Signals_InstallCrashCleanUp() { InstallCrashHandler(OnCrashCleanUp); }

void Signals_InstallStopHandlers(void (*stop)())
{
    s_stop = stop;
    s_stopSignal = 0;
    if (s_forkWatch != nullptr)
        __atomic_store_n(&s_forkWatch->stopped, 0, __ATOMIC_SEQ_CST);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    // A closed terminal or a dropped remote login (SIGHUP) asks the same as
    // SIGTERM, unless the program was started to outlive its terminal (nohup
    // leaves SIGHUP ignored). Each of them blocks the others while its
    // handler runs.
    for (int sig : kStopSignals)
        sigaddset(&sa.sa_mask, sig);
    for (int sig : kStopSignals) {
        struct sigaction old;
        if (sig == SIGHUP && sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &sa, nullptr);
    }
}

// The signal only has to be caught for the write to fail with EFBIG; a
// handler (unlike ignoring it) is reset by exec, so child processes keep the
// default action.
static void OnFileSizeLimit(int) {}

void Signals_FailWritesPastSizeLimit()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnFileSizeLimit;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &sa, nullptr);
}

void Signals_EndForkedOnStop(bool on)
{
    if (on && s_forkWatch == nullptr) {
        void* page = mmap(nullptr, sizeof(ForkWatch), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return;
        s_forkWatch = static_cast<ForkWatch*>(page);
        pthread_atfork(nullptr, nullptr, OnForkChild);
    }
    if (s_forkWatch != nullptr)
        __atomic_store_n(&s_forkWatch->child, 0, __ATOMIC_SEQ_CST);
    s_watchForks = on ? 1 : 0;
}

void Signals_OutliveBrokenConnection(int fd)
{
    s_connection = fd;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = fd >= 0 ? OnBrokenPipe : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);
}

void Signals_RaiseStopSignal()
{
    if (s_stopSignal == 0)
        return;
    std::fflush(nullptr);
    Signals_EndByStopSignal();
}

void Signals_EndByStopSignal()
{
    int sig = s_stopSignal;
    if (sig == 0)
        return;
    signal(sig, SIG_DFL);
    raise(sig);
}
