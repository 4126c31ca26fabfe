// The hook tables of the real program: once every module is installed and
// the run's back end is picked, no field of a table a module installs is
// left at its null row unless the module declared why. Each check runs in a fresh process (the other tests
// of this program install doubles over the same tables).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/hook_table.h"
#include "run/modules.h"
#include "run/platform_backend.h"
#include "script/module.h"

namespace {

// A table a planted module declares and fills only in part.
struct PlantedHooks {
    static constexpr const char* kName = "planted";
    int (*first)() = [] { return 0; };
    int (*second)() = [] { return 0; };
    int (*third)() = [] { return 0; };
};
PlantedHooks g_PlantedHooks;

void InstallPlantedHooks()
{
    PlantedHooks row;
    row.first = [] { return 1; };
    Hooks_Install(g_PlantedHooks, row, "planted module");
    Hooks_LeaveUnset(g_PlantedHooks, &PlantedHooks::third, "a reason the check accepts");
}

const KinetModule g_PlantedModule{"planted module", InstallPlantedHooks};

// Installs the program's modules (and `extra`), picks the desktop back end
// (whose rows fill the platform's fields), prints each unset field and ends
// the process: 0 when none is unset.
[[noreturn]] void InstallAndCheck(const KinetModule* extra)
{
    bool installed = Modules_Install();
    if (extra != nullptr)
        extra->installHooks();
    Platform_Select(false);
    std::vector<std::string> unset = Hooks_UnsetFields();
    for (const std::string& field : unset)
        std::fprintf(stderr, "unset hook: %s\n", field.c_str());
    std::fflush(stderr);
    _exit(installed && Hooks_ClaimsHeld() && unset.empty() ? 0 : 1);
}

class HookTables : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(HookTables, EveryHookTheProgramsModulesDeclareIsSet)
{
    EXPECT_EXIT(InstallAndCheck(nullptr), ::testing::ExitedWithCode(0), "");
}

TEST_F(HookTables, APlantedModuleLeavingADeclaredHookUnsetFailsTheCheck)
{
    EXPECT_EXIT(InstallAndCheck(&g_PlantedModule), ::testing::ExitedWithCode(1),
                "unset hook: planted, field 1 \\(planted module\\)");
}

}  // namespace
