// One thread with a large stack for the program's work; the first thread only
// waits for it.
#include "platform/posix/large_stack_posix.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>

namespace {

struct Work {
    int (*body)(int, char**);
    int argc;
    char** argv;
    sigset_t mask;  // the caller's signal mask, which the work runs with
};

// The process ends on the thread that did the work, as it did on the first
// thread before: exit handlers and destructors run with that thread's own
// thread-local data and the data of the libraries it used still held.
[[noreturn]] void* RunWork(void* arg)
{
    auto* work = static_cast<Work*>(arg);
    pthread_sigmask(SIG_SETMASK, &work->mask, nullptr);
    std::exit(work->body(work->argc, work->argv));
}

bool Start(pthread_t* thread, Work* work, size_t bytes)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    bool started = pthread_attr_setstacksize(&attr, bytes) == 0 && pthread_create(thread, &attr, RunWork, work) == 0;
    pthread_attr_destroy(&attr);
    return started;
}

}  // namespace

size_t LargeStack_Scaled(size_t times, size_t most)
{
    struct rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= most / times)
        return most;
    return static_cast<size_t>(limit.rlim_cur) * times;
}

int LargeStack_Run(int (*body)(int, char**), int argc, char** argv, size_t bytes)
{
    Work work{body, argc, argv, {}};
    // Signals are blocked here before the new thread starts (with this
    // thread's mask), and the new thread takes back the caller's mask: a
    // signal sent as soon as the work starts reaches it, never this thread.
    // A smaller stack is tried when the address space or the system limits
    // refuse the size.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &work.mask);
    pthread_t thread;
    if (!Start(&thread, &work, bytes) && !Start(&thread, &work, bytes / 4)) {
        pthread_sigmask(SIG_SETMASK, &work.mask, nullptr);
        return body(argc, argv);
    }
    pthread_join(thread, nullptr);
    return 0;  // not reached: the work ends the process
}
