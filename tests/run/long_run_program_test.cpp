// Games left running: copies of a small game that does every frame what
// games do (long_run/frame_game.kpkg: shapes and text, a surface drawn into
// and shown, a looping sound from a buffer, a timer, a line of debug output
// every second, an alarm that makes the surface and the sound anew) play for
// two minutes side by side, with a busy loop at the lowest priority beside
// them so that their threads are put aside now and then as on a busy
// machine. Each copy must end by itself, with its closing line, after the
// whole two minutes, without a crash or a sanitizer report. The test waits
// most of its time, so it runs beside the other tests (LONG in
// tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "program_test_util.h"

namespace {

constexpr int kCopies = 3;
constexpr int kSeconds = 120;
// A copy still running this long after its two minutes has hung.
constexpr int kGraceSeconds = 240;

// What a crashed run or a sanitizer leaves on standard error.
const std::regex kFaultMarks("Fatal signal|Sanitizer|runtime error:|corrupted|double free|free\\(\\): |malloc\\(\\): ");

// A process that spins at the lowest priority for `seconds`.
pid_t StartBusyLoop(int seconds)
{
    pid_t pid = fork();
    if (pid == 0) {
        setpriority(PRIO_PROCESS, 0, 19);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
        }
        _exit(0);
    }
    return pid;
}

struct Copy {
    std::string dir;
    pid_t pid = -1;
    int status = -1;
};

class LongRun : public ProgramTest {};

TEST_F(LongRun, CopiesOfAFrameGamePlayTwoMinutesBesideLoadWithoutAFault)
{
    WriteGame(ReadWholeFile(TestSourceDir() + "/tests/run/long_run/frame_game.kpkg"));
    std::vector<Copy> copies(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        Copy& c = copies[static_cast<size_t>(i)];
        c.dir = dir + "/copy" + std::to_string(i);
        ASSERT_EQ(mkdir(c.dir.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((c.dir + "/tmp").c_str(), 0700), 0);
        ASSERT_EQ(link((dir + "/game.win").c_str(), (c.dir + "/game.win").c_str()), 0);
    }
    pid_t load = StartBusyLoop(kSeconds + 30);
    ASSERT_GT(load, 0);
    for (Copy& c : copies) {
        c.pid = fork();
        if (c.pid == 0) {
            setenv("KINET_LONG_RUN_SECONDS", std::to_string(kSeconds).c_str(), 1);
            ExecKinetIn(c.dir, {"-headless", "-game", "game.win", "-output", "out.txt"});
        }
        ASSERT_GT(c.pid, 0);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds + kGraceSeconds);
    for (Copy& c : copies) {
        for (;;) {
            pid_t done = waitpid(c.pid, &c.status, WNOHANG);
            if (done == c.pid)
                break;
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(c.pid, SIGABRT);
                waitpid(c.pid, &c.status, 0);
                ADD_FAILURE() << c.dir << ": still running " << kGraceSeconds << " s after its " << kSeconds << " s";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    kill(load, SIGKILL);
    waitpid(load, nullptr, 0);

    const std::regex frameLine("frame (\\d+) timer (\\d+)\n");
    const std::regex closingLine("alarms (\\d+) playing 1 surface 1\n");
    for (const Copy& c : copies) {
        const std::string errors = ReadWholeFile(c.dir + "/stderr.txt");
        const std::string out = ReadWholeFile(c.dir + "/out.txt");
        std::smatch fault;
        EXPECT_FALSE(std::regex_search(errors, fault, kFaultMarks)) << c.dir << ": " << errors;
        EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0)
            << c.dir << ": status " << c.status << "\n" << errors;
        // The last line every 60th frame, then the closing line: the game
        // played to its end, and its alarm kept coming every 30 frames.
        long frames = 0, timer = 0;
        for (std::sregex_iterator it(out.begin(), out.end(), frameLine), end; it != end; ++it) {
            frames = std::stol((*it)[1]);
            timer = std::stol((*it)[2]);
        }
        std::smatch closing;
        ASSERT_TRUE(std::regex_search(out, closing, closingLine)) << c.dir << ": no closing line\n" << out;
        EXPECT_GE(timer, kSeconds - 5) << out;
        EXPECT_GE(std::stol(closing[1]), frames / 30 - 1) << out;
    }
}

}  // namespace
