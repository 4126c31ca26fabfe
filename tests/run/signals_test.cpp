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

void NoStop() {}

// What became of a process forked with the watch on: 1 killed by SIGKILL,
// 2 exited with 1, 0 otherwise (it still runs after 10 s, or else).
int Fate(pid_t child)
{
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 1000 && (done = waitpid(child, &status, WNOHANG)) == 0; ++i)
        usleep(10000);
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 0;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return 1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 1 ? 2 : 0;
}

// The process a message box is shown from is ended by the first stop
// signal, and one forked after it ends at once; with the watch off a fork
// is left alone. The run happens in a child: it installs handlers.
TEST(Signals, StopSignalEndsTheWatchedForkedProcess)
{
    pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        Signals_InstallStopHandlers(NoStop);
        Signals_EndForkedOnStop(true);
        pid_t box = fork();
        if (box == 0) {
            pause();
            _exit(0);
        }
        raise(SIGTERM);
        // Killed, or (when the signal came before it noted its pid) ended by itself.
        int code = Fate(box) != 0 ? 0 : 10;
        pid_t late = fork();
        if (late == 0)
            _exit(0);  // not reached: the fork handler ends it with 1
        code += Fate(late) == 2 ? 0 : 20;
        Signals_EndForkedOnStop(false);
        pid_t unwatched = fork();
        if (unwatched == 0)
            _exit(0);
        int status = 0;
        waitpid(unwatched, &status, 0);
        code += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 40;
        _exit(code);
    }
    int status = 0;
    waitpid(run, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the box process outlived the signal; 20: a later fork ran on; "
                                         "40: an unwatched fork was ended";
}

}  // namespace
