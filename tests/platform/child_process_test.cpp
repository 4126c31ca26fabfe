// Child runs under limits: the answer comes back whole, and each limit, or
// the caller's stop request, ends the run with its own reason however the
// child misbehaves.
#include "platform/posix/child_process_posix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace {

ChildLimits Quick()
{
    ChildLimits limits;
    limits.idleMilliseconds = 3000;
    limits.totalMilliseconds = 10000;
    return limits;
}

TEST(ChildProcess, EachEndingIsReportedWithItsReason)
{
    struct Case {
        const char* what;
        std::vector<std::string> argv;  // program and its arguments
        ChildLimits limits;
        ChildEnd end;
        int code;
        const char* output;
    };
    ChildLimits idle = Quick();
    idle.idleMilliseconds = 200;
    ChildLimits total = Quick();
    total.idleMilliseconds = 1000;
    total.totalMilliseconds = 400;
    ChildLimits bounded = Quick();
    bounded.addressSpaceBytes = 256ull << 20;
    bounded.cpuSeconds = 7;
    const Case cases[] = {
        {"echoes", {"/bin/cat"}, Quick(), ChildEnd::EXITED, 0, "input"},
        {"exit status", {"/bin/sh", "-c", "exit 3"}, Quick(), ChildEnd::EXITED, 3, ""},
        {"crash", {"/bin/sh", "-c", "kill -SEGV $$"}, Quick(), ChildEnd::SIGNALLED, SIGSEGV, ""},
        {"silent", {"/bin/sleep", "20"}, idle, ChildEnd::TIMED_OUT, 0, ""},
        {"trickles past the total", {"/bin/sh", "-c", "while :; do echo x; sleep 0.05; done"}, total, ChildEnd::TIME_UP, 0, nullptr},
        {"closes its answer and stays", {"/bin/sh", "-c", "exec >&-; sleep 20"}, idle, ChildEnd::TIMED_OUT, 0, ""},
        {"missing", {"/nonexistent/program"}, Quick(), ChildEnd::NOT_STARTED, ENOENT, ""},
        // Limits in the child, and none of the caller's descriptors (ls
        // itself holds 3, the folder it reads).
        {"limits", {"/bin/sh", "-c", "ulimit -v; ulimit -t; ulimit -c"}, bounded, ChildEnd::EXITED, 0, "262144\n7\n0\n"},
        {"descriptors", {"/bin/ls", "/proc/self/fd"}, Quick(), ChildEnd::EXITED, 0, "0\n1\n2\n3\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args(c.argv.begin() + 1, c.argv.end());
        ChildRun run = ChildProcess_Run(c.argv[0], args, "input", c.limits);
        EXPECT_EQ(run.end, c.end) << c.what;
        if (c.end != ChildEnd::TIMED_OUT) {
            EXPECT_EQ(run.code, c.code) << c.what;
        }
        if (c.output != nullptr) {
            EXPECT_EQ(run.output, c.output) << c.what;
        }
    }
}

TEST(ChildProcess, AnAnswerCutAtItsLimitKeepsWhatFits)
{
    ChildLimits limits = Quick();
    limits.outputBytes = 100000;
    ChildRun run = ChildProcess_Run("/usr/bin/yes", {}, "", limits);
    EXPECT_EQ(run.end, ChildEnd::OUTPUT_LIMIT);
    EXPECT_EQ(run.output.size(), limits.outputBytes);
    EXPECT_EQ(run.output.substr(0, 4), "y\ny\n");
}

std::atomic<bool> s_stop{false};
bool StopAsked() { return s_stop.load(); }

/// Whether `pid` is gone or a zombie waiting for its reaper.
bool Dead(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return !(stat >> pidText >> name >> state) || state == "Z";
}

// A stop request (set from another thread, as a signal handler may be) ends
// a run within a tick whether the child is silent or has closed its answer,
// and kills what the child started too.
TEST(ChildProcess, AStopRequestEndsTheRunAndTheChildsGroup)
{
    const char* const scripts[] = {"sleep 30 & echo $!; wait", "sleep 30 >/dev/null & echo $!; exec >&-; wait"};
    for (const char* script : scripts) {
        ChildLimits limits;  // no time limits: only the stop ends it
        limits.stop = StopAsked;
        s_stop = false;
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            s_stop = true;
        });
        const auto start = std::chrono::steady_clock::now();
        ChildRun run = ChildProcess_Run("/bin/sh", {"-c", script}, "", limits);
        const auto took = std::chrono::steady_clock::now() - start;
        stopper.join();
        EXPECT_EQ(run.end, ChildEnd::STOPPED) << script;
        EXPECT_LT(took, std::chrono::seconds(10)) << script;
        const pid_t grandchild = std::atoi(run.output.c_str());
        ASSERT_GT(grandchild, 0) << script << ": " << run.output;
        bool dead = false;
        for (int i = 0; i < 200 && !dead; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
            dead = Dead(grandchild);
        EXPECT_TRUE(dead) << script;
    }
    s_stop = false;
}

// Input larger than the socket's buffers while the child answers as it reads:
// neither side waits on the other.
TEST(ChildProcess, LargeInputAndAnswerFlowTogether)
{
    std::string input;
    for (int i = 0; input.size() < (8u << 20); ++i)
        input += std::to_string(i) + "\n";
    ChildRun run = ChildProcess_Run("/bin/cat", {}, input, Quick());
    EXPECT_EQ(run.end, ChildEnd::EXITED);
    EXPECT_EQ(run.output == input, true) << run.output.size() << " of " << input.size();
}

}  // namespace
