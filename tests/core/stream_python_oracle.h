// Runs an independent Python program (the tests' oracle) and returns what it
// printed on standard output; empty when python3 cannot run.
#pragma once

#include <cstdio>
#include <string>

/// `code` must not contain single quotes; `args` follow it on the command line.
inline std::string RunPythonOracle(const std::string& code, const std::string& args = "")
{
    std::string cmd = "python3 -c '" + code + "' " + args;
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}
