// Run globals, built-in registration order and the restart command lines.
#include <gtest/gtest.h>

#include <vector>

#include "run/command_line.h"
#include "run/startup.h"
#include "run/startup_hooks.h"

namespace {

std::vector<std::string> g_calls;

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

TEST(Startup, BuiltInFamiliesRegisterInOrder)
{
    static const char* const names[] = {"HighScore_LoadAtStart", "InitGameFunctions", "Function_Math_Init", "InitFileFunctions",
                                        "InitBufferFunctions", "InitVertexBufferFunctions", "InitSteamFunctions",
                                        "InitQuovaFunctions", "InitLayerFunctions"};
    g_calls.clear();
    // Each recorder notes its own name: a step cannot see it, so one per name.
    Startup_SetStep(names[0], [] { g_calls.push_back("HighScore_LoadAtStart"); return true; });
    Startup_SetStep(names[1], [] { g_calls.push_back("InitGameFunctions"); return true; });
    Startup_SetStep(names[2], [] { g_calls.push_back("Function_Math_Init"); return true; });
    Startup_SetStep(names[3], [] { g_calls.push_back("InitFileFunctions"); return true; });
    Startup_SetStep(names[4], [] { g_calls.push_back("InitBufferFunctions"); return true; });
    Startup_SetStep(names[5], [] { g_calls.push_back("InitVertexBufferFunctions"); return true; });
    Startup_SetStep(names[6], [] { g_calls.push_back("InitSteamFunctions"); return true; });
    Startup_SetStep(names[7], [] { g_calls.push_back("InitQuovaFunctions"); return true; });
    Startup_SetStep(names[8], [] { g_calls.push_back("InitLayerFunctions"); return true; });
    InitCVLFunctions();
    EXPECT_EQ(g_calls, std::vector<std::string>(std::begin(names), std::end(names)));
    for (const char* n : names)
        Startup_SetStep(n, nullptr);
}

TEST(Startup, ReturnGameRestartsWithItsOwnCommandLine)
{
    CommandLineOptions& cmd = CommandLine_Options();
    cmd = CommandLineOptions();
    ParseCommandLine("kinet -game \"/g/sub game.win\" -exit \"/g/main.win\"");
    Run_Globals().restart = false;
    Startup_PrepareRestart();
    EXPECT_TRUE(Run_Globals().restart);
    EXPECT_EQ(Startup_CommandLineText(), "-game \"/g/main.win\"");
    EXPECT_FALSE(cmd.hasReturnGame);
    ParseCommandLine(Startup_CommandLineText().c_str());
    EXPECT_EQ(cmd.packagePath, "/g/main.win");
    // Without a chained or return game nothing restarts.
    Run_Globals().restart = false;
    Startup_PrepareRestart();
    EXPECT_FALSE(Run_Globals().restart);
}

}  // namespace
