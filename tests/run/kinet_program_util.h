// Running the built kinet program from tests: where it is, and reading what
// a run wrote.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
