// Headless crash handlers: a fatal signal prints the crash line and exits 1.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/signals_posix.h"

namespace {

TEST(Signals, FatalSignalPrintsTheCrashLineAndExitsOne)
{
    for (int sig : {SIGSEGV, SIGFPE, SIGABRT}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            Signals_InstallHeadlessCrashHandlers();
            raise(sig);
            _exit(7);
        }
        close(fds[1]);
        char buffer[128] = {};
        ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << sig;
        EXPECT_EQ(WEXITSTATUS(status), 1) << sig;
        EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "Exception detected during the unit tests!\n") << sig;
    }
}

}  // namespace
