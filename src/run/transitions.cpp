// StartRoom, EndRoom, SwitchRoom, StartGame and EndGame: rooms are entered
// and left only here, between frames.
#include "run/transitions.h"

#include "core/alloc_log.h"
#include "graphics/display.h"
#include "graphics/render_state.h"
#include "graphics/window_state.h"
#include "base/async_queue.h"
#include "base/command_line.h"
#include "base/frame_phases.h"
#include "base/game_options.h"
#include "base/run_log.h"
#include "run/startup.h"
#include "script/startup_registry.h"
#include "world/collision.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/object_event_lists.h"
#include "world/room.h"
#include "world/room_changes.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {
bool s_headlessExit = false;
// Whether this run's game started (ran its extensions' init functions): the
// final functions run only then, so a run whose load failed or was stopped
// runs no game code at its end.
bool s_gameStarted = false;

void EventAll(int32_t subType)
{
    PerformEventAll(EVENT_OTHER, subType);
}

void RemoveMarked(CRoom* room)
{
    if (room != nullptr)
        Room_RemoveMarkedInstances(room);
}

void RunRoomCreationCode(CRoom* room)
{
    if (room->creationCode < 0)
        return;
    Room_RunCreationCode(room);
}
}  // namespace

bool Run_HeadlessExitTaken() { return s_headlessExit; }

void EndRoom(bool gameEnd)
{
    Startup_RunStep(StartupStep::Room_ReleaseLayerElements);
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    RemoveMarked(room);
    if (!s_headlessExit) {
        int32_t saved = g_PendingRoomCode;
        g_PendingRoomCode = PENDING_NONE;
        EventAll(OTHER_ROOM_END);
        RemoveMarked(room);
        if (gameEnd) {
            EventAll(OTHER_GAME_END);
            RemoveMarked(room);
        }
        g_PendingRoomCode = saved;
    }
    Startup_RunStep(StartupStep::IO_ResetVirtualButtons);
    Room_CarryPersistent(room);
    RemoveMarked(room);
    int32_t index = Run_GetCurrentRoomIndex();
    if (room->persistent) {
        Room_UnregisterDormant(room);
    } else {
        RunRooms_Delete(index);
    }
    Run_SetCurrentRoom(nullptr, index);
    Startup_RunStep(StartupStep::Run_ClearActivationList);
}

void StartRoom(int32_t index, bool gameStart)
{
    g_PendingRoomCode = PENDING_NONE;
    if (gameStart)
        Startup_RunStep(StartupStep::IO_Clear);
    Startup_RunStep(StartupStep::Effect_Clear);
    CRoom* tmpl = Room_GetTemplate(index);
    if (index < 0 || tmpl == nullptr) {
        // Room commands check their index; a stale one stops the run rather
        // than entering a room that does not exist.
        g_PendingRoomCode = PENDING_STOP;
        return;
    }
    if (index >= RunRooms_Count())
        RunRooms_SetCount(index + 1);
    CRoom* room = RunRooms_Get(index);
    bool firstVisit = room == nullptr;
    if (firstVisit) {
        room = new CRoom();
        room->name = Room_GetName(index);
        RunRooms_Set(index, room);
        Run_SetCurrentRoom(room, index);
        room->Assign(tmpl, true);
    } else {
        Run_SetCurrentRoom(room, index);
        Room_ReregisterDormant(room);
    }
    Startup_RunStep(StartupStep::Room_InitLayers);
    Startup_RunStep(StartupStep::Room_ApplyWindowSize);
    Room_PlaceCarried(room);
    if (firstVisit)
        Room_RunFirstVisit(room);
    room->firstVisit.clear();
    RemoveMarked(room);
    if (gameStart) {
        EventAll(OTHER_GAME_START);
        RemoveMarked(room);
    }
    if (firstVisit && room->creationCode >= 0) {
        RunRoomCreationCode(room);
        // A headless run ends once a room's creation code ran on its first
        // visit: no further event, and the pass shuts down in order.
        if (CommandLine_Options().headless) {
            s_headlessExit = true;
            Run_Globals().running = false;
            g_PendingRoomCode = PENDING_STOP;
            return;
        }
    }
    EventAll(OTHER_ROOM_START);
    RemoveMarked(room);
}

void SwitchRoom(int32_t index)
{
    Log_Debug("SwitchRoom to %s\n", Room_GetName(index));
    MemLog_Event("SwitchRoom to %s", Room_GetName(index));
    EndRoom(false);
    StartRoom(index, false);
}

void StartGame()
{
    s_headlessExit = false;
    Collision_SetTreeOption(Game_Options().rtreeCollisions);
    ObjectLists_Build(g_CollisionTreeOption);
    RunGlobals& run = Run_Globals();
    run.score = 0;
    run.lives = -1;
    run.cursorSprite = -1;
    run.stepCounter = 0;
    run.transitionKind = 0;
    GR_Display().drawEventEnabled = true;
    s_gameStarted = true;
    if (!Startup_RunStep(StartupStep::Extension_RunInit))
        return;
    Startup_RunStep(StartupStep::GR_Window_ApplyCursor);
    GR_State_SetInterpolation(GR_Display().startInterpolation);
    RunRooms_FreeAll();
    RunRooms_SetCount(Room_Count());
    // A restart starts the first room afresh: persistent instances carried
    // out of the last room of the old game are dropped.
    Room_FreeCarryList();
    if (run.waitingForDebugger)
        return;
    int32_t first = Room_First();
    g_PendingRoomCode = first;
    // The memory log marks the first room as it marks every later switch.
    MemLog_Event("SwitchRoom to %s", Room_GetName(first));
    StartRoom(first, true);
    if (g_PendingRoomCode >= 0) {
        int32_t next = g_PendingRoomCode;
        SwitchRoom(next);
    }
}

void EndGame()
{
    EndRoom(true);
    RunRooms_FreeAll();
    // JavaScript-mode games collect once more at the end.
    Run_FramePhases().collectGarbage();
    const bool started = s_gameStarted;
    s_gameStarted = false;
    if (!started || Startup_RunStep(StartupStep::Extension_RunFinal)) {
        GR_Window_SetCursor(0);
        Startup_RunStep(StartupStep::Audio_StopAll);
        Startup_RunStep(StartupStep::GR_ResetDrawState);
    }
}

void CarryList_Free()
{
    Room_FreeCarryList();
}
