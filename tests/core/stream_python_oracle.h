// Runs an independent Python program (the tests' oracle) and returns what it
// printed on standard output; empty when python3 cannot run.
#pragma once

#include <string>

#include "command_output.h"

/// `code` must not contain single quotes; `args` follow it on the command line.
inline std::string RunPythonOracle(const std::string& code, const std::string& args = "")
{
    return CommandOutput("python3 -c '" + code + "' " + args);
}
