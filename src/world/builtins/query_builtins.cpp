// Collision and position query built-ins of the Game family.
#include "script/builtin_variables.h"
#include "world/builtins/game_builtins.h"
#include "world/collision_queries.h"
#include "world/instance.h"

namespace {

// The shape queries share (shape arguments..., obj, prec, notme); all are
// read, in order, before the query runs.
template <int N>
struct ShapeQuery {
    // The shape's N numbers come first, so the other three sit at N, N + 1 and N + 2. With N = 4
    // the target is argument 4, prec argument 5 and notme argument 6.
    float v[N];
    int32_t target;
    bool precise, notme;
    // The reader's size is part of the parameter type, so the two counts have to change together:
    // ShapeQuery<2> goes with BuiltinReader<5>, ShapeQuery<3> with BuiltinReader<6>.
    explicit ShapeQuery(const BuiltinReader<N + 3>& a)
    {
        // Separate statements fix the reading order, which C++ would leave open if the reads were
        // arguments of one call.
        for (int i = 0; i < N; ++i)
            v[i] = a.F(i);
        target = a.I(N);
        precise = a.B(N + 1);
        notme = a.B(N + 2);
    }
};

typedef CInstance* (*TFourPointQuery)(CInstance*, float, float, float, float, int32_t, bool, bool);

// The query is a template argument, so it has to match TFourPointQuery exactly; the four floats go
// on in script order.
template <TFourPointQuery Query>
void FourPointQuery(RValue* result, CInstance* self, int argc, RValue* args)
{
    ShapeQuery<4> s(BuiltinReader<7>(argc, args));
    Game_SetInstanceResult(result, Query(Game_Self(self), s.v[0], s.v[1], s.v[2], s.v[3], s.target, s.precise, s.notme));
}

}  // namespace

BUILTIN(F_CollisionPoint)
{
    ShapeQuery<2> s(BuiltinReader<5>(argc, args));
    Game_SetInstanceResult(result, Command_CollisionPoint(Game_Self(self), s.v[0], s.v[1], s.target, s.precise, s.notme));
}

BUILTIN(F_CollisionRectangle) { FourPointQuery<Command_CollisionRectangle>(result, self, argc, args); }

BUILTIN(F_CollisionCircle)
{
    ShapeQuery<3> s(BuiltinReader<6>(argc, args));
    // A circle is asked as the ellipse in its bounding box: centre (100, 50) with radius 10 gives
    // the corners (90, 40) and (110, 60).
    float r = s.v[2];
    Game_SetInstanceResult(result, Command_CollisionEllipse(Game_Self(self), s.v[0] - r, s.v[1] - r, s.v[0] + r, s.v[1] + r,
                                                            s.target, s.precise, s.notme));
}

BUILTIN(F_CollisionEllipse) { FourPointQuery<Command_CollisionEllipse>(result, self, argc, args); }

BUILTIN(F_CollisionLine) { FourPointQuery<Command_CollisionLine>(result, self, argc, args); }

BUILTIN(F_InstanceFind)
{
    BuiltinReader<2> a(argc, args);
    Game_SetInstanceOrId(result, Command_InstanceFind(a.I(0), a.I(1)), TARGET_NOONE);
}

BUILTIN(F_InstanceExists)
{
    BuiltinReader<1> a(argc, args);
    BuiltinVar_SetReal(result, Instance_Exists(Game_Self(self), Game_Self(other), a.I(0)) ? 1.0 : 0.0);
}

BUILTIN(F_InstanceNumber)
{
    BuiltinReader<1> a(argc, args);
    int32_t target = a.I(0);
    // Self and other name one instance, so they are settled here and count as 0 or 1; other
    // targets are counted by Command_InstanceNumber.
    if (Target_IsSelfOrOther(target)) {
        CInstance* who = Game_Self(Target_SelfOrOther(target, self, other));
        // An instance that is no longer live counts as 0, the same as none.
        BuiltinVar_SetReal(result, who != nullptr && who->IsLive() ? 1.0 : 0.0);
        return;
    }
    BuiltinVar_SetReal(result, Command_InstanceNumber(target));
}

BUILTIN(F_InstancePosition)
{
    BuiltinReader<3> a(argc, args);
    Game_SetInstanceResult(result, Command_InstancePosition(a.F(0), a.F(1), a.I(2)));
}

BUILTIN(F_InstanceNearest)
{
    BuiltinReader<3> a(argc, args);
    Game_SetInstanceResult(result, Command_InstanceNearest(a.F(0), a.F(1), a.I(2)));
}

BUILTIN(F_InstanceFurthest)
{
    BuiltinReader<3> a(argc, args);
    Game_SetInstanceResult(result,
                           Command_InstanceFurthest(a.F(0), a.F(1), a.I(2)));
}

BUILTIN(F_InstancePlace)
{
    BuiltinReader<3> a(argc, args);
    Game_SetInstanceResult(result, Command_InstancePlace(Game_Self(self), a.F(0), a.F(1),
                                                         a.I(2)));
}

BUILTIN(F_PositionEmpty)
{
    BuiltinReader<2> a(argc, args);
    // TARGET_ALL makes any instance found at the point turn the answer to 0.
    bool meets = Command_InstancePosition(a.F(0), a.F(1), TARGET_ALL) != nullptr;
    BuiltinVar_SetReal(result, meets ? 0.0 : 1.0);
}

BUILTIN(F_PositionMeeting)
{
    BuiltinReader<3> a(argc, args);
    // Command_InstancePosition is given no calling instance, so self and other must be resolved
    // before the call.
    int32_t target = Game_ResolveSelfOther(a.I(2), self, other);
    *result = RValue_Bool(Command_InstancePosition(a.F(0), a.F(1), target) != nullptr);
}

BUILTIN(F_PositionDestroy)
{
    BuiltinReader<2> a(argc, args);
    Command_DestroyAtPosition(a.F(0), a.F(1));
}

BUILTIN(F_PositionChange)
{
    BuiltinReader<4> a(argc, args);
    Command_ChangeAtPosition(a.F(0), a.F(1), a.I(2), a.B(3));
}
