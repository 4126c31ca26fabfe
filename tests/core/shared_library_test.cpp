#include <gtest/gtest.h>

#include "core/shared_library.h"

namespace {

struct SharedLibraryCase {
    const char* library;
    const char* symbol;
    bool opens;
    bool binds;
};

// A missing library or symbol is an answer, never a crash; zlib is in every
// process of the program.
TEST(SharedLibraryTest, OpensAndBindsOnlyWhatExists)
{
    const SharedLibraryCase cases[] = {
        {"libz.so.1", "zlibVersion", true, true},
        {"libz.so.1", "kinet_no_such_function", true, false},
        {"libkinet-no-such-library.so.9", "zlibVersion", false, false},
    };
    for (const SharedLibraryCase& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.symbol);
        void* library = SharedLibrary_Open(c.library);
        EXPECT_EQ(library != nullptr, c.opens);
        const char* (*function)() = nullptr;
        EXPECT_EQ(SharedLibrary_Bind(library, c.symbol, &function), c.binds);
        EXPECT_EQ(function != nullptr, c.binds);
        if (function != nullptr) {
            EXPECT_STRNE(function(), "");
        }
    }
}

}  // namespace
