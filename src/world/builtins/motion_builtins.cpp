// Motion, place-test and path built-ins of the Game family, on the calling
// instance; and the snap, move-towards and random-place commands.
#include <cmath>

#include "core/random.h"
#include "script/builtin_variables.h"
#include "world/builtins/game_builtins.h"
#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/motion_commands.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/sprite_shape.h"

// Moves the calling instance and tests places for it. The Command functions hold the arithmetic
// for snapping, random placement and wrapping, and work on an instance they are given; the
// built-ins below read the script arguments, filter self through Game_Self and call them. Position
// changes go through SetPosition instead of writing x and y directly. Where self is not an
// instance, the moving built-ins do nothing.
void Command_Snap(CInstance* instance, float hsnap, float vsnap)
{
    double x = instance->x, y = instance->y;
    // Rounds to the nearest multiple; a snap of zero or less leaves the axis alone. Under the
    // default rounding mode halves go to the even multiple: with hsnap 16, both 24 and 40 give 32.
    if (hsnap > 0)
        x = std::nearbyint(x / hsnap) * hsnap;
    if (vsnap > 0)
        y = std::nearbyint(y / vsnap) * vsnap;
    instance->SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed)
{
    // The two components set the heading, with the whole distance as their length, and SetSpeed
    // then replaces that length. For a target 30 right and 40 down with speed 5, the components go
    // from (30, 40) to (3, 4), so SetSpeed has to come last.
    instance->SetHSpeed(static_cast<float>(static_cast<double>(x) - instance->x));
    instance->SetVSpeed(static_cast<float>(static_cast<double>(y) - instance->y));
    instance->SetSpeed(speed);
}

RandomPlaceRange Command_RandomPlaceRange(CInstance* instance)
{
    CRoom* room = Run_GetCurrentRoom();
    // Without a current room both sizes are 0 and the range starts out empty.
    const double w = room != nullptr ? room->width : 0, h = room != nullptr ? room->height : 0;
    RandomPlaceRange r{0, w, 0, h};
    SpriteShape shape;
    // The mask is asked only when the sprite has no shape. With neither, the range stays the whole
    // room and takes no account of a bounding box.
    if (SpriteShape_Get(instance->spriteIndex, &shape) || SpriteShape_Get(instance->maskIndex, &shape)) {
        // The box has to be up to date before its edges are read below.
        instance->EnsureBoundingBox();
        // The range is for the instance's origin, chosen so that its box stays in the room. At x
        // 100 with a box from 84 to 116 in a room 640 wide, minx is 16 and maxx is 624.
        r.minx = std::nearbyint(instance->x - instance->bboxLeft);
        r.maxx = std::nearbyint(w + instance->x - instance->bboxRight);
        r.miny = std::nearbyint(instance->y - instance->bboxTop);
        r.maxy = std::nearbyint(h + instance->y - instance->bboxBottom);
    }
    return r;
}

void Command_MoveRandom(CInstance* instance, int32_t hsnap, int32_t vsnap, int32_t attempts)
{
    RandomPlaceRange r = Command_RandomPlaceRange(instance);
    // An axis without spread (the box as wide as the room) gives offset 0.
    auto spread = [](double lo, double hi) {
        // Clamped before the cast, because converting a double that does not fit in int32_t is
        // undefined.
        double n = std::fmin(std::fmax(hi - lo, -2147483647.0), 2147483647.0);
        return static_cast<int32_t>(n) == 0 ? 0.0 : static_cast<double>(Random_Int(static_cast<int32_t>(n)));
    };
    for (int32_t tries = 0; tries < attempts; ++tries) {
        // Each try draws for x before y, and an axis without spread draws nothing. Changing this
        // order changes the places that a given random sequence leads to.
        double nx = r.minx + spread(r.minx, r.maxx);
        double ny = r.miny + spread(r.miny, r.maxy);
        // Snapping rounds down here, not to the nearest multiple: with hsnap 32, 75 becomes 64.
        if (hsnap > 0)
            nx = hsnap * std::floor(nx / hsnap);
        if (vsnap > 0)
            ny = vsnap * std::floor(ny / vsnap);
        // The first free place ends the search. If every attempt fails, the instance stays where
        // it was.
        if (Command_PlaceFree(instance, static_cast<float>(nx), static_cast<float>(ny))) {
            instance->SetPosition(static_cast<float>(nx), static_cast<float>(ny));
            return;
        }
    }
}

void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical, double margin)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    auto wrap = [margin](double v, double size) {
        // Crossing an edge by more than the margin shifts the value by the size plus two margins.
        // With size 640 and margin 16, -20 becomes 652 and 660 becomes -12; both lie within the
        // margins, so the next call leaves them there.
        if (v < -margin)
            v = size + v + 2 * margin;
        if (v > size + margin)
            v = v - size - 2 * margin;
        return v;
    };
    if (horizontal)
        instance->SetPosition(static_cast<float>(wrap(instance->x, room->width)), instance->y);
    // Reads x again after the horizontal step, so the wrapped x is kept.
    if (vertical)
        instance->SetPosition(instance->x, static_cast<float>(wrap(instance->y, room->height)));
}

void Command_Wrap(CInstance* instance, bool horizontal, bool vertical)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    const double w = instance->SpriteWidth(), h = instance->SpriteHeight();
    // Only an instance heading out past an edge is brought round.
    auto wrap = [](double v, double speed, double size, double extent) {
        // The speed test stops an instance from bouncing between edges. With size 640 and extent
        // 32, 644 moving right becomes -28, which is below 0 but is left alone because its speed
        // is positive.
        if (speed < 0 && v < 0)
            return size + v + extent;
        if (speed > 0 && v >= size)
            return v - size - extent;
        return v;
    };
    if (horizontal)
        instance->SetPosition(static_cast<float>(wrap(instance->x, instance->hspeed, room->width, w)), instance->y);
    if (vertical)
        instance->SetPosition(instance->x, static_cast<float>(wrap(instance->y, instance->vspeed, room->height, h)));
}

bool Command_PlaceSnapped(const CInstance* instance, double hsnap, double vsnap)
{
    // The tolerance absorbs float rounding: with hsnap 16, 32.0005 counts as snapped and 32.01
    // does not. A snap of zero or less skips the axis, so it cannot fail the test.
    if (hsnap > 0 && std::fabs(instance->x - std::nearbyint(instance->x / hsnap) * hsnap) >= 0.001)
        return false;
    if (vsnap > 0 && std::fabs(instance->y - std::nearbyint(instance->y / vsnap) * vsnap) >= 0.001)
        return false;
    return true;
}

namespace {

void SetFlag(RValue* result, bool on) { BuiltinVar_SetReal(result, on ? 1.0 : 0.0); }

}  // namespace

BUILTIN(F_MoveRandom)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* me = Game_Self(self))
        Command_MoveRandom(me, a.I(0), a.I(1));
}

BUILTIN(F_PlaceFree)
{
    BuiltinReader<2> a(argc, args);
    SetFlag(result, Command_PlaceFree(Game_Self(self), a.F(0), a.F(1)));
}

BUILTIN(F_PlaceEmpty)
{
    BuiltinReader<2> a(argc, args);
    SetFlag(result, Command_PlaceEmpty(Game_Self(self), a.F(0), a.F(1)));
}

BUILTIN(F_PlaceMeeting)
{
    BuiltinReader<3> a(argc, args);
    // Self and other are turned into instance ids first, so the place test gets a plain target.
    int32_t target = Game_ResolveSelfOther(a.I(2), self, other);
    SetFlag(result, Command_InstancePlace(Game_Self(self), a.F(0), a.F(1), target) != nullptr);
}

BUILTIN(F_PlaceSnapped)
{
    BuiltinReader<2> a(argc, args);
    CInstance* me = Game_Self(self);
    double hs = a.R(0), vs = a.R(1);
    SetFlag(result, me != nullptr && Command_PlaceSnapped(me, hs, vs));
}

BUILTIN(F_MoveSnap)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* me = Game_Self(self))
        Command_Snap(me, a.F(0), a.F(1));
}

BUILTIN(F_MoveTowardsPoint)
{
    BuiltinReader<3> a(argc, args);
    if (CInstance* me = Game_Self(self))
        Command_MoveTowardsPoint(me, a.F(0), a.F(1), a.F(2));
}

BUILTIN(F_MoveContact)
{
    BuiltinReader<1> a(argc, args);
    CInstance* me = Game_Self(self);
    if (me == nullptr)
        return;
    float dir = a.F(0);
    // An instance in a free place moves until it makes contact; one that already overlaps
    // something is moved out along the same direction instead.
    if (Command_PlaceFree(me, me->x, me->y))
        Command_MoveContact(me, dir, -1, false);
    else
        Command_MoveOutside(me, dir, -1, false);
}

namespace {

// The template flag becomes the last argument of the command, so the Solid and All built-ins share
// one body and differ only in that value. The two templates after this one work the same way.
template <bool All>
void MoveContactWith(CInstance* self, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* me = Game_Self(self))
        Command_MoveContact(me, a.F(0), a.F(1), All);
}

template <bool All>
void MoveOutsideWith(CInstance* self, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* me = Game_Self(self))
        Command_MoveOutside(me, a.F(0), a.F(1), All);
}

template <bool All>
void BounceWith(CInstance* self, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    if (CInstance* me = Game_Self(self))
        Command_Bounce(me, a.B(0), All);
}

}  // namespace

BUILTIN(F_MoveContactSolid) { MoveContactWith<false>(self, argc, args); }
BUILTIN(F_MoveContactAll) { MoveContactWith<true>(self, argc, args); }
BUILTIN(F_MoveOutsideSolid) { MoveOutsideWith<false>(self, argc, args); }
BUILTIN(F_MoveOutsideAll) { MoveOutsideWith<true>(self, argc, args); }
BUILTIN(F_MoveBounceSolid) { BounceWith<false>(self, argc, args); }
BUILTIN(F_MoveBounceAll) { BounceWith<true>(self, argc, args); }

BUILTIN(F_MoveWrap)
{
    BuiltinReader<3> a(argc, args);
    CInstance* me = Game_Self(self);
    if (me == nullptr || Run_GetCurrentRoom() == nullptr)
        return;
    bool hor = a.B(0), vert = a.B(1);
    Command_MoveWrap(me, hor, vert, a.F(2));
}

BUILTIN(F_MotionSet)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* me = Game_Self(self)) {
        me->SetDirection(a.F(0));
        me->SetSpeed(a.F(1));
    }
}

BUILTIN(F_MotionAdd)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* me = Game_Self(self))
        me->AddMotion(a.F(0), a.F(1));
}

BUILTIN(F_DistanceToPoint)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* me = Game_Self(self))
        BuiltinVar_SetReal(result, Command_DistanceToPoint(me, a.R(0), a.R(1)));
}

BUILTIN(F_DistanceToObject)
{
    BuiltinReader<1> a(argc, args);
    CInstance* me = Game_Self(self);
    int32_t target = a.I(0);
    // Without a calling instance the answer is 1000000, which reads as very far away. The target
    // goes on unresolved, together with the checked other.
    BuiltinVar_SetReal(result, me != nullptr ? Command_DistanceToObject(me, Game_Self(other), target) : 1000000.0);
}

BUILTIN(F_PathStart)
{
    BuiltinReader<4> a(argc, args);
    if (CInstance* me = Game_Self(self))
        me->StartPath(a.I(0), a.F(1), 1.0f, 0.0f, !a.B(3),
                      a.I(2));
}

BUILTIN(F_PathEnd)
{
    // Ending a path uses the same call as starting one, with -1 as the path index.
    if (CInstance* me = Game_Self(self))
        me->StartPath(-1, 0, 1, 0, false, 0);
}
