// Threads, recursive mutexes, thread-local slots and the main-thread mark.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "core/threads.h"

namespace {

// Runs the thread layer on real threads and checks what is left behind once they finish. Thread
// bodies are lambdas without captures, so they reach test data through the Thread pointer's
// userData or through static variables. Results are read after Wait, which also keeps locals
// passed as user data alive for as long as the body uses them. Assertions stay on the test's own
// thread, and the case that exhausts address space runs in a forked child that reports through its
// exit status.
TEST(Threads, StartRunsBodyWithUserDataAndWaitJoins)
{
    Thread thread;
    std::atomic<int> seen{0};
    ASSERT_TRUE(thread.Start(
        [](Thread* t) -> int32_t {
            static_cast<std::atomic<int>*>(t->userData)->store(42);
            return 7;
        },
        &seen));
    thread.Wait();
    EXPECT_EQ(seen.load(), 42);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.exitCode, 7);
    thread.Wait();  // a second wait returns at once

    // The object can start again once the first thread is done.
    ASSERT_TRUE(thread.Start([](Thread*) -> int32_t { return 9; }, nullptr));
    thread.Wait();
    EXPECT_EQ(thread.exitCode, 9);
}

TEST(Threads, StopRequestEndsABusyBodyAndSecondStartIsRefused)
{
    Thread thread;
    ASSERT_TRUE(thread.Start(
        [](Thread* t) -> int32_t {
            while (!t->stopRequested.load())
                Thread_Sleep(1);
            return 0;
        },
        nullptr));
    EXPECT_TRUE(thread.IsRunning());
    // The first body loops until stopRequested is set, so it is still running here and the refusal
    // does not depend on timing.
    EXPECT_FALSE(thread.Start([](Thread*) -> int32_t { return 0; }, nullptr));
    EXPECT_EQ(thread.lastError, static_cast<uint32_t>(EBUSY));
    // Must come before Wait, which would otherwise block forever on the looping body.
    thread.stopRequested = true;
    thread.Wait();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Threads, FailedCreationKeepsErrorAndClearsRunning)
{
#if defined(KINET_SANITIZED)
    GTEST_SKIP() << "the address-space limit below also starves the sanitizer";
#else
    // In a child: with no address space left for new stacks, creation fails
    // once the stacks the C library keeps for reuse are taken.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        static std::atomic<bool> release{false};
        rlimit limit{0, 0};
        // Reads the current limits first so that only the soft limit changes and the hard one is
        // passed back as it was.
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_AS, &limit);
        static Thread threads[64];
        for (Thread& thread : threads) {
            bool started = thread.Start(
                [](Thread*) -> int32_t {
                    // Nothing sets release, so each started thread keeps its stack in use until
                    // _exit ends the child. That is what drains the reusable stacks.
                    while (!release.load())
                        Thread_Sleep(1);
                    return 0;
                },
                nullptr);
            // Exit status 0 means a failed start left the thread not running with an error stored,
            // and 1 means it did not.
            if (!started)
                _exit((!thread.IsRunning() && thread.lastError != 0) ? 0 : 1);
        }
        _exit(2);  // every creation succeeded: the limit had no effect
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(Threads, MutexIsRecursiveAndExcludes)
{
    Mutex mutex("TestMutex");
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock());  // re-entry by the holder
    mutex.Unlock();
    mutex.Unlock();

    struct Shared {
        Mutex lock{"Counter"};
        long counter = 0;
    } shared;
    auto body = [](Thread* t) -> int32_t {
        auto* s = static_cast<Shared*>(t->userData);
        for (int i = 0; i < 20000; ++i) {
            s->lock.Lock();
            s->lock.Lock();
            ++s->counter;
            // Drops only the inner level; the other thread must stay out until the second Unlock.
            s->lock.Unlock();
            s->lock.Unlock();
        }
        return 0;
    };
    Thread a, b;
    ASSERT_TRUE(a.Start(body, &shared));
    ASSERT_TRUE(b.Start(body, &shared));
    a.Wait();
    b.Wait();
    // Two threads times 20000 rounds; a lost increment would give less.
    EXPECT_EQ(shared.counter, 40000);
}

TEST(Threads, TlsSlotsArePerThread)
{
    int32_t slot = Thread_AllocTls();
    ASSERT_GE(slot, 0);
    int here = 0;
    EXPECT_TRUE(Thread_SetTls(slot, &here));
    EXPECT_EQ(Thread_GetTls(slot), &here);

    struct Probe {
        int32_t slot;
        // Starts non-null so that the null found later must have come from Thread_GetTls.
        void* seenBefore = reinterpret_cast<void*>(1);
        void* seenAfter = nullptr;
        int mine = 0;
    } probe{slot};
    Thread thread;
    ASSERT_TRUE(thread.Start(
        [](Thread* t) -> int32_t {
            auto* p = static_cast<Probe*>(t->userData);
            // The test thread has already stored &here in this slot, so null here shows that
            // values are not shared.
            p->seenBefore = Thread_GetTls(p->slot);
            Thread_SetTls(p->slot, &p->mine);
            p->seenAfter = Thread_GetTls(p->slot);
            return 0;
        },
        &probe));
    thread.Wait();
    EXPECT_EQ(probe.seenBefore, nullptr);
    EXPECT_EQ(probe.seenAfter, &probe.mine);
    EXPECT_EQ(Thread_GetTls(slot), &here);  // untouched on this thread

    Thread_FreeTls(slot);
    EXPECT_EQ(Thread_GetTls(slot), nullptr);
    EXPECT_FALSE(Thread_SetTls(slot, &here));
    EXPECT_FALSE(Thread_SetTls(-1, &here));
    // Slot numbers end at THREAD_TLS_SLOTS - 1, so this is the first one past the range.
    EXPECT_FALSE(Thread_SetTls(THREAD_TLS_SLOTS, &here));
    EXPECT_EQ(Thread_GetTls(-1), nullptr);
}

TEST(Threads, MainThreadMarkIsOnlyOnTheMarkingThread)
{
    Thread_SetMainThreadMark();
    EXPECT_EQ(Thread_GetMainThreadMark(), 1);
    Thread thread;
    // Starts at -1, which differs from both the marked value 1 and the expected 0, so a body that
    // never ran would show.
    static std::atomic<intptr_t> seen{-1};
    ASSERT_TRUE(thread.Start(
        [](Thread*) -> int32_t {
            seen = Thread_GetMainThreadMark();
            return 0;
        },
        nullptr));
    thread.Wait();
    EXPECT_EQ(seen.load(), 0);
    EXPECT_EQ(Thread_GetMainThreadMark(), 1);
}

TEST(Threads, SleepWaitsAtLeastTheTime)
{
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    Thread_Sleep(5);
    clock_gettime(CLOCK_MONOTONIC, &b);
    // The nanosecond part may be negative: from 1 s 999000000 ns to 2 s 4000000 ns gives 1000000 -
    // 995000 = 5000.
    long elapsedUs = (b.tv_sec - a.tv_sec) * 1000000L + (b.tv_nsec - a.tv_nsec) / 1000;
    EXPECT_GE(elapsedUs, 5000);
    // Zero and negative times only have to return; no duration is checked.
    Thread_Sleep(0);
    Thread_Sleep(-3);
}

}  // namespace
