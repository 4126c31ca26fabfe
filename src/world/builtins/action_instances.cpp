// Instance actions: creating instances (optionally moving, or of one of four
// objects at random), changing and destroying them, and the calling
// instance's sprite, scale, angle, blend colour and alpha.
#include "core/random.h"
#include "world/builtins/action_builtins.h"
#include "world/builtins/commands_instance.h"
#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/object.h"

namespace {

// Creates, changes and destroys instances and sets the caller's appearance, mostly by passing
// decoded arguments to the shared instance commands. Creation and destruction at a position work
// without a calling instance, the coordinates then being absolute. Actions on the caller itself do
// nothing in that case. The relative flag shifts positions only; scales, angles, colours and
// speeds are taken as given.
constexpr int32_t kRandomChoices = 4;

}  // namespace

BUILTIN(F_ActionKillObject)
{
    if (CInstance* me = Action_Self(self))
        Command_DestroyInstance(me);
}

BUILTIN(F_ActionCreateObject)
{
    BuiltinReader<3> a(argc, args);
    int32_t object = a.I(0);
    float x = a.F(1), y = a.F(2);
    CInstance* me = Action_Self(self);
    Command_CreateInstance(object, Action_RelX(me, x), Action_RelY(me, y));
}

BUILTIN(F_ActionCreateObjectMotion)
{
    BuiltinReader<5> a(argc, args);
    int32_t object = a.I(0);
    float x = a.F(1), y = a.F(2), speed = a.F(3), direction = a.F(4);
    CInstance* me = Action_Self(self);
    // Speed and direction are passed unchanged even while the flag is on; only the position is
    // offset.
    Command_CreateInstanceMoving(object, Action_RelX(me, x), Action_RelY(me, y), speed, direction);
}

BUILTIN(F_ActionCreateObjectRandom)
{
    BuiltinReader<6> a(argc, args);
    int32_t objects[kRandomChoices] = {a.I(0), a.I(1), a.I(2), a.I(3)};
    float x = a.F(4), y = a.F(5);
    bool any = false;
    for (int32_t object : objects)
        any = any || Object_Exists(object);
    // This check guarantees that the loop below can end: with no existing object among the four it
    // would draw forever.
    if (!any)
        return;
    int32_t pick;
    do
        pick = objects[Random_Int(kRandomChoices)];
    while (!Object_Exists(pick));
    CInstance* me = Action_Self(self);
    Command_CreateInstance(pick, Action_RelX(me, x), Action_RelY(me, y));
}

BUILTIN(F_ActionChangeObject)
{
    BuiltinReader<2> a(argc, args);
    int32_t object = a.I(0);
    bool perform = a.B(1);
    if (CInstance* me = Action_Self(self))
        Command_ChangeInstance(me, object, perform);
}

BUILTIN(F_ActionKillPosition)
{
    BuiltinReader<2> a(argc, args);
    float x = a.F(0), y = a.F(1);
    CInstance* me = Action_Self(self);
    // The position is offset by the caller's own, so while relative, 0, 0 means the spot where the
    // caller stands.
    Command_DestroyAtPosition(Action_RelX(me, x), Action_RelY(me, y));
}

BUILTIN(F_ActionSetSprite)
{
    BuiltinReader<2> a(argc, args);
    int32_t sprite = a.I(0);
    float scale = a.F(1);
    CInstance* me = Action_Self(self);
    if (me == nullptr)
        return;
    Command_SetSprite(me, sprite);
    // A scale of zero or less keeps the instance's present scales; the sprite has already been
    // changed by then.
    if (scale > 0) {
        me->SetImageXScale(scale);
        me->SetImageYScale(scale);
    }
}

BUILTIN(F_ActionSpriteSet)
{
    BuiltinReader<3> a(argc, args);
    int32_t sprite = a.I(0);
    float subimage = a.F(1), speed = a.F(2);
    CInstance* me = Action_Self(self);
    if (me == nullptr)
        return;
    Command_SetSprite(me, sprite);
    // A negative subimage keeps the current image index, whereas the speed is always written, so a
    // negative speed is stored as it is.
    if (subimage >= 0)
        me->imageIndex = subimage;
    me->imageSpeed = speed;
}

BUILTIN(F_ActionSpriteTransform)
{
    BuiltinReader<4> a(argc, args);
    float xscale = a.F(0), yscale = a.F(1), angle = a.F(2);
    int32_t mirror = a.I(3);
    CInstance* me = Action_Self(self);
    if (me == nullptr)
        return;
    // Mirror 1 flips horizontally, 2 vertically, 3 both, and other values neither. It negates the
    // given scale: 2 with mirror 1 becomes -2, and -2 becomes 2.
    me->SetImageXScale(mirror == 1 || mirror == 3 ? -xscale : xscale);
    me->SetImageYScale(mirror == 2 || mirror == 3 ? -yscale : yscale);
    me->SetImageAngle(angle);
}

BUILTIN(F_ActionSpriteColor)
{
    BuiltinReader<2> a(argc, args);
    int32_t colour = a.I(0);
    float alpha = a.F(1);
    if (CInstance* me = Action_Self(self)) {
        me->imageBlend = static_cast<uint32_t>(colour);
        // Alpha is stored without limiting it to a range here.
        me->imageAlpha = alpha;
    }
}
