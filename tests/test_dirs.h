#pragma once
// Source and build folders of the checkout under test. They come from the
// environment (ctest sets both) rather than from compile flags, so compiled
// tests do not depend on where the checkout lies and the compiler cache is
// shared between checkouts.
#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string TestDirFromEnv(const char* name) {
    const char* dir = std::getenv(name);
    if (dir == nullptr || *dir == '\0') {
        std::fprintf(stderr, "%s is not set: run the tests through ctest or set it to the folder\n", name);
        std::exit(2);
    }
    return dir;
}

inline std::string TestSourceDir() { return TestDirFromEnv("KINET_SOURCE_DIR"); }
inline std::string TestBinaryDir() { return TestDirFromEnv("KINET_BINARY_DIR"); }
