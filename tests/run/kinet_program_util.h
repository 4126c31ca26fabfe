// Running the built kinet program from tests: where it is, and reading what
// a run wrote.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_dirs.h"

/// Path of the kinet program of this build.
inline std::string KinetProgramPath()
{
    return TestBinaryDir() + "/kinet";
}

/// Whole contents of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// Runs `command` with sh and waits for it; returns its exit code (-1 when it
/// could not be started or did not exit) and keeps in *peakKb the peak
/// resident size of the shell and of what it waited for (a command that
/// execs the program gives the program's own).
inline int RunShellMeasured(const std::string& command, long* peakKb)
{
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return -1;
    *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
