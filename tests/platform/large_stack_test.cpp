// Work run on a thread with a large stack: its result comes back, it has the
// stack asked for, signals sent to the process reach it, and the waiting
// thread's signal mask is as it was afterwards.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "core/native_stack.h"
#include "platform/posix/large_stack_posix.h"

namespace {

constexpr size_t kAsked = size_t{64} << 20;

std::atomic<pthread_t> s_handledOn{};
std::atomic<bool> s_handled{false};
size_t s_room = 0;
pthread_t s_worker{};

void OnSignal(int)
{
    s_handledOn = pthread_self();
    s_handled = true;
}

int Body(int argc, char** argv)
{
    s_room = NativeStack_Room();
    s_worker = pthread_self();
    kill(getpid(), SIGUSR1);
    for (int i = 0; i < 2000 && !s_handled; ++i)
        usleep(1000);
    return argc + (argv != nullptr ? 40 : 0);
}

TEST(LargeStack, RunsTheBodyOnAThreadWithTheStackAskedForAndSignalsReachIt)
{
    struct sigaction sa{}, old{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
    sigset_t before, after;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    char name[] = "kinet";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(LargeStack_Run(Body, 2, argv, kAsked), 42);
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_FALSE(pthread_equal(s_worker, pthread_self()));
    EXPECT_LE(s_room, kAsked);
    EXPECT_GT(s_room, kAsked - (size_t{1} << 20));
    ASSERT_TRUE(s_handled.load());
    EXPECT_TRUE(pthread_equal(s_handledOn.load(), s_worker));
    EXPECT_EQ(sigismember(&after, SIGUSR1), sigismember(&before, SIGUSR1));
    EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
}

TEST(LargeStack, SizeIsTheStackLimitScaledUpToTheMost)
{
    struct rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
    const size_t most = size_t{1} << 40;
    if (limit.rlim_cur == RLIM_INFINITY)
        EXPECT_EQ(LargeStack_Scaled(8, most), most);
    else
        EXPECT_EQ(LargeStack_Scaled(8, most), static_cast<size_t>(limit.rlim_cur) * 8);
    EXPECT_EQ(LargeStack_Scaled(8, 4096), size_t{4096});
}

}  // namespace
