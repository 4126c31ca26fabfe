// Hooks the main loop, the room table and the transitions into start-up, and
// the game-wide built-in variables that read them.
#include "run/main_loop_install.h"

#include "run/async_queue.h"
#include "run/builtins/misc_alarm.h"
#include "run/builtins/misc_events.h"
#include "run/frame_step_events.h"
#include "run/game_header.h"
#include "core/clock.h"
#include "run/main_loop.h"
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

void ReadRooms(const uint8_t* payload, uint32_t length, uint8_t* image)
{
    const LoadedPackage& pkg = Game_Package();
    Room_Load(payload, length, image, static_cast<uint32_t>(pkg.image.size()), Game_Header().version);
    // The order and counters are final once the full header pass ran.
    const GameHeader& h = Game_Header();
    Room_SetOrder(h.roomOrder);
    Room_SetLastInstanceID(h.lastInstanceId);
    Room_SetLastTileID(h.lastTileId);
}

bool StepStartFirstRoom()
{
    // The game speed from the header paces games with game-speed timing.
    Run_GameTiming().SetTargetFps(Game_Header().gameSpeed);
    StartGame();
    Run_EnterMainLoop();
    return true;
}

// ---- Game-wide variables over rooms, frames and async events ----------------
bool GV_Room(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Run_GetCurrentRoomIndex());
    return true;
}
bool SV_Room(CInstance*, int32_t, RValue* value)
{
    Command_RoomGoto(BuiltinVar_TruncInt(BuiltinVar_ToDouble(value)));
    return true;
}
bool GV_RoomFirst(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Room_First());
    return true;
}
bool GV_RoomLast(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Room_Last());
    return true;
}
template <int32_t CRoom::*Field>
bool GV_RoomInt(CInstance*, int32_t, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    BuiltinVar_SetReal(out, room != nullptr ? room->*Field : 0);
    return true;
}
template <int32_t CRoom::*Field>
bool SV_RoomInt(CInstance*, int32_t, RValue* value)
{
    if (CRoom* room = Run_GetCurrentRoom())
        room->*Field = BuiltinVar_TruncInt(BuiltinVar_ToDouble(value));
    return true;
}
bool GV_RoomPersistent(CInstance*, int32_t, RValue* out)
{
    CRoom* room = Run_GetCurrentRoom();
    BuiltinVar_SetReal(out, room != nullptr && room->persistent ? 1 : 0);
    return true;
}
bool SV_RoomPersistent(CInstance*, int32_t, RValue* value)
{
    if (CRoom* room = Run_GetCurrentRoom())
        room->persistent = BuiltinVar_ToDouble(value) > 0.5;
    return true;
}
bool GV_Fps(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, Run_GetFps());
    return true;
}
bool GV_DeltaTime(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, static_cast<double>(Run_GetDeltaTime()));
    return true;
}
bool GV_AsyncLoad(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, g_AsyncLoad);
    return true;
}

void Replace(const char* name, TBuiltinGetter getter, TBuiltinSetter setter)
{
    int32_t i = Variable_BuiltIn_Find(name);
    if (i < 0)
        return;
    g_BuiltinVariables[i].getter = getter;
    g_BuiltinVariables[i].setter = setter;
    g_BuiltinVariables[i].canSet = setter != nullptr;
}

void InstallVariables()
{
    Replace("room", GV_Room, SV_Room);
    Replace("room_first", GV_RoomFirst, nullptr);
    Replace("room_last", GV_RoomLast, nullptr);
    Replace("room_width", GV_RoomInt<&CRoom::width>, SV_RoomInt<&CRoom::width>);
    Replace("room_height", GV_RoomInt<&CRoom::height>, SV_RoomInt<&CRoom::height>);
    Replace("room_speed", GV_RoomInt<&CRoom::speed>, SV_RoomInt<&CRoom::speed>);
    Replace("room_persistent", GV_RoomPersistent, SV_RoomPersistent);
    Replace("fps", GV_Fps, nullptr);
    Replace("delta_time", GV_DeltaTime, nullptr);
    Replace("async_load", GV_AsyncLoad, nullptr);
}

bool StepGameFunctions()
{
    Commands_RegisterRoomFunctions();
    Commands_RegisterInstanceFunctions();
    Misc_RegisterAlarmFunctions();
    Misc_RegisterEventFunctions();
    InstallVariables();
    return true;
}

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
    Package_SetChunkReader("ROOM", ReadRooms);
}
