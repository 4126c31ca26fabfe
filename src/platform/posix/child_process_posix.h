// Runs one of our own programs as a child process, without a shell, under
// limits: its address space and CPU time, a time without answer and in all,
// and the size of its answer. The child reads `input` on its standard input
// and answers on its standard output; its standard error is discarded. A
// caller's stop request ends the run within a tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ChildLimits {
    uint64_t addressSpaceBytes = 0;  // RLIMIT_AS of the child; 0 none
    unsigned cpuSeconds = 0;         // RLIMIT_CPU of the child; 0 none
    int idleMilliseconds = 0;        // longest wait for more answer; 0 none
    int totalMilliseconds = 0;       // longest run in all; 0 none
    size_t outputBytes = 0;          // most answer kept; more ends the run; 0 none
    bool (*stop)() = nullptr;        // asked at least every 100 ms; true ends the run
};

enum class ChildEnd {
    EXITED,        // `code` is the exit status
    SIGNALLED,     // `code` is the signal that ended it
    TIMED_OUT,     // killed: no answer for the idle time (or no end after its answer)
    TIME_UP,       // killed: past the total time
    OUTPUT_LIMIT,  // killed: answered more than the limit
    STOPPED,       // killed: the caller's stop request
    NOT_STARTED,   // `code` is the errno of the failed start
};

struct ChildRun {
    ChildEnd end = ChildEnd::NOT_STARTED;
    int code = 0;
    std::string output;           // what it answered before it ended (up to the limit)
    int64_t cpuMilliseconds = 0;  // processor time the child used (user and system)
};

/// Runs the program at `path` with `args` (argv[1] on) to its end, or kills
/// it at a limit or a stop request. The child keeps the caller's
/// environment, starts with no blocked signals and no core dump in a process
/// group of its own (the whole group is killed), and is killed if the caller
/// dies.
ChildRun ChildProcess_Run(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                          const ChildLimits& limits);
