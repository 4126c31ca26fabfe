// Hooks the main loop, the room table and the transitions into start-up, and
// the game-wide built-in variables that read them.
#include "run/main_loop_install.h"

#include "run/async_queue.h"
#include "run/frame_step_events.h"
#include "run/game_header.h"
#include "core/clock.h"
#include "run/main_loop.h"
#include "run/main_loop_variables.h"
#include "run/package.h"
#include "run/startup.h"
#include "run/startup_hooks.h"
#include "run/transitions.h"
#include "script/builtin_variables.h"
#include "world/builtins/game_builtins.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

void Tick() { Run_Tick(); }

bool StepRoomInit()
{
    Room_Init();
    const GameHeader& h = Game_Header();
    Room_SetOrder(h.roomOrder);
    Room_SetLastInstanceID(h.lastInstanceId);
    Room_SetLastTileID(h.lastTileId);
    return true;
}

bool ReadRooms(const uint8_t* payload, uint32_t length, uint8_t* image, std::string* error)
{
    const LoadedPackage& pkg = Game_Package();
    if (!Room_Load(payload, length, image, static_cast<uint32_t>(pkg.image.size()), Game_Header().version)) {
        *error = "a room or one of its lists could not be read";
        return false;
    }
    // The order and counters are final once the full header pass ran.
    const GameHeader& h = Game_Header();
    Room_SetOrder(h.roomOrder);
    Room_SetLastInstanceID(h.lastInstanceId);
    Room_SetLastTileID(h.lastTileId);
    return true;
}

bool StepStartFirstRoom()
{
    // The game speed from the header paces games with game-speed timing.
    Run_GameTiming().SetTargetFps(Game_Header().gameSpeed);
    StartGame();
    Run_EnterMainLoop();
    return true;
}

bool StepGameFunctions()
{
    Game_RegisterFunctions();
    return true;
}

void InstallHooks()
{
    g_RunTickHook = Tick;
    FrameStepEvents_Install();
}

bool StepEndGame()
{
    EndGame();
    Async_FreeAll();
    return true;
}

bool StepRoomPrepare() { return true; }

const ModuleStep kSteps[] = {
    {StartupStep::Room_Init, StepRoomInit},
    {StartupStep::Room_Prepare, StepRoomPrepare},
    {StartupStep::Room_FreeAll, AlwaysStep<Room_FreeAll>},
    {StartupStep::Run_StartFirstRoom, StepStartFirstRoom},
    {StartupStep::EndGame, StepEndGame},
    {StartupStep::CarryList_Free, AlwaysStep<CarryList_Free>},
    {StartupStep::InitGameFunctions, StepGameFunctions},
};

const ModuleChunkReader kReaders[] = {{"ROOM", ReadRooms}};

}  // namespace

const KinetModule g_MainLoopModule = MakeModule("main loop", InstallHooks, kSteps, kReaders, MainLoop_Variables());
