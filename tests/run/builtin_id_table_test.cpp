// The whole built-in table as a game sees it: every function index with its
// name, argument count and flag, against the committed list. Packages refer
// to built-ins by these indices, so any change of order, count or flag shows
// here as the first differing line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "run/modules.h"
#include "run/startup.h"
#include "script/function_registry.h"
#include "test_dirs.h"

namespace {

std::string RegisteredTable()
{
    std::ostringstream out;
    for (int32_t i = 0; i < Function_GetCount(); ++i) {
        const char* name = nullptr;
        int32_t count = 0;
        uint8_t flag = 0;
        Function_GetEntry(i, &name, nullptr, &count, &flag);
        out << i << ' ' << name << ' ' << count << ' ' << static_cast<int>(flag) << '\n';
    }
    return out.str();
}

TEST(BuiltinIdTable, EveryIndexKeepsItsNameCountAndFlag)
{
    ASSERT_TRUE(Modules_Install());
    Function_Clear();
    InitCVLFunctions();
    std::string actual = RegisteredTable();
    Function_Clear();

    std::ifstream file(TestSourceDir() + "/tests/run/builtin_ids/builtin_ids.txt");
    ASSERT_TRUE(file.good());
    std::stringstream expected;
    expected << file.rdbuf();
    if (actual == expected.str())
        return;
    std::string scratch = TestScratchPath("builtin_ids.actual.txt");
    std::ofstream(scratch) << actual;
    std::istringstream want(expected.str()), got(actual);
    std::string w, g;
    for (int line = 1;; ++line) {
        bool moreWant = static_cast<bool>(std::getline(want, w));
        bool moreGot = static_cast<bool>(std::getline(got, g));
        if (!moreWant && !moreGot)
            break;
        ASSERT_EQ(moreWant ? w : "(end)", moreGot ? g : "(end)") << "line " << line << "; whole table in " << scratch;
    }
}

}  // namespace
