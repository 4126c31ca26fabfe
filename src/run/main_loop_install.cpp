// Hooks the main loop and the transitions into start-up, and the game-wide
// built-in variables that read them.
#include "run/main_loop_install.h"

#include "base/async_queue.h"
#include "base/game_header.h"
#include "base/game_timing.h"
#include "core/clock.h"
#include "run/main_loop.h"
#include "run/main_loop_variables.h"
#include "run/startup.h"
#include "script/startup_registry.h"
#include "run/transitions.h"
#include "script/builtin_variables.h"
#include "world/room.h"
#include "world/room_physics.h"
#include "world/room_state.h"

namespace {

void Tick() { Run_Tick(); }

bool StepStartFirstRoom()
{
    // The game speed from the header paces games with game-speed timing.
    Game_Timing().SetTargetFps(Game_Header().gameSpeed);
    StartGame();
    Run_EnterMainLoop();
    return true;
}

void InstallHooks()
{
    Hooks_Set(g_RunLoopHooks, &RunLoopHooks::tick, Tick, "main loop");
}

// The pending requests outlive the game's end until its files are written:
// saves still pending are among them.
const ModuleStep kSteps[] = {
    {StartupStep::Run_StartFirstRoom, StepStartFirstRoom},
    {StartupStep::EndGame, AlwaysStep<EndGame>},
    {StartupStep::Async_FreeAll, AlwaysStep<Async_FreeAll>},
    {StartupStep::CarryList_Free, AlwaysStep<CarryList_Free>},
};

}  // namespace

const KinetModule g_MainLoopModule = MakeModule("main loop", InstallHooks, kSteps, MainLoop_Variables());
