// Hooks the main loop, the room table and the transitions into start-up, and
// the game-wide built-in variables that read them.
#include "run/main_loop_install.h"

#include "run/async_queue.h"
#include "run/builtins/date_builtins.h"
#include "run/builtins/misc_alarm.h"
#include "run/builtins/misc_events.h"
#include "run/builtins/misc_variables.h"
#include "run/frame_step_events.h"
#include "run/game_header.h"
#include "run/hiscore/high_score.h"
#include "core/clock.h"
#include "run/main_loop.h"
#include "run/main_loop_variables.h"
#include "run/package.h"
#include "run/startup.h"
#include "run/startup_hooks.h"
#include "run/transitions.h"
#include "script/builtin_variables.h"
#include "world/builtins/commands_instance.h"
#include "world/builtins/commands_room.h"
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
    Commands_RegisterRoomFunctions();
    Commands_RegisterInstanceFunctions();
    Misc_RegisterAlarmFunctions();
    Misc_RegisterEventFunctions();
    Misc_RegisterVariableFunctions();
    MainLoop_InstallVariables();
    Date_InstallVariables();
    return true;
}

bool s_highScoreLoadPending = false;

template <void (*F)()>
bool Step()
{
    F();
    return true;
}

}  // namespace

void MainLoop_Install()
{
    g_RunTickHook = Tick;
    FrameStepEvents_Install();
    Startup_SetStep("Room_Init", StepRoomInit);
    Startup_SetStep("Room_Prepare", [] { return true; });
    Startup_SetStep("Room_FreeAll", Step<Room_FreeAll>);
    Startup_SetStep("Run_StartFirstRoom", StepStartFirstRoom);
    Startup_SetStep("EndGame", [] {
        EndGame();
        Async_FreeAll();
        return true;
    });
    Startup_SetStep("CarryList_Free", Step<CarryList_Free>);
    Startup_SetStep("InitGameFunctions", StepGameFunctions);
    Startup_SetStep("HighScore_Init", Step<HighScore_Init>);
    // The table is registered in the header pass, before start-up maps the
    // save folder; its file is read once the folder is mapped.
    Startup_SetStep("HighScore_LoadAtStart", [] {
        s_highScoreLoadPending = true;
        return true;
    });
    Startup_SetStep("HighScore_LoadPending", [] {
        if (s_highScoreLoadPending)
            HighScore_LoadAtStart();
        s_highScoreLoadPending = false;
        return true;
    });
    Startup_SetStep("HighScore_SaveIfChanged", Step<HighScore_SaveIfChanged>);
    Package_SetChunkReader("ROOM", ReadRooms);
}
