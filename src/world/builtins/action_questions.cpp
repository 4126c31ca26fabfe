// Question actions (their result the real 1 or 0) and the code actions:
// free and empty places, collisions, instance counts, dice, mouse buttons,
// grid alignment, value comparison, running a script and the parent's
// handler.
#include <cstdio>
#include <string>

#include "input/input_state.h"
#include "script/error_report.h"
#include "script/script.h"
#include "world/builtins/action_builtins.h"
#include "world/collision_queries.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/motion_commands.h"

namespace {

constexpr int32_t kScriptArguments = 5;
constexpr int32_t kMouseDevice = 0;
constexpr int32_t kMouseButtons = 3;

}  // namespace

namespace {

// (x, y, flag) at self's place (relative while the flag is on). The flag
// picks opposite instance sets in the two questions: for if_empty non-zero
// means "no instance at all", for if_collision "a solid instance".
template <bool Collision>
void PlaceQuestion(RValue* result, CInstance* self, int argc, RValue* args)
{
    BuiltinReader<3> a(argc, args);
    float x = a.F(0), y = a.F(1);
    bool flag = a.I(2) != 0;
    CInstance* me = Action_Self(self);
    bool free = Command_PlaceTest(me, Action_RelX(me, x), Action_RelY(me, y), Collision ? !flag : flag);
    Action_SetAnswer(result, Collision ? !free : free);
}

}  // namespace

BUILTIN(F_ActionIfEmpty) { PlaceQuestion<false>(result, self, argc, args); }
BUILTIN(F_ActionIfCollision) { PlaceQuestion<true>(result, self, argc, args); }

BUILTIN(F_ActionIf)
{
    BuiltinReader<1> a(argc, args);
    RValue_Clear(result);
    RValue_Copy(result, a.Value(0));
}

BUILTIN(F_ActionIfNumber)
{
    BuiltinReader<3> a(argc, args);
    int32_t object = a.I(0);
    double number = a.R(1);
    int32_t operation = a.I(2);
    Action_SetAnswer(result, Action_Compare(Command_InstanceNumber(object), number, operation));
}

BUILTIN(F_ActionIfObject)
{
    BuiltinReader<3> a(argc, args);
    int32_t object = a.I(0);
    float x = a.F(1), y = a.F(2);
    CInstance* me = Action_Self(self);
    Action_SetAnswer(result, me != nullptr &&
                                 Command_InstancePlace(me, Action_RelX(me, x), Action_RelY(me, y), object) != nullptr);
}

BUILTIN(F_ActionIfDice)
{
    BuiltinReader<1> a(argc, args);
    Action_SetAnswer(result, Action_DiceRoll(a.R(0)));
}

BUILTIN(F_ActionIfMouse)
{
    BuiltinReader<1> a(argc, args);
    int32_t button = a.I(0);
    if (button >= 1 && button <= kMouseButtons) {
        Action_SetAnswer(result, IO_MouseDown(button, kMouseDevice) || IO_MouseReleased(button, kMouseDevice));
        return;
    }
    bool held = false;
    for (int32_t b = 1; b <= kMouseButtons; ++b)
        held = held || IO_MouseDown(b, kMouseDevice);
    Action_SetAnswer(result, !held);
}

BUILTIN(F_ActionIfAligned)
{
    BuiltinReader<2> a(argc, args);
    double hsnap = a.R(0), vsnap = a.R(1);
    CInstance* me = Action_Self(self);
    Action_SetAnswer(result, me != nullptr && Command_PlaceSnapped(me, hsnap, vsnap));
}

BUILTIN(F_ActionIfVariable)
{
    BuiltinReader<3> a(argc, args);
    int32_t operation = a.I(2);
    Action_SetAnswer(result, Action_CompareValues(a.Value(0), a.Value(1), operation));
}

// The script gets copies of exactly five arguments; a failed run reports
// its error text again, not fatal.
BUILTIN(F_ActionExecuteScript)
{
    BuiltinReader<1 + kScriptArguments> a(argc, args);
    int32_t script = a.I(0);
    RValue copies[kScriptArguments];
    for (int32_t i = 0; i < kScriptArguments; ++i) {
        copies[i] = RValue_Undefined();
        RValue_Copy(&copies[i], a.Value(i + 1));
    }
    RValue value = RValue_Real(0.0);
    bool ok = Script_Perform(script, self, other, kScriptArguments, &value, copies);
    for (RValue& copy : copies)
        RValue_Clear(&copy);
    RValue_Clear(result);
    *result = value;
    if (!ok && Script_Exists(script))
        Error_Report(g_ErrorState.lastCompileError.c_str(), false);
}

BUILTIN(F_ActionInherited)
{
    if (CInstance* me = Action_Self(self))
        PerformEventInherited(me, other);
}
