// Vector data blocks made by the fixture writer (vector_block.py).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_output.h"
#include "test_dirs.h"

/// Writes the named fixture to a scratch file of this process and returns its path.
inline std::string VectorFixture_Path(const std::string& name)
{
    std::string path = TestScratchPath("vector_" + name + ".qvs");
    CommandOutput("/usr/bin/python3 " + TestSourceDir() + "/tests/resources/vector/vector_block.py " + name + " " +
                  path + " 2>&1");
    return path;
}

inline std::vector<uint8_t> VectorFixture_Bytes(const std::string& name)
{
    std::string path = VectorFixture_Path(name);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path.c_str());
    return bytes;
}
