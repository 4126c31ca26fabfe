// The external-call layer against a real library built with the tests: every
// call shape of up to four arguments, the all-real forms up to 16, result
// kinds, missing entry points, sharing and freeing of libraries, the
// argument limits and the game-folder confinement.
#include "input/host/dll_call.h"
#include "test_dirs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/file_sandbox.h"
#include "base/async_queue.h"

namespace fs = std::filesystem;

namespace {

std::string FixturePath() { return TestBinaryDir() + "/tests/ext_fixture.so"; }

// Gives each test its own folder tree, with the fixture library in the game folder, in a subfolder
// of it and in the save folder. Tests define functions by file name and call them through the
// returned id.
class DllCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Console_Init();
        if (!fs::exists(FixturePath()))
            GTEST_SKIP() << "fixture library not built";
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/kinet_dll_XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root + "/game/lib");
        fs::create_directories(root + "/save");
        fs::copy_file(FixturePath(), root + "/game/ext_fixture.so");
        fs::copy_file(FixturePath(), root + "/game/lib/ext_fixture.so");
        // A working library in the save folder: when loading it is refused, the reason can only be
        // where it lies.
        fs::copy_file(FixturePath(), root + "/save/planted.so");
        LoadSave_SetFolders((root + "/game").c_str(), (root + "/save").c_str(), (root + "/game").c_str());
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when root is still empty and there is nothing
        // to remove.
        if (!root.empty())
            fs::remove_all(root);
    }

    // Kind 0 is a real and 1 a string, and the argument count is taken from the list. The result
    // is the function's id, or -1 when the definition is refused.
    int32_t Define(const char* function, std::vector<int32_t> kinds, bool stringResult, const char* lib = "ext_fixture.so")
    {
        return DLL_Define(lib, function, 0, static_cast<int32_t>(kinds.size()), kinds.data(), stringResult);
    }
    // Asks the fixture library what its previous call received. This works because definitions of
    // the same path share one loaded library and so its state.
    std::string LastCall()
    {
        int32_t id = Define("last_call", {}, true);
        RValue r = RValue_Real(0);
        DLL_Call(id, 0, nullptr, &r);
        std::string text = RValue_GetString(&r) != nullptr ? RValue_GetString(&r) : "";
        RValue_Clear(&r);
        return text;
    }

    std::string root;
};

// Every shape code: result digit + 10 x kind 1 + 100 x kind 2 + ..., a real
// counting 1 and a string 2; reals pass as doubles, strings as their text.
TEST_F(DllCallTest, EveryShapeOfUpToFourArgumentsPassesItsArguments)
{
    const double reals[4] = {1.5, -2.25, 1e10, 0.125};
    const char* const texts[4] = {"abc", "", "caf\xC3\xA9", "d"};
    // Each bit of mask makes one argument a string, which gives 2 x (1 + 2 + 4 + 8 + 16) = 62
    // shapes over both result kinds.
    for (int n = 0; n <= 4; ++n)
        for (int mask = 0; mask < (1 << n); ++mask)
            for (int res = 1; res <= 2; ++res) {
                // For a string result with a real and then a string, the code is 2 + 10 + 200 =
                // 212. The function is "shape_212" and the expected text is "212|1.5|", since the
                // second string is empty.
                int code = res;
                std::vector<int32_t> kinds;
                RValue args[4];
                std::string expect;
                double expectSum = 0;
                for (int i = 0, scale = 10; i < n; ++i, scale *= 10) {
                    bool text = (mask >> i) & 1;
                    code += scale * (text ? 2 : 1);
                    // The kinds given to DLL_Define count from 0, while the digits in the function
                    // name count from 1.
                    kinds.push_back(text ? 1 : 0);
                    args[i] = text ? RValue_String(texts[i]) : RValue_Real(reals[i]);
                    char part[64];
                    if (text)
                        std::snprintf(part, sizeof part, "|%s", texts[i]);
                    else
                        std::snprintf(part, sizeof part, "|%g", reals[i]);
                    expect += part;
                    // A string adds 1,000 per byte, so its length shows in a real result: 1.5,
                    // -2.25 and the five-byte "café" give 4999.25.
                    expectSum += text ? std::strlen(texts[i]) * 1000.0 : reals[i];
                }
                expect = std::to_string(code) + expect;
                std::string name = "shape_" + std::to_string(code);
                SCOPED_TRACE(name);
                int32_t id = Define(name.c_str(), kinds, res == 2);
                ASSERT_GE(id, 0);
                // Starts at a value no shape returns, so a call that leaves the result alone fails
                // the check.
                RValue r = RValue_Real(-1);
                DLL_Call(id, n, args, &r);
                // A string result carries the argument text itself; after a real result the text
                // has to be fetched with LastCall, before any other call replaces it.
                if (res == 2) {
                    ASSERT_EQ(RValue_Kind(r), VALUE_STRING);
                    EXPECT_EQ(std::string(RValue_GetString(&r)), expect);
                } else {
                    ASSERT_EQ(RValue_Kind(r), VALUE_REAL);
                    EXPECT_DOUBLE_EQ(r.val, expectSum);
                    EXPECT_EQ(LastCall(), expect);
                }
                RValue_Clear(&r);
                for (int i = 0; i < n; ++i)
                    RValue_Clear(&args[i]);
            }
}

TEST_F(DllCallTest, SixteenRealsPassInOrder)
{
    int32_t id = Define("sum16", std::vector<int32_t>(16, 0), false);
    ASSERT_GE(id, 0);
    RValue args[16];
    for (int i = 0; i < 16; ++i)
        args[i] = RValue_Real(i + 1);
    RValue r = RValue_Real(0);
    DLL_Call(id, 16, args, &r);
    EXPECT_DOUBLE_EQ(r.val, 136.0);
    // The sum of 1 to 16 is 136 in any order, so only the recorded text proves that the arguments
    // kept their places.
    EXPECT_EQ(LastCall(), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
}

TEST_F(DllCallTest, ArgumentLimits)
{
    // Beyond four arguments every one must be a real, and 16 is the most allowed.
    EXPECT_GE(Define("sum5", std::vector<int32_t>(5, 0), false), 0);
    EXPECT_EQ(Define("sum5", {0, 0, 1, 0, 0}, false), -1);  // a string among five
    EXPECT_EQ(Define("sum16", std::vector<int32_t>(17, 0), false), -1);
}

// A null pointer from the library keeps the string kind but has no text, so a reader must test
// RValue_GetString before using it.
TEST_F(DllCallTest, NullTextResultIsAStringWithoutText)
{
    int32_t id = Define("null_text", {}, true);
    RValue r = RValue_Real(0);
    DLL_Call(id, 0, nullptr, &r);
    EXPECT_EQ(RValue_Kind(r), VALUE_STRING);
    EXPECT_EQ(RValue_GetString(&r), nullptr);
    RValue_Clear(&r);
}

TEST_F(DllCallTest, MissingEntryPointFailsTheDefinition)
{
    int32_t before = DLL_Count();
    EXPECT_EQ(Define("no_such_function", {}, false), -1);
    // A failed definition must not use up an index.
    EXPECT_EQ(DLL_Count(), before);
}

TEST_F(DllCallTest, WrongIndexOrCountAnswersZero)
{
    int32_t id = Define("sum5", std::vector<int32_t>(5, 0), false);
    RValue args[5] = {RValue_Real(1), RValue_Real(1), RValue_Real(1), RValue_Real(1), RValue_Real(1)};
    // The result starts at 7, so a 0 afterwards was written by the refused call. The last call,
    // with the right count, shows that the refusals left the definition usable.
    RValue r = RValue_Real(7);
    DLL_Call(id, 4, args, &r);
    EXPECT_DOUBLE_EQ(r.val, 0.0);
    r = RValue_Real(7);
    DLL_Call(DLL_Count() + 5, 0, nullptr, &r);
    EXPECT_DOUBLE_EQ(r.val, 0.0);
    DLL_Call(id, 5, args, &r);
    EXPECT_DOUBLE_EQ(r.val, 5.0);
}

// Definitions of one path share its library; freeing by the stored path stops
// every call, while the bare name frees nothing.
TEST_F(DllCallTest, FreeByStoredPath)
{
    int32_t a = Define("sum5", std::vector<int32_t>(5, 0), false);
    int32_t b = Define("null_text", {}, true);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    std::string path = DLL_Path(a);
    EXPECT_EQ(path, DLL_Path(b));
    RValue args[5] = {RValue_Real(1), RValue_Real(2), RValue_Real(3), RValue_Real(4), RValue_Real(5)};
    RValue r = RValue_Real(0);
    DLL_Free("ext_fixture.so");
    DLL_Call(a, 5, args, &r);
    EXPECT_DOUBLE_EQ(r.val, 15.0);
    DLL_Free(path.c_str());
    // The result still holds 15 from the call before, so 0 shows that the freed definition answers
    // for itself. Defining the function again loads the library anew.
    DLL_Call(a, 5, args, &r);
    EXPECT_DOUBLE_EQ(r.val, 0.0);
    int32_t again = Define("sum5", std::vector<int32_t>(5, 0), false);
    DLL_Call(again, 5, args, &r);
    EXPECT_DOUBLE_EQ(r.val, 15.0);
}

// Libraries load only from inside the game folder.
TEST_F(DllCallTest, LibrariesOutsideTheGameFolderAreRefused)
{
    EXPECT_GE(Define("sum5", std::vector<int32_t>(5, 0), false, "lib/ext_fixture.so"), 0);
    // A bare name is not looked up in the save folder, and neither a path with ".." nor an
    // absolute one leads out of the game folder.
    EXPECT_EQ(Define("sum5", std::vector<int32_t>(5, 0), false, "planted.so"), -1);
    EXPECT_EQ(Define("sum5", std::vector<int32_t>(5, 0), false, "../save/planted.so"), -1);
    std::string absolute = root + "/save/planted.so";
    EXPECT_EQ(Define("sum5", std::vector<int32_t>(5, 0), false, absolute.c_str()), -1);
    EXPECT_EQ(Define("sum5", std::vector<int32_t>(5, 0), false, "missing.so"), -1);
}

TEST_F(DllCallTest, DllNameFindsTheSharedObject)
{
    // Only ext_fixture.so exists in the folder, so a name ending in .dll has to be mapped to it.
    EXPECT_GE(Define("sum5", std::vector<int32_t>(5, 0), false, "ext_fixture.dll"), 0);
}

// RegisterCallbacks receives the runtime's entry points; the library then
// posts an event whose map it filled.
TEST_F(DllCallTest, RegisterCallbacksHandsOverTheEntryPoints)
{
    // Defining the function is enough: the test never calls it, yet post_event can use the entry
    // points afterwards.
    ASSERT_GE(Define("RegisterCallbacks", {1, 1, 1, 1}, false), 0);
    int32_t post = Define("post_event", {0}, false);
    RValue arg = RValue_Real(42);
    RValue r = RValue_Real(0);
    DLL_Call(post, 1, &arg, &r);
    EXPECT_DOUBLE_EQ(r.val, 1.0);
    // No queue step has run, so the posted event is still at the head of the pending list, already
    // marked done. It is freed here because this fixture's TearDown removes only folders.
    HTTP_REQ_CONTEXT* head = Async_PendingHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->status, ASYNC_DONE);
    Async_FreeAll();
}

}  // namespace
