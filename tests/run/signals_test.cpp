// Headless crash handlers: a fatal signal prints the crash line, names the
// signal on standard error and exits 1.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/process_dir.h"
#include "platform/posix/signals_posix.h"

namespace {

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[128];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

TEST(Signals, FatalSignalPrintsTheCrashLineNamesTheSignalAndExitsOne)
{
    struct Case {
        int sig;
        const char* name;
    };
    for (Case c : {Case{SIGSEGV, "SIGSEGV"}, Case{SIGFPE, "SIGFPE"}, Case{SIGABRT, "SIGABRT"}, Case{SIGBUS, "SIGBUS"}}) {
        int out[2], err[2];
        ASSERT_EQ(pipe(out), 0);
        ASSERT_EQ(pipe(err), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            Signals_InstallHeadlessCrashHandlers();
            raise(c.sig);
            _exit(7);
        }
        close(out[1]);
        close(err[1]);
        std::string stdoutText = ReadAll(out[0]);
        std::string stderrText = ReadAll(err[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.name;
        EXPECT_EQ(stdoutText, "Exception detected during the unit tests!\n") << c.name;
        EXPECT_EQ(stderrText, std::string("Fatal signal ") + c.name + "\n");
    }
}

// Recurses until the native stack runs out (n never reaches g_never).
volatile int g_never = -1;
int Exhaust(int n)
{
    volatile char pad[256];
    pad[0] = static_cast<char>(n);
    if (n == g_never)
        return 0;
    return Exhaust(n + 1) + pad[0];
}

TEST(Signals, ExhaustedStackIsStillNamedOnStderr)
{
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        Signals_InstallHeadlessCrashHandlers();
        _exit(Exhaust(0) == 0 ? 7 : 8);
    }
    close(err[1]);
    std::string stderrText = ReadAll(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(stderrText, "Fatal signal SIGSEGV\n");
}

// A child that makes its temporary folder (with content), installs the
// handlers and raises SIGSEGV; returns the wait status.
int CrashWithTemporaryFolder(const std::string& base, void (*install)())
{
    pid_t pid = fork();
    if (pid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        setenv("TMPDIR", base.c_str(), 1);
        TempDirectory_Init();
        std::string folder = File_GetTempDirectory();
        mkdir((folder + "/sub").c_str(), 0700);
        int fd = open((folder + "/sub/file").c_str(), O_WRONLY | O_CREAT, 0600);
        close(fd);
        install();
        raise(SIGSEGV);
        _exit(7);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(Signals, FatalSignalRemovesTheTemporaryFolder)
{
    char pattern[] = "/tmp/kinet_crash_XXXXXX";
    std::string base = mkdtemp(pattern);
    int status = CrashWithTemporaryFolder(base, Signals_InstallHeadlessCrashHandlers);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(rmdir(base.c_str()), 0) << "the crashed run left its temporary folder";

    // Windowed runs keep the signal's default action.
    char pattern2[] = "/tmp/kinet_crash_XXXXXX";
    base = mkdtemp(pattern2);
    status = CrashWithTemporaryFolder(base, Signals_InstallCrashCleanUp);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    EXPECT_EQ(rmdir(base.c_str()), 0) << "the crashed run left its temporary folder";
}

}  // namespace
