#include "platform/posix/child_process_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <linux/close_range.h>
#include <sys/syscall.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the caller's stop request: a signal that sets it
// may be taken by another thread, so the wait cannot count on EINTR.
constexpr int kStopTickMilliseconds = 100;

int MillisecondsUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

bool StopAsked(const ChildLimits& limits) { return limits.stop != nullptr && limits.stop(); }

void SetLimit(int resource, uint64_t value)
{
    if (value == 0)
        return;
    struct rlimit limit = {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    setrlimit(resource, &limit);
}

/// The child's side between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(int channel, int devNull, int report, const char* path, char* const* argv, const ChildLimits& limits)
{
    // A group of its own: a terminal's interrupt reaches the caller, which
    // decides, and a kill of the group takes anything the program started.
    setpgid(0, 0);
    dup2(channel, STDIN_FILENO);
    dup2(channel, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    // Nothing else of the caller's reaches the program (the report pipe
    // closes itself at exec).
    syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    SetLimit(RLIMIT_AS, limits.addressSpaceBytes);
    SetLimit(RLIMIT_CPU, limits.cpuSeconds);
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    execve(path, argv, environ);
    int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

int64_t CpuMilliseconds(const struct rusage& usage)
{
    auto ms = [](const timeval& t) { return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void Record(int status, const struct rusage& usage, ChildRun* run)
{
    if (WIFSIGNALED(status)) {
        run->end = ChildEnd::SIGNALLED;
        run->code = WTERMSIG(status);
    } else {
        run->end = ChildEnd::EXITED;
        run->code = WEXITSTATUS(status);
    }
    run->cpuMilliseconds = CpuMilliseconds(usage);
}

/// Kills the child's group and the child, reaps it and ends the run with `end`.
void KillAndReap(pid_t pid, ChildEnd end, ChildRun* run)
{
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status = 0;
    struct rusage usage = {};
    pid_t done;
    while ((done = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    if (done == pid)
        run->cpuMilliseconds = CpuMilliseconds(usage);
    run->end = end;
}

/// Awaits the end of a child that has closed its answer, until `deadline`:
/// one that goes on past it is killed and counts as timed out.
void AwaitEnd(pid_t pid, Clock::time_point deadline, const ChildLimits& limits, ChildRun* run)
{
    int status = 0;
    struct rusage usage = {};
    for (int pause = 1;; pause = std::min(pause * 2, 50)) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            Record(status, usage, run);
            return;
        }
        if (done < 0 && errno != EINTR)
            return;
        if (StopAsked(limits)) {
            KillAndReap(pid, ChildEnd::STOPPED, run);
            return;
        }
        if (Clock::now() >= deadline) {
            KillAndReap(pid, ChildEnd::TIMED_OUT, run);
            return;
        }
        usleep(static_cast<useconds_t>(pause) * 1000);
    }
}

/// Feeds `input` and collects the answer until the child closes its side;
/// the reason the run was cut short otherwise.
bool Exchange(int fd, const std::string& input, const ChildLimits& limits, ChildRun* run)
{
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(limits.totalMilliseconds);
    Clock::time_point idleEnd = start + std::chrono::milliseconds(limits.idleMilliseconds);
    size_t sent = 0;
    if (input.empty())
        shutdown(fd, SHUT_WR);
    char buffer[65536];
    for (;;) {
        if (StopAsked(limits)) {
            run->end = ChildEnd::STOPPED;
            return false;
        }
        int wait = -1;
        if (limits.idleMilliseconds > 0)
            wait = MillisecondsUntil(idleEnd);
        if (limits.totalMilliseconds > 0)
            wait = wait < 0 ? MillisecondsUntil(end) : std::min(wait, MillisecondsUntil(end));
        if (limits.stop != nullptr)
            wait = wait < 0 ? kStopTickMilliseconds : std::min(wait, kStopTickMilliseconds);
        struct pollfd p = {fd, static_cast<short>(POLLIN | (sent < input.size() ? POLLOUT : 0)), 0};
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            const Clock::time_point now = Clock::now();
            if (limits.totalMilliseconds > 0 && now >= end) {
                run->end = ChildEnd::TIME_UP;
                return false;
            }
            if (limits.idleMilliseconds > 0 && now >= idleEnd) {
                run->end = ChildEnd::TIMED_OUT;
                return false;
            }
            continue;  // a stop tick
        }
        if (ready < 0)
            return true;  // cannot happen with one valid descriptor; the exit status tells
        if ((p.revents & POLLOUT) != 0 && sent < input.size()) {
            ssize_t n = send(fd, input.data() + sent, input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                if (sent == input.size())
                    shutdown(fd, SHUT_WR);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                sent = input.size();  // the child stopped reading; its answer and status tell why
            }
        }
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return true;
            if (n > 0) {
                idleEnd = Clock::now() + std::chrono::milliseconds(limits.idleMilliseconds);
                if (limits.outputBytes > 0 && run->output.size() + static_cast<size_t>(n) > limits.outputBytes) {
                    run->output.append(buffer, limits.outputBytes - run->output.size());
                    run->end = ChildEnd::OUTPUT_LIMIT;
                    return false;
                }
                run->output.append(buffer, static_cast<size_t>(n));
            }
        }
    }
}

}  // namespace

ChildRun ChildProcess_Run(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                          const ChildLimits& limits)
{
    ChildRun run;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int channel[2] = {-1, -1};
    int report[2] = {-1, -1};
    int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0 || pipe2(report, O_CLOEXEC) != 0) {
        run.code = errno;
        for (int fd : {devNull, channel[0], channel[1], report[0], report[1]})
            if (fd >= 0)
                close(fd);
        return run;
    }
    pid_t pid = fork();
    if (pid == 0)
        StartChild(channel[1], devNull, report[1], path.c_str(), argv.data(), limits);
    const int forkError = errno;
    if (pid > 0)
        setpgid(pid, pid);  // as the child does, so that a kill before its exec finds the group
    close(channel[1]);
    close(report[1]);
    close(devNull);
    if (pid < 0) {
        close(channel[0]);
        close(report[0]);
        run.code = forkError;
        return run;
    }
    // The report pipe closes at a successful exec; else it carries the errno.
    int execError = 0;
    ssize_t got;
    while ((got = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof execError)) {
        close(channel[0]);
        AwaitEnd(pid, Clock::now() + std::chrono::seconds(1), ChildLimits(), &run);
        run.end = ChildEnd::NOT_STARTED;
        run.code = execError;
        return run;
    }
    const bool finished = Exchange(channel[0], input, limits, &run);
    close(channel[0]);
    if (!finished) {
        KillAndReap(pid, run.end, &run);
    } else {
        // A child that closed its answer has nothing left to do: it gets the
        // idle time (else a second) to end.
        AwaitEnd(pid, Clock::now() + std::chrono::milliseconds(limits.idleMilliseconds > 0 ? limits.idleMilliseconds : 1000), limits,
                 &run);
    }
    return run;
}
