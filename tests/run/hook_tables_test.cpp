// The hook tables of the real program: once every module is installed and
// the run's back end is picked, no field of a table a module installs is
// left at its null row unless the module declared why; and every seam up
// into a higher layer is a field of such a table, so that this check sees
// it. Each install check runs in a fresh process (the other tests of this
// program install doubles over the same tables).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/hook_table.h"
#include "run/modules.h"
#include "run/platform_backend.h"
#include "script/module.h"
#include "test_dirs.h"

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

// ---- Seams outside the tables -----------------------------------------------------

// Function-pointer globals that are state rather than seams, with why.
const char* const kFunctionPointerGlobals[] = {
    // Names for the disassembly listing, which tools may give.
    "g_VMDisasmVariableName",
};

// Each line of `text` that makes a seam outside a hook table, as
// "file:line: text": a function-pointer global (plain or through a hook
// typedef), a setter of a hook table, or a setter of a function pointer:
// one named for what it installs (X_SetYHook, X_SetYHandler, X_SetYClock,
// ...), declared or called, or one declared with a function-pointer
// parameter (a typedef named for a hook, or a raw pointer). The store client
// library's own functions (SteamAPI_*) are its names, not seams.
std::vector<std::string> RawSeams(const std::string& file, const std::string& text)
{
    static const std::regex pointerGlobal(R"(^(extern\s+)?[\w:<>,\s\*&]*\(\s*\*\s*(g_\w+)\s*\)\s*\()");
    static const std::regex typedHook(R"(^\s*(extern\s+|static\s+)?T\w*Hook\s+[gs]_\w+\s*[=;{])");
    static const std::regex hookStatic(R"(^\s*(static\s+)?[\w:<>,\s\*&]*\(\s*\*\s*s_\w*[Hh]ook\w*\s*\)\s*\()");
    // What a function pointer's setter or typedef is named for.
    static const std::string role =
        "(Hooks?|Handler|Provider|Opener|Runner|Source|Downloader|Switch|Clock|Translator|Dialog)";
    static const std::string setter = R"(\b(?!SteamAPI_)[A-Z]\w*_Set\w*)";
    static const std::regex pointerSetter(setter + role + R"(\s*\()");
    static const std::regex pointerParameter(setter + R"(\(\s*(T\w*)" + role + R"(\s|[^;{)]*\(\s*\*\s*\w*\s*\)\s*\())");
    static const std::regex tableSetter(R"(\b[A-Z]\w*_Set\w*\(\s*const\s+\w+Hooks\s*&)");
    std::vector<std::string> found;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Only lines that could hold one are matched (the scan reads the whole tree).
        size_t start = line.find_first_not_of(" \t");
        bool candidate = line.find("(*") != std::string::npos || line.find("Hook") != std::string::npos ||
                         line.find("hook") != std::string::npos || line.find("_Set") != std::string::npos;
        if (!candidate || start == std::string::npos || line.compare(start, 2, "//") == 0)
            continue;
        std::smatch m;
        bool seam = std::regex_search(line, typedHook) || std::regex_search(line, hookStatic) ||
                    std::regex_search(line, pointerSetter) || std::regex_search(line, pointerParameter) ||
                    std::regex_search(line, tableSetter);
        if (std::regex_search(line, m, pointerGlobal)) {
            bool allowed = false;
            for (const char* name : kFunctionPointerGlobals)
                allowed = allowed || m[2] == name;
            seam = seam || !allowed;
        }
        if (seam)
            found.push_back(file + ":" + std::to_string(number) + ": " + line);
    }
    return found;
}

TEST(HookSeams, RawSeamsAreFoundAndTableFieldsAreNot)
{
    const struct {
        const char* name;
        const char* line;
        bool seam;
    } cases[] = {
        {"pointer global", "void (*g_FooHook)(int32_t colour) = nullptr;", true},
        {"pointer global declared", "extern bool (*g_FooSource)(int32_t index);", true},
        {"pointer global returning a pointer", "std::unique_ptr<IFoo> (*g_FooFactory)();", true},
        {"typed hook global", "TFooHook g_FooHook = DefaultFoo;", true},
        {"typed hook static", "static TFooHook s_fooHook = DefaultFoo;", true},
        {"hook static", "void (*s_deleteAllHook)() = NoEffects;", true},
        {"setter", "void Foo_SetBarHook(TBarHook hook);", true},
        {"setter of several", "void Foo_SetBarHooks(const BarHooks& hooks);", true},
        {"setter called", "    Foo_SetBarHook(Bar);", true},
        {"setter of a table", "void Foo_SetMapping(const MappingHooks& hooks);", true},
        {"setter of a handler", "void Foo_SetBarHandler(TBarHandler handler);", true},
        {"setter of a clock called", "    Foo_SetClock(FakeNow);", true},
        {"setter of a source called", "    Foo_SetPositionSource(nullptr);", true},
        {"setter of a typed pointer", "void Foo_SetBar(TBarProvider provider);", true},
        {"setter of a raw pointer", "void Foo_SetBar(int64_t (*now)());", true},
        {"setter of a raw pointer, later", "void Foo_SetBar(int32_t id, void (*done)(int32_t));", true},
        {"setter of a value", "    Window_SetCaption(title);", false},
        {"setter of a platform row", "void Store_SetPlatform(const StorePlatform* platform);", false},
        {"setter of a value read through a pointer", "    Foo_SetBar((*table)[i]);", false},
        {"library function", "    api.SteamAPI_ISteamClient_SetWarningMessageHook(client, Warn);", false},
        {"allowed state", "extern const char* (*g_VMDisasmVariableName)(int32_t scope, int32_t id);", false},
        {"table field", "    void (*windowColour)(int32_t colour) = [](int32_t) {};", false},
        {"table install", "    Hooks_Set(g_FooHooks, &FooHooks::bar, Bar, \"foo\");", false},
        {"table set later", "    Hooks_SetLater(g_FooHooks, &FooHooks::bar, \"foo\", \"why\");", false},
        {"comment", "// void Foo_SetBarHook(TBarHook hook);", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RawSeams("planted.h", c.line).empty(), !c.seam) << c.name;
}

// Outside the hook-table machinery itself, every seam is a table field.
TEST(HookSeams, EverySeamIsAHookTableField)
{
    namespace fs = std::filesystem;
    const fs::path src = fs::path(TestSourceDir()) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
        const fs::path& p = e.path();
        if (!e.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp"))
            continue;
        const std::string rel = fs::relative(p, src).generic_string();
        if (rel == "core/hook_table.h")
            continue;
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& seam : RawSeams(rel, text.str()))
            ADD_FAILURE() << "a seam outside the hook tables: " << seam;
        ++files;
    }
    EXPECT_GT(files, 100u);
}

}  // namespace
