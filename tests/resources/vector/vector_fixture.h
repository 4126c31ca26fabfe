// Vector data blocks made by the fixture writer (vector_block.py).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_output.h"
#include "test_dirs.h"

/// Writes the named fixture to <build>/vector_<name>.qvs and returns its path.
inline std::string VectorFixture_Path(const std::string& name)
{
    std::string path = TestBinaryDir() + "/vector_" + name + ".qvs";
    CommandOutput("/usr/bin/python3 " + TestSourceDir() + "/tests/resources/vector/vector_block.py " + name + " " +
                  path + " 2>&1");
    return path;
}

inline std::vector<uint8_t> VectorFixture_Bytes(const std::string& name)
{
    std::ifstream in(VectorFixture_Path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
