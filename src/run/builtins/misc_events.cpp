// Events performed by hand (event_perform, event_user, event_perform_object,
// event_inherited) and the game speed (game_set_speed, game_get_speed).
#include "run/builtins/misc_events.h"

#include "core/alloc_log.h"
#include "core/clock.h"
#include "run/main_loop.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "world/event.h"
#include "world/event_dispatch.h"

namespace {

// Scripts reach event dispatch and the game's timing source through the handlers here, which the
// tables at the bottom bind to script names. Event handlers first pass self through AsInstance; a
// self that is not an instance, or too few arguments, ends the call with no event and no error.
// The speed handlers instead report bad arguments and answer through `result`. No state is kept
// here: the target speed lives in the object that Run_GameTiming returns.
CInstance* AsInstance(CInstance* self) { return Instance_IfInstance(self) != nullptr ? self : nullptr; }

void F_EventPerform(RValue*, CInstance* self, CInstance* other, int argc, RValue* args)
{
    if (CInstance* instance = AsInstance(self); instance != nullptr && argc >= 2)
        PerformInstanceEvent(instance, other, QVGetInt32(args, 0), QVGetInt32(args, 1));
}

void F_EventUser(RValue*, CInstance* self, CInstance* other, int argc, RValue* args)
{
    // The script's number is an offset from OTHER_USER0: 0 performs that event itself, 3 the one
    // three places after it.
    if (CInstance* instance = AsInstance(self); instance != nullptr && argc >= 1)
        PerformInstanceEvent(instance, other, EVENT_OTHER, OTHER_USER0 + QVGetInt32(args, 0));
}

void F_EventPerformObject(RValue*, CInstance* self, CInstance* other, int argc, RValue* args)
{
    if (CInstance* instance = AsInstance(self); instance != nullptr && argc >= 3)
        PerformEventObject(instance, other, QVGetInt32(args, 0), QVGetInt32(args, 1), QVGetInt32(args, 2));
}

void F_EventInherited(RValue*, CInstance* self, CInstance* other, int, RValue*)
{
    if (CInstance* instance = AsInstance(self))
        PerformEventInherited(instance, other);
}

void F_GameSetSpeed(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Written before the checks so that each early return leaves -1. Nothing later overwrites it,
    // so a successful call answers -1 as well.
    BuiltinVar_SetReal(result, -1);
    if (argc != 2) {
        Error_Show("game_set_speed() - wrong number of arguments", false);
        return;
    }
    if (args[0].kind != VALUE_REAL || args[1].kind != VALUE_REAL) {
        Error_Show("game_set_speed() - argument type invalid", false);
        return;
    }
    double value = args[0].val;
    // The cast drops the fraction, so a type of 1.9 counts as 1 and 0.5 as 0.
    int32_t type = static_cast<int32_t>(args[1].val);
    if (value < 0) {
        Error_Show("game_set_speed() - game time can't run backwards", false);
        return;
    }
    // Zero is handled before the type is looked at, which keeps it out of the division below. With
    // type 1 the value is a frame time in microseconds: 20000 becomes 1000000 / 20000 = 50 frames
    // per second. A nonzero value with another type leaves the target as it was, without an error.
    if (value == 0)
        Run_GameTiming().SetTargetFps(0);
    else if (type == 0)
        Run_GameTiming().SetTargetFps(value);
    else if (type == 1)
        Run_GameTiming().SetTargetFps(1000000.0 / value);
}

void F_GameGetSpeed(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc != 1) {
        Error_Show("game_get_speed() - wrong number of arguments", false);
        return BuiltinVar_SetReal(result, -1);
    }
    if (args[0].kind != VALUE_REAL) {
        Error_Show("game_get_speed() - argument type invalid", false);
        return BuiltinVar_SetReal(result, -1);
    }
    CTimingSource& timing = Run_GameTiming();
    // Written as a negated comparison so that NaN also answers 0, along with zero and negative
    // targets.
    if (!(timing.GetTargetFps() > 0))
        return BuiltinVar_SetReal(result, 0);
    double fps = timing.GetFps();
    // Any nonzero type asks for microseconds per frame, not just 1 as in the setter: at 50 fps the
    // answer is 20000.
    BuiltinVar_SetReal(result, args[0].val != 0 ? 1000000.0 / fps : fps);
}

// The debug overlay is not built yet: the call is accepted and changes nothing.
void F_ShowDebugOverlay(RValue*, CInstance*, CInstance*, int, RValue*) {}

// An event record with the text in the "-memlog" allocation log, when it is on.
void F_DebugEvent(RValue*, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 1)
        return;
    // The text goes in as an argument to "%s", so percent signs in it are logged literally. A null
    // text logs nothing.
    if (const char* text = QVGetString(args, 0))
        MemLog_Event("%s", text);
}

}  // namespace

// Row order matters: function indexes follow registration order, so moving or inserting a row
// shifts the ids that packages refer to.
const BuiltinRegistration kEventFunctions[] = {
    {"event_inherited", F_EventInherited, 0, 1},
    {"event_perform", F_EventPerform, 2, 1},
    {"event_user", F_EventUser, 1, 1},
    {"event_perform_object", F_EventPerformObject, 3, 1},
};

const BuiltinRegistration kDebugFunctions[] = {
    {"show_debug_overlay", F_ShowDebugOverlay, 1, 1},
    {"debug_event", F_DebugEvent, 1, 1},
};

const BuiltinRegistration kSpeedFunctions[] = {
    {"game_set_speed", F_GameSetSpeed, 2, 1},
    {"game_get_speed", F_GameGetSpeed, 2, 1},
};

void Misc_RegisterEventFunctions() { Function_AddTable(kEventFunctions); }
void Misc_RegisterDebugFunctions() { Function_AddTable(kDebugFunctions); }
void Misc_RegisterSpeedFunctions() { Function_AddTable(kSpeedFunctions); }
