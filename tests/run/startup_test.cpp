// Run globals, built-in registration order and the restart command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/command_line.h"
#include "physics/physics_hooks.h"
#include "run/builtins/family_order.h"
#include "run/modules.h"
#include "run/startup.h"
#include "script/startup_registry.h"
#include "script/builtin_variables.h"
#include "script/function_registry.h"
#include "script/variable_access.h"
#include "world/room_physics.h"

namespace {

// Score is set to 55 before the reset, so the zero checked below must come from Run_InitGlobals
// and not from a fresh process. Lives start at -1 while score starts at 0, so the two counters do
// not share a start value.
TEST(Startup, RunGlobalsStartValues)
{
    Run_Globals().score = 55;
    Run_InitGlobals();
    const RunGlobals& g = Run_Globals();
    EXPECT_EQ(g.captionScore, "Score: '");
    EXPECT_EQ(g.captionLives, "Lives: ");
    EXPECT_EQ(g.captionHealth, "Health: ");
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.lives, -1);
    EXPECT_DOUBLE_EQ(g.health, 100.0);
    EXPECT_TRUE(g.showScore);
    EXPECT_EQ(g.cursorSprite, -1);
}

// The high-score step runs before any built-in registers; then every group
// of the family table registers once.
TEST(Startup, HighScoreStepComesBeforeTheFamilies)
{
    ASSERT_TRUE(Modules_Install());
    size_t count = 0;
    const KinetModule* const* modules = Modules_List(&count);
    TStartupStep provider = nullptr;
    // Steps are plain function pointers in each module's table. The one found here is kept so that
    // the real step can be put back after the probe has taken its place.
    for (size_t m = 0; m < count; ++m)
        for (size_t i = 0; i < modules[m]->stepCount; ++i)
            if (modules[m]->steps[i].step == StartupStep::HighScore_LoadAtStart)
                provider = modules[m]->steps[i].run;
    ASSERT_NE(provider, nullptr);
    // The probe lambda has to convert to a plain function pointer and so cannot capture; a static
    // local is how it hands its count out. Setting it to -1 first tells a probe that never ran
    // (-1) from one that ran with nothing registered (0).
    static int32_t s_registeredBefore;
    s_registeredBefore = -1;
    // The slot has to be emptied first, because installing over an occupied step is refused.
    Startup_SetStep(StartupStep::HighScore_LoadAtStart, nullptr);
    ASSERT_TRUE(Startup_SetStep(StartupStep::HighScore_LoadAtStart, [] {
        s_registeredBefore = Function_GetCount();
        return true;
    }));
    // The count must start from zero here, or built-ins left by earlier code would show up in the
    // probe's reading and in the total.
    Function_Clear();
    InitCVLFunctions();
    int32_t together = Function_GetCount();
    // Clear, then reinstall: the same two-stage exchange as above, since the probe still occupies
    // the slot.
    Startup_SetStep(StartupStep::HighScore_LoadAtStart, nullptr);
    Startup_SetStep(StartupStep::HighScore_LoadAtStart, provider);
    EXPECT_EQ(s_registeredBefore, 0);

    // Runs the family table's registrars by hand on an empty function table. A group that
    // registers something on only one of the two paths makes this total differ from the one
    // InitCVLFunctions reached.
    Function_Clear();
    size_t groups = 0;
    const BuiltinGroup* list = BuiltinFamilies_List(&groups);
    for (size_t i = 0; i < groups; ++i)
        list[i].registrar();
    EXPECT_EQ(Function_GetCount(), together);
    Function_Clear();
}

// Steps and chunk readers follow the same rule: the first installer keeps the slot, a second is
// refused, and installing null empties it again.
TEST(Startup, AStepInstalledTwiceIsRefused)
{
    Startup_SetStep(StartupStep::Sound_Nop, nullptr);
    TStartupStep first = [] { return true; };
    // Returns the opposite of the first step, so the result of running the step shows which of the
    // two is installed.
    TStartupStep second = [] { return false; };
    ASSERT_TRUE(Startup_SetStep(StartupStep::Sound_Nop, first));
    EXPECT_FALSE(Startup_SetStep(StartupStep::Sound_Nop, second));
    EXPECT_TRUE(Startup_RunStep(StartupStep::Sound_Nop));  // the first stays
    EXPECT_TRUE(Startup_SetStep(StartupStep::Sound_Nop, nullptr));
    EXPECT_FALSE(Startup_HasStep(StartupStep::Sound_Nop));
    EXPECT_TRUE(Startup_RunStep(StartupStep::Sound_Nop));  // nothing installed: an empty success

    // These readers are compared by address and not run here; the check below needs them to be two
    // distinct functions.
    TChunkReader reader = [](const PackageChunk&, std::string*) { return true; };
    TChunkReader other = [](const PackageChunk&, std::string*) { return false; };
    ASSERT_TRUE(Package_SetChunkReader("ZZZZ", reader));
    EXPECT_FALSE(Package_SetChunkReader("ZZZZ", other));
    EXPECT_EQ(Package_GetChunkReader("ZZZZ"), reader);
    Package_SetChunkReader("ZZZZ", nullptr);
}

// A hook table has one installer: once the modules are installed, a second
// owner of any of their tables is refused and fails the start, while the
// owner may fill its table again.
TEST(Startup, AHookTableClaimedByTwoOwnersFailsTheStart)
{
    ASSERT_TRUE(Modules_Install());
    // Without this starting point, the failed state expected after the loop could have been there
    // already.
    ASSERT_TRUE(Hooks_ClaimsHeld());
    // Table and owner names are matched as text, so renaming either where a module claims it means
    // changing the row here too.
    const struct {
        const char* table;
        const char* owner;
    } tables[] = {
        {"physics", "world"},
        {"script world", "world"},
        {"instances", "world"},
        {"sprite room size", "world"},
        {"event timelines", "world"},
        {"error events", "world"},
        {"extension host", "world"},
        {"constant assets", "world"},
        {"frame phases: world", "world"},
        {"frame phase: layers", "world"},
        {"window room", "room drawing"},
        {"mouse mapping", "room drawing"},
        {"virtual button drawing", "room drawing"},
        {"text fonts", "fonts"},
        {"texture table", "graphics"},
        {"buffer surfaces", "graphics"},
        {"tick: frames", "graphics"},
        {"javascript", "javascript"},
        {"javascript variables", "javascript"},
        {"frame phase: garbage collection", "javascript"},
        {"interaction", "high scores"},
        {"audio host", "audio host"},
        {"tick: sound", "audio host"},
        {"overlay: audio views", "audio host"},
        {"tick: debug", "debug"},
        {"modal dialogs", "debug"},
        {"frame phase: network", "network"},
        {"frame phase: particles", "particles"},
        {"frame phase: queued load", "save games"},
        {"frame phase: input", "input"},
        {"tick: virtual buttons", "input"},
        {"input frame", "gamepad"},
        {"gamepad events", "gamepad"},
        {"tick: game restart", "gamepad"},
        {"window", "window"},
        {"overlay", "window"},
        {"frame phase: freeze", "window"},
        {"frame phase: platform", "store"},
        {"frame phase: store", "store"},
        {"asynchronous services", "store"},
        {"extension functions", "host services"},
        {"asynchronous save and load", "buffers"},
        {"network events", "network"},
        {"main loop", "main loop"},
        {"debugger pause", "debug"},
        {"script functions", "script"},
        {"parameter list", "script"},
        {"allocation log", "script"},
        {"data structures", "script"},
        {"memory manager: debug console", "consoles"},
        {"value text: objects", "javascript"},
        {"argument numbers", "javascript"},
        {"platform services", "services"},
        {"message pump", "window"},
        {"debug log", "debug"},
        {"values: new object", "script"},
        {"drawing room", "room drawing"},
        {"options", "graphics"},
        {"buffer vertex source", "world"},
        {"skeletons", "world"},
        {"particle types", "particles"},
        {"asynchronous events: dispatch", "world"},
        {"asynchronous events: producers", "http"},
    };
    for (const auto& t : tables) {
        // The intruder goes first: if no module had claimed the table, or its name were misspelt
        // here, this claim would succeed and the message would name the row.
        EXPECT_FALSE(Hooks_Claim(t.table, "intruder")) << t.table << " has no owner";
        EXPECT_TRUE(Hooks_Claim(t.table, t.owner)) << t.table;
    }
    // The refusals stick: the owners' successful claims in the same loop do not bring the state
    // back to good. Only clearing the claims does, which also keeps the failure from reaching
    // later tests in this process.
    EXPECT_FALSE(Hooks_ClaimsHeld());
    Hooks_ClearClaims();
    EXPECT_TRUE(Hooks_ClaimsHeld());
}

// The world fills the whole physics table once.
TEST(Startup, PhysicsHooksHaveOneInstaller)
{
    ASSERT_TRUE(Modules_Install());
    // A default-built table holds the values the hooks have before anyone installs them. Three
    // members are compared as a sample, so a hook left at its default elsewhere in the table would
    // not be noticed here.
    const PhysicsHooks nullRow;
    EXPECT_NE(g_PhysicsHooks.currentWorldSlot, nullRow.currentWorldSlot);
    EXPECT_NE(g_PhysicsHooks.followPath, nullRow.followPath);
    EXPECT_NE(g_PhysicsHooks.markMoved, nullRow.markMoved);
}

// Every module installs without two of them providing the same step or
// chunk, and every step is provided by one module or declared empty with a
// reason (never both).
TEST(Startup, ModulesInstallAndEveryStepIsProvidedOrDeclaredEmpty)
{
    ASSERT_TRUE(Modules_Install());
    size_t count = 0;
    const KinetModule* const* modules = Modules_List(&count);
    // Indexed by the step's enum value, so the step values have to run from 0 to kStartupStepCount
    // - 1 without gaps.
    std::vector<int> providers(kStartupStepCount, 0);
    for (size_t m = 0; m < count; ++m)
        for (size_t i = 0; i < modules[m]->stepCount; ++i)
            ++providers[static_cast<int32_t>(modules[m]->steps[i].step)];
    std::vector<std::string> missing;
    for (int32_t i = 0; i < kStartupStepCount; ++i) {
        auto step = static_cast<StartupStep>(i);
        bool empty = StartupStep_EmptyReason(step) != nullptr;
        // One provider plus a reason gives 2 and fails, as do two providers. No provider and no
        // reason gives 0, which passes here and is caught by the list of missing steps instead.
        EXPECT_LE(providers[i] + (empty ? 1 : 0), 1) << StartupStep_Name(step);
        if (providers[i] == 0 && !empty)
            missing.push_back(StartupStep_Name(step));
    }
    // Comparing whole lists makes a failure print the name of each missing step at once.
    EXPECT_EQ(missing, std::vector<std::string>());
    EXPECT_EQ(StartupStep_Name(StartupStep::Count), std::string("?"));
}

// Every module's accessors name registered variables, and the game-run ones
// read and write the run's own state.
TEST(Startup, VariableInitInstallsEveryModulesAccessors)
{
    ASSERT_TRUE(Modules_Install());
    ASSERT_TRUE(Startup_RunStep(StartupStep::Variable_Init));
    Run_InitGlobals();
    // False means either that the name is unknown or that the variable refused the write.
    auto set = [](const char* name, double d) {
        int32_t i = Variable_BuiltIn_Find(name);
        RValue v = RValue_Real(d);
        return i >= 0 && Variable_SetValue(nullptr, i, ARRAY_NO_INDEX, &v);
    };
    auto get = [](const char* name) {
        // Starts from a value no check expects, so a getter that writes nothing is not mistaken
        // for one that returns 0.
        RValue out = RValue_Real(-999);
        Variable_GetValue(nullptr, Variable_BuiltIn_Find(name), ARRAY_NO_INDEX, &out);
        return RValue_ToReal(&out);
    };
    // The flag must be down before the write, or the later check could not credit the setter with
    // raising it.
    EXPECT_FALSE(Run_Globals().showScoreSet);
    ASSERT_TRUE(set("show_score", 0));
    EXPECT_FALSE(Run_Globals().showScore);
    EXPECT_TRUE(Run_Globals().showScoreSet);  // the caption is redrawn
    // Score is held as a whole number: 3.5 is stored as 4, so the setter rounds and does not cut
    // off the fraction.
    ASSERT_TRUE(set("score", 3.5));
    EXPECT_EQ(Run_Globals().score, 4);
    Run_Globals().cursorSprite = 3;
    EXPECT_EQ(get("cursor_sprite"), 3);
    EXPECT_EQ(get("transition_steps"), 0);
    EXPECT_FALSE(set("game_id", 1));  // read-only
    // Both the variable table and the run globals are shared by the whole process, so they are put
    // back for the tests that follow.
    Variable_BuiltIn_Clear();
    Run_InitGlobals();
}

// Follows one return trip: the game given with -exit becomes the -game of the next command line,
// and that text is parsed again to show that it leads to the right package.
TEST(Startup, ReturnGameRestartsWithItsOwnCommandLine)
{
    CommandLineOptions& cmd = CommandLine_Options();
    // The options are one shared object, and cmd refers to it, so each parse below is visible
    // through cmd. Resetting it drops whatever an earlier parse left.
    cmd = CommandLineOptions();
    ParseCommandLine("kinet -game \"/g/sub game.win\" -exit \"/g/main.win\"");
    Run_Globals().restart = false;
    Startup_PrepareRestart();
    EXPECT_TRUE(Run_Globals().restart);
    EXPECT_EQ(Startup_CommandLineText(), "-game \"/g/main.win\"");
    // The return game is used up by the restart. If it stayed set, the main game would be told to
    // return to itself, and the second call below would ask for another restart.
    EXPECT_FALSE(cmd.hasReturnGame);
    ParseCommandLine(Startup_CommandLineText().c_str());
    EXPECT_EQ(cmd.packagePath, "/g/main.win");
    // Without a chained or return game nothing restarts.
    Run_Globals().restart = false;
    Startup_PrepareRestart();
    EXPECT_FALSE(Run_Globals().restart);
}

}  // namespace
