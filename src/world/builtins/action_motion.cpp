// Motion actions of the calling instance: direction and speed, gravity and
// friction, moves to points, random places and the grid, wrapping, contact
// and bounce, paths and the step planners.
#include <cstring>

#include "core/random.h"
#include "script/error_report.h"
#include "world/builtins/action_builtins.h"
#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/motion_commands.h"
#include "world/motion_planning.h"

namespace {

// Actions that change how the calling instance moves. The instance comes from Action_Self, and
// without one each action ends with nothing moved. Simple changes go through the instance's own
// setters, while moves that need a search, a collision test or planning are handed to the Command_
// and MP_ functions. Action_RelValue, Action_RelX and Action_RelY apply the relative flag, so an
// argument that bypasses them is used exactly as given.
constexpr int32_t kAllObjects = -3;
constexpr int32_t kRandomPlaceAttempts = 99;

}  // namespace

BUILTIN(F_ActionMove)
{
    BuiltinReader<2> a(argc, args);
    CInstance* me = Action_Self(self);
    const char* text = a.S(0);
    // The text holds one character per keypad cell, with '1' marking an allowed direction. The
    // length must be exactly nine because the random position below indexes the text directly.
    if (text == nullptr || std::strlen(text) != 9) {
        Error_Report("Wrong argument to action_move().", false);
        return;
    }
    // A text without any '1' must leave here, or the draw loop below would never end.
    if (std::strchr(text, '1') == nullptr || me == nullptr)
        return;
    // The speed is set before a cell is drawn, so the middle cell can still override it with 0.
    me->SetSpeed(static_cast<float>(Action_RelValue(me->speed, a.F(1))));
    int32_t position;
    // Drawing again until a marked cell comes up gives each marked cell the same chance. With
    // "000010001" only positions 4 and 8 end the loop. The count of random numbers used varies
    // from call to call.
    do
        position = static_cast<int32_t>(Random_Int(9));
    while (text[position] != '1');
    // Position 4 is the middle of the keypad and means stop, even when a relative speed was just
    // added.
    if (position == 4) {
        me->SetDirection(0);
        me->SetSpeed(0);
    } else {
        me->SetDirection(Action_KeypadDirection(position));
    }
}

BUILTIN(F_ActionSetMotion)
{
    BuiltinReader<2> a(argc, args);
    CInstance* me = Action_Self(self);
    float direction = a.F(0), speed = a.F(1);
    if (me == nullptr)
        return;
    // Relative motion is combined with the present motion by AddMotion. Otherwise both parts are
    // replaced.
    if (Action_Relative()) {
        me->AddMotion(direction, speed);
    } else {
        me->SetDirection(direction);
        me->SetSpeed(speed);
    }
}

BUILTIN(F_ActionSetHspeed)
{
    BuiltinReader<1> a(argc, args);
    // With the relative flag on, an hspeed of 3 and an argument of -5 give -2; with it off the
    // result is -5.
    if (CInstance* me = Action_Self(self))
        me->SetHSpeed(static_cast<float>(Action_RelValue(me->hspeed, a.F(0))));
}

BUILTIN(F_ActionSetVspeed)
{
    BuiltinReader<1> a(argc, args);
    if (CInstance* me = Action_Self(self))
        me->SetVSpeed(static_cast<float>(Action_RelValue(me->vspeed, a.F(0))));
}

BUILTIN(F_ActionSetGravity)
{
    BuiltinReader<2> a(argc, args);
    float direction = a.F(0), amount = a.F(1);
    if (CInstance* me = Action_Self(self)) {
        // The flag applies to the direction as well as the amount. A held 270 and a given 90 store
        // 360, since nothing here wraps the angle.
        me->gravityDirection = static_cast<float>(Action_RelValue(me->gravityDirection, direction));
        me->SetGravity(static_cast<float>(Action_RelValue(me->gravity, amount)));
    }
}

BUILTIN(F_ActionSetFriction)
{
    BuiltinReader<1> a(argc, args);
    float amount = a.F(0);
    if (CInstance* me = Action_Self(self))
        me->SetFriction(static_cast<float>(Action_RelValue(me->friction, amount)));
}

BUILTIN(F_ActionMovePoint)
{
    BuiltinReader<3> a(argc, args);
    float x = a.F(0), y = a.F(1), speed = a.F(2);
    // Only the target point can be relative; the speed is passed on unchanged.
    if (CInstance* me = Action_Self(self))
        Command_MoveTowardsPoint(me, Action_RelX(me, x), Action_RelY(me, y), speed);
}

BUILTIN(F_ActionMoveTo)
{
    BuiltinReader<2> a(argc, args);
    float x = a.F(0), y = a.F(1);
    if (CInstance* me = Action_Self(self))
        me->SetPosition(Action_RelX(me, x), Action_RelY(me, y));
}

BUILTIN(F_ActionMoveStart)
{
    // Returns to the stored start position whatever the relative flag says.
    if (CInstance* me = Action_Self(self))
        me->SetPosition(me->xstart, me->ystart);
}

BUILTIN(F_ActionMoveRandom)
{
    BuiltinReader<2> a(argc, args);
    int32_t hsnap = a.I(0), vsnap = a.I(1);
    if (CInstance* me = Action_Self(self))
        Command_MoveRandom(me, hsnap, vsnap, kRandomPlaceAttempts);
}

BUILTIN(F_ActionSnap)
{
    BuiltinReader<2> a(argc, args);
    float hsnap = a.F(0), vsnap = a.F(1);
    if (CInstance* me = Action_Self(self))
        Command_Snap(me, hsnap, vsnap);
}

BUILTIN(F_ActionWrap)
{
    BuiltinReader<1> a(argc, args);
    int32_t kind = a.I(0);
    // Kind 0 sets the first flag, 1 the second and 2 both. Any other kind sets neither.
    if (CInstance* me = Action_Self(self))
        Command_Wrap(me, kind == 0 || kind == 2, kind == 1 || kind == 2);
}

BUILTIN(F_ActionReverseXdir)
{
    if (CInstance* me = Action_Self(self))
        me->SetHSpeed(-me->hspeed);
}

BUILTIN(F_ActionReverseYdir)
{
    if (CInstance* me = Action_Self(self))
        me->SetVSpeed(-me->vspeed);
}

BUILTIN(F_ActionMoveContact)
{
    BuiltinReader<3> a(argc, args);
    float direction = a.F(0), maximum = a.F(1);
    bool all = a.B(2);
    if (CInstance* me = Action_Self(self))
        Command_MoveContact(me, direction, maximum, all);
}

BUILTIN(F_ActionBounce)
{
    BuiltinReader<2> a(argc, args);
    bool precise = a.B(0), all = a.B(1);
    if (CInstance* me = Action_Self(self))
        Command_Bounce(me, precise, all);
}

BUILTIN(F_ActionPath)
{
    BuiltinReader<4> a(argc, args);
    int32_t path = a.I(0);
    float speed = a.F(1);
    int32_t endAction = a.I(2);
    bool absolute = a.B(3);
    // The last argument means absolute, but StartPath receives it negated, so a true argument
    // passes false.
    if (CInstance* me = Action_Self(self))
        me->StartPath(path, speed, 1.0f, 0.0f, !absolute, endAction);
}

BUILTIN(F_ActionPathEnd)
{
    // Ending a path is a StartPath call with -1 in place of a path index.
    if (CInstance* me = Action_Self(self))
        me->StartPath(-1, 0, 1, 0, false, 0);
}

BUILTIN(F_ActionPathPosition)
{
    BuiltinReader<1> a(argc, args);
    // A relative value moves along from the current position: 0.25 held and 0.5 given ask for
    // 0.75.
    if (CInstance* me = Action_Self(self))
        me->SetPathPosition(static_cast<float>(Action_RelValue(me->pathPosition, a.F(0))));
}

BUILTIN(F_ActionPathSpeed)
{
    BuiltinReader<1> a(argc, args);
    if (CInstance* me = Action_Self(self))
        me->SetPathSpeed(static_cast<float>(Action_RelValue(me->pathSpeed, a.F(0))));
}

// The planners report arrival; the actions set no result.
BUILTIN(F_ActionLinearStep)
{
    BuiltinReader<4> a(argc, args);
    float x = a.F(0), y = a.F(1), step = a.F(2);
    bool all = a.B(3);
    // The target may be relative to the instance, but the step length never is.
    if (CInstance* me = Action_Self(self))
        MP_LinearStep(me, Action_RelX(me, x), Action_RelY(me, y), step, kAllObjects, all);
}

BUILTIN(F_ActionPotentialStep)
{
    BuiltinReader<4> a(argc, args);
    float x = a.F(0), y = a.F(1), step = a.F(2);
    // The flag is read as an integer and must be above 0, so -1 counts as false.
    bool all = a.I(3) > 0;
    if (CInstance* me = Action_Self(self))
        MP_PotentialStep(me, Action_RelX(me, x), Action_RelY(me, y), step, kAllObjects, all);
}
