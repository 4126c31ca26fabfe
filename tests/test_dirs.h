#pragma once
// Source and build folders of the checkout under test. They come from the
// environment (ctest sets both) rather than from compile flags, so compiled
// tests do not depend on where the checkout lies and the compiler cache is
// shared between checkouts. Without the environment, the build folder is the
// one holding this test program (build/tests/<program>) and the source folder
// is the one its CMake cache names.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

inline std::string TestBinaryDir()
{
    if (const char* dir = std::getenv("KINET_BINARY_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    for (int up = 0; up < 2 && path.find('/') != std::string::npos; ++up)
        path.erase(path.rfind('/'));
    return path;
}

/// A path in the build folder for this test process alone: the shards of a
/// test program run at the same time, so fixed scratch names would collide.
inline std::string TestScratchPath(const std::string& name)
{
    return TestBinaryDir() + "/" + std::to_string(getpid()) + "_" + name;
}

inline std::string TestSourceDir()
{
    if (const char* dir = std::getenv("KINET_SOURCE_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    std::ifstream cache(TestBinaryDir() + "/CMakeCache.txt");
    const std::string key = "kinet_SOURCE_DIR:STATIC=";
    for (std::string line; std::getline(cache, line);)
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    std::fprintf(stderr, "KINET_SOURCE_DIR is not set and the build folder names no source folder\n");
    std::exit(2);
}
