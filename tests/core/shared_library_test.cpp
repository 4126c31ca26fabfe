#include <gtest/gtest.h>

#include "core/shared_library.h"

namespace {

struct SharedLibraryCase {
    const char* library;
    const char* second;  // the second function asked for
    bool loads;
    const char* error;
};

// A missing library or function is an answer with its reason, never a
// crash; the functions before a missing one are filled. zlib is in every
// process of the program.
TEST(SharedLibraryTest, FillsOnlyWhatExistsAndSaysWhy)
{
    const SharedLibraryCase cases[] = {
        {"libz.so.1", "zlibCompileFlags", true, ""},
        {"libz.so.1", "kinet_no_such_function", false, "libz.so.1 has no kinet_no_such_function"},
        {"libkinet-no-such-library.so.9", "zlibCompileFlags", false, "Unable to load libkinet-no-such-library.so.9"},
    };
    for (const SharedLibraryCase& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.second);
        const char* (*version)() = nullptr;
        unsigned long (*second)() = nullptr;
        std::string error;
        EXPECT_EQ(SharedLibrary_OpenAll(c.library,
                                        {SharedLibrary_Slot("zlibVersion", &version), SharedLibrary_Slot(c.second, &second)},
                                        &error),
                  c.loads);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(version != nullptr, std::string(c.library) == "libz.so.1");
        EXPECT_EQ(second != nullptr, c.loads);
        if (version != nullptr) {
            EXPECT_STRNE(version(), "");
        }
    }
}

}  // namespace
