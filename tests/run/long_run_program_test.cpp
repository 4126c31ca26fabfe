// Games left running: copies of a small game that does every frame what
// games do (long_run/frame_game.kpkg: shapes and text, a surface drawn into
// and shown, a looping sound from a buffer, a timer, a line of debug output
// every second, an alarm that makes the surface and the sound anew) play for
// two minutes side by side, with a busy loop at the lowest priority beside
// them so that their threads are put aside now and then as on a busy
// machine. Beside them a JavaScript-mode game (long_run/js_game.kpkg) makes
// instances every frame and keeps them in arrays and objects that it copies.
// Each copy must end by itself, with its closing line, after the whole two
// minutes, without a crash or a sanitizer report, and its resident memory
// (read from /proc every second) must not keep rising. The test waits
// most of its time, so it runs beside the other tests (LONG in
// tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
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

// Memory is judged after this long: the highest resident size in the first
// fifth of what follows, against the lowest in the last fifth.
constexpr int kWarmUpSeconds = 30;
constexpr long kRiseKb = 4096;

struct Copy {
    std::string dir;
    std::string game;
    pid_t pid = -1;
    int status = -1;
    std::vector<long> residentKb;  // one a second after the warm-up
};

// How far the copy's memory rose from the start of its judged time to its end.
long MemoryRise(const Copy& c)
{
    const size_t fifth = std::max<size_t>(1, c.residentKb.size() / 5);
    if (c.residentKb.size() < 2 * fifth)
        return 0;
    return *std::min_element(c.residentKb.end() - static_cast<long>(fifth), c.residentKb.end()) -
           *std::max_element(c.residentKb.begin(), c.residentKb.begin() + static_cast<long>(fifth));
}

class LongRun : public ProgramTest {};

TEST_F(LongRun, CopiesOfAFrameGamePlayTwoMinutesBesideLoadWithoutAFault)
{
    std::vector<Copy> copies(kCopies + 1);
    for (int i = 0; i <= kCopies; ++i) {
        Copy& c = copies[static_cast<size_t>(i)];
        c.game = i < kCopies ? "frame_game" : "js_game";
        c.dir = dir + "/copy" + std::to_string(i);
        ASSERT_EQ(mkdir(c.dir.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((c.dir + "/tmp").c_str(), 0700), 0);
        WriteGame(ReadWholeFile(TestSourceDir() + "/tests/run/long_run/" + c.game + ".kpkg"));
        ASSERT_EQ(rename((dir + "/game.win").c_str(), (c.dir + "/game.win").c_str()), 0);
    }
    pid_t load = StartBusyLoop(kSeconds + 30);
    ASSERT_GT(load, 0);
    for (Copy& c : copies) {
        c.pid = fork();
        if (c.pid == 0) {
            setenv("KINET_LONG_RUN_SECONDS", std::to_string(kSeconds).c_str(), 1);
            SmallSanitizerQuarantine();
            ExecKinetIn(c.dir, {"-headless", "-game", "game.win", "-output", "out.txt"});
        }
        ASSERT_GT(c.pid, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(kSeconds + kGraceSeconds);
    auto nextSample = start + std::chrono::seconds(kWarmUpSeconds);
    for (size_t running = copies.size(); running > 0;) {
        const auto now = std::chrono::steady_clock::now();
        const bool sample = now >= nextSample;
        if (sample)
            nextSample += std::chrono::seconds(1);
        for (Copy& c : copies) {
            if (c.pid < 0)
                continue;
            if (sample) {
                if (long kb = ResidentKb(c.pid); kb > 0)
                    c.residentKb.push_back(kb);
            }
            if (waitpid(c.pid, &c.status, WNOHANG) == c.pid) {
                c.pid = -1;
                --running;
            } else if (now >= deadline) {
                kill(c.pid, SIGABRT);
                waitpid(c.pid, &c.status, 0);
                c.pid = -1;
                --running;
                ADD_FAILURE() << c.dir << ": still running " << kGraceSeconds << " s after its " << kSeconds << " s";
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    kill(load, SIGKILL);
    waitpid(load, nullptr, 0);

    const std::regex frameLine("frame (\\d+) timer (\\d+)[^\n]*\n");
    const std::regex closingLine("alarms (\\d+) playing 1 surface 1\n");
    const std::regex jsClosingLine("closing frames (\\d+)\n");
    for (const Copy& c : copies) {
        EXPECT_LT(MemoryRise(c), kRiseKb) << c.dir << " (" << c.game << "): resident memory kept rising";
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
        EXPECT_GE(timer, kSeconds - 5) << out;
        if (c.game == "js_game") {
            // Every frame line says the array held 500 and 492 instances lived.
            EXPECT_FALSE(std::regex_search(out, std::regex("kept (?!500 balls 492\n)"))) << out;
            EXPECT_TRUE(std::regex_search(out, closing, jsClosingLine)) << c.dir << ": no closing line\n" << out;
            continue;
        }
        ASSERT_TRUE(std::regex_search(out, closing, closingLine)) << c.dir << ": no closing line\n" << out;
        EXPECT_GE(std::stol(closing[1]), frames / 30 - 1) << out;
    }
}

}  // namespace
