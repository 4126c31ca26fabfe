// Game-flow actions: room changes and the room-order questions, alarms,
// sleeping, the calling instance's time line, and ending, restarting,
// saving and loading the game.
#include <cmath>

#include "core/clock.h"
#include "graphics/display.h"
#include "script/builtin_variables.h"
#include "world/builtins/action_builtins.h"
#include "world/builtins/commands_room.h"
#include "world/draw/room_draw.h"
#include "world/instance.h"
#include "world/room_state.h"
#include "world/room_table.h"

// Runs game-flow actions by reading fixed arguments and either handing them to the room and game
// commands or changing the calling instance directly. Actions that touch an instance go through
// Action_Self and do nothing when the caller is not one. The relative flag matters only to the
// alarm and to the two time line setters built on Action_SetField; the others take their arguments
// as absolute.
BUILTIN(F_ActionAnotherRoom)
{
    BuiltinReader<1> a(argc, args);
    Command_RoomGoto(a.I(0));
}

BUILTIN(F_ActionCurrentRoom) { Command_RoomRestart(); }
BUILTIN(F_ActionPreviousRoom) { Command_RoomPrevious(); }
BUILTIN(F_ActionNextRoom) { Command_RoomNext(); }
// Answers yes whenever the current room is not the first in room order; the next-room question
// mirrors this with the last.
BUILTIN(F_ActionIfPreviousRoom) { Action_SetAnswer(result, Run_GetCurrentRoomIndex() != Room_First()); }
BUILTIN(F_ActionIfNextRoom) { Action_SetAnswer(result, Run_GetCurrentRoomIndex() != Room_Last()); }

// A stopped alarm (below 0) is set, not counted from -1; numbers outside
// the twelve alarms are ignored by the alarm accessors.
BUILTIN(F_ActionSetAlarm)
{
    BuiltinReader<2> a(argc, args);
    int32_t steps = a.I(0), number = a.I(1);
    CInstance* me = Action_Self(self);
    if (me == nullptr)
        return;
    double current = me->GetAlarm(number);
    // While relative, an alarm at 10 given 5 becomes 15, but one at -1 becomes 5. The sum is a
    // double, so it cannot overflow before the truncation.
    double value = Action_Relative() && current >= 0 ? current + steps : steps;
    me->SetAlarm(number, BuiltinVar_TruncInt(value));
}

BUILTIN(F_ActionSleep)
{
    BuiltinReader<2> a(argc, args);
    double milliseconds = a.R(0);
    // The redraw comes before the wait, so the frame is finished first, and a new one is begun for
    // whatever draws afterwards. It happens even if the wait turns out to be zero.
    if (a.R(1) >= 0.5) {
        Room_Draw();
        GR_EndFrame(true);
        GR_BeginFrame();
    }
    // Converts to whole microseconds: 2.5 becomes 2500, while 5000 becomes 5000000 and is cut to
    // 3000000 below. Zero, negative and NaN times skip the sleep.
    double micro = std::nearbyint(milliseconds * 1000.0);
    // The frame-pacing sleep caps a wait at three seconds.
    if (micro > 0)
        Timing_Sleep(micro > 3.0e6 ? 3000000 : static_cast<int64_t>(micro));
}

BUILTIN(F_ActionSetTimeline)
{
    BuiltinReader<2> a(argc, args);
    int32_t timeline = a.I(0);
    float position = a.F(1);
    if (CInstance* me = Action_Self(self)) {
        me->timelineIndex = timeline;
        me->timelinePosition = position;
        me->SetTimelineRunning(true);
    }
}

BUILTIN(F_ActionSetTimelinePosition) { Action_SetField(&CInstanceBase::timelinePosition, self, argc, args); }
BUILTIN(F_ActionSetTimelineSpeed) { Action_SetField(&CInstanceBase::timelineSpeed, self, argc, args); }

BUILTIN(F_ActionTimelineSet)
{
    BuiltinReader<4> a(argc, args);
    int32_t timeline = a.I(0);
    float position = a.F(1);
    int32_t start = a.I(2), loop = a.I(3);
    if (CInstance* me = Action_Self(self)) {
        me->timelineIndex = timeline;
        me->timelinePosition = position;
        // Only a start code of 0 runs the time line; other codes leave it stopped. Looping, in
        // contrast, needs exactly 1.
        me->SetTimelineRunning(start == 0);
        me->timelineLoop = loop == 1;
    }
}

BUILTIN(F_ActionTimelineStart)
{
    // The position is left alone, so a paused time line resumes where it stood.
    if (CInstance* me = Action_Self(self))
        me->SetTimelineRunning(true);
}

BUILTIN(F_ActionTimelinePause)
{
    if (CInstance* me = Action_Self(self))
        me->SetTimelineRunning(false);
}

BUILTIN(F_ActionTimelineStop)
{
    if (CInstance* me = Action_Self(self)) {
        // Rewinding is what separates stop from pause: a later start begins at 0 again.
        me->timelinePosition = 0;
        me->SetTimelineRunning(false);
    }
}

BUILTIN(F_ActionEndGame) { Command_EndGame(); }
BUILTIN(F_ActionRestartGame) { Command_RestartGame(); }

BUILTIN(F_ActionSaveGame)
{
    BuiltinReader<1> a(argc, args);
    // The save built-in needs somewhere to put its result, which this action drops. Clearing it
    // afterwards releases anything the call stored there; loading follows the same pattern.
    RValue ignored = RValue_Real(0.0);
    F_GameSaveRow(&ignored, self, other, 1, a.Value(0));
    RValue_Clear(&ignored);
}

BUILTIN(F_ActionLoadGame)
{
    BuiltinReader<1> a(argc, args);
    RValue ignored = RValue_Real(0.0);
    F_GameLoadRow(&ignored, self, other, 1, a.Value(0));
    RValue_Clear(&ignored);
}
