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
    float v[N];
    int32_t target;
    bool precise, notme;
    explicit ShapeQuery(const BuiltinReader<N + 3>& a)
    {
        for (int i = 0; i < N; ++i)
            v[i] = a.F(i);
        target = a.I(N);
        precise = a.B(N + 1);
        notme = a.B(N + 2);
    }
};

typedef CInstance* (*TFourPointQuery)(CInstance*, float, float, float, float, int32_t, bool, bool);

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
    float r = s.v[2];
    Game_SetInstanceResult(result, Command_CollisionEllipse(Game_Self(self), s.v[0] - r, s.v[1] - r, s.v[0] + r, s.v[1] + r,
                                                            s.target, s.precise, s.notme));
}

BUILTIN(F_CollisionEllipse) { FourPointQuery<Command_CollisionEllipse>(result, self, argc, args); }

BUILTIN(F_CollisionLine) { FourPointQuery<Command_CollisionLine>(result, self, argc, args); }

BUILTIN(F_InstanceFind)
{
    BuiltinArgs<2> a(argc, args);
    Game_SetInstanceResult(result, Command_InstanceFind(QVGetInt32(a.get(), 0), QVGetInt32(a.get(), 1)));
}

BUILTIN(F_InstanceExists)
{
    BuiltinArgs<1> a(argc, args);
    BuiltinVar_SetReal(result, Instance_Exists(Game_Self(self), Game_Self(other), QVGetInt32(a.get(), 0)) ? 1.0 : 0.0);
}

BUILTIN(F_InstanceNumber)
{
    BuiltinArgs<1> a(argc, args);
    int32_t target = QVGetInt32(a.get(), 0);
    if (Target_IsSelfOrOther(target)) {
        CInstance* who = Game_Self(Target_SelfOrOther(target, self, other));
        BuiltinVar_SetReal(result, who != nullptr && who->IsLive() ? 1.0 : 0.0);
        return;
    }
    BuiltinVar_SetReal(result, Command_InstanceNumber(target));
}

BUILTIN(F_InstancePosition)
{
    BuiltinArgs<3> a(argc, args);
    Game_SetInstanceResult(result, Command_InstancePosition(QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1), QVGetInt32(a.get(), 2)));
}

BUILTIN(F_InstanceNearest)
{
    BuiltinArgs<3> a(argc, args);
    Game_SetInstanceResult(result, Command_InstanceNearest(QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1), QVGetInt32(a.get(), 2)));
}

BUILTIN(F_InstanceFurthest)
{
    BuiltinArgs<3> a(argc, args);
    Game_SetInstanceResult(result,
                           Command_InstanceFurthest(QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1), QVGetInt32(a.get(), 2)));
}

BUILTIN(F_InstancePlace)
{
    BuiltinArgs<3> a(argc, args);
    Game_SetInstanceResult(result, Command_InstancePlace(Game_Self(self), QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1),
                                                         QVGetInt32(a.get(), 2)));
}

BUILTIN(F_PositionEmpty)
{
    BuiltinArgs<2> a(argc, args);
    bool meets = Command_InstancePosition(QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1), TARGET_ALL) != nullptr;
    BuiltinVar_SetReal(result, meets ? 0.0 : 1.0);
}

BUILTIN(F_PositionMeeting)
{
    BuiltinArgs<3> a(argc, args);
    int32_t target = Game_ResolveSelfOther(QVGetInt32(a.get(), 2), self, other);
    *result = RValue_Bool(Command_InstancePosition(QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1), target) != nullptr);
}

BUILTIN(F_PositionDestroy)
{
    BuiltinArgs<2> a(argc, args);
    Command_DestroyAtPosition(QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1));
}

BUILTIN(F_PositionChange)
{
    BuiltinArgs<4> a(argc, args);
    Command_ChangeAtPosition(QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1), QVGetInt32(a.get(), 2), QVGetBool(a.get(), 3));
}
