// Work run on a thread with a large stack: it has the stack asked for,
// signals sent to the process reach it, and its result ends the process.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "core/native_stack.h"
#include "platform/posix/large_stack_posix.h"

namespace {

constexpr size_t kAsked = size_t{64} << 20;

pthread_t s_first{};
std::atomic<bool> s_handledHere{false};
std::atomic<bool> s_handled{false};

void OnSignal(int)
{
    s_handledHere = !pthread_equal(pthread_self(), s_first);
    s_handled = true;
}

// 40 + argc when it runs on another thread with the stack asked for and
// gets the signal it sends to the process; a code naming what failed else.
int Body(int argc, char**)
{
    if (pthread_equal(pthread_self(), s_first))
        return 1;
    size_t room = NativeStack_Room();
    if (room > kAsked || room < kAsked - (size_t{1} << 20))
        return 2;
    kill(getpid(), SIGUSR1);
    for (int i = 0; i < 2000 && !s_handled; ++i)
        usleep(1000);
    if (!s_handledHere)
        return 3;
    return 40 + argc;
}

TEST(LargeStack, TheBodyRunsOnAThreadWithTheStackAskedForGetsTheSignalsAndEndsTheProcess)
{
    pid_t pid = fork();
    if (pid == 0) {
        struct sigaction sa{};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGUSR1, &sa, nullptr);
        s_first = pthread_self();
        char name[] = "kinet";
        char* argv[] = {name, nullptr};
        LargeStack_Run(Body, 2, argv, kAsked);
        _exit(99);  // the body's thread ends the process
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 42);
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
