// The vector fixtures of tests/resources/vector/vector_block.py, written as
// ".qvs" files for games to load with sprite_add.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_dirs.h"

/// Writes the vector fixture `name` to `path`.
inline void WriteVectorArt(const std::string& name, const std::string& path)
{
    std::string write = "/usr/bin/python3 '" + TestSourceDir() + "/tests/resources/vector/vector_block.py' " + name +
                        " '" + path + "'";
    ASSERT_EQ(std::system(write.c_str()), 0);
}
