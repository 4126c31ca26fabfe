// Motion-planning built-ins: the linear and potential steppers and paths,
// and the mp_grid family.
#include <vector>

#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "world/activation.h"
#include "world/builtins/game_builtins.h"
#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/motion_planning.h"
#include "world/object.h"
#include "world/path.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

// Connects scripts to the motion planner: single steps towards a goal, whole paths written into a
// path resource, and grids that are filled from cells, rectangles or instances and then searched.
// Templates cover the variants that differ only in how the last argument is read. Paths and grids
// are named by index and looked up on each call; a missing path reports an error, while a missing
// grid is passed over quietly.
void SetFlag(RValue* result, bool on) { BuiltinVar_SetReal(result, on ? 1.0 : 0.0); }

// The path of argument 0, or null after the error for a missing one.
CPath* PathArgument(const ArgReader& args)
{
    int32_t index = args.I(0);
    if (!Path_Exists(index)) {
        // Callers must test for null after this, since the report does not stop the built-in by
        // itself.
        Error_Report("Trying to assign to a non-existing path.", false);
        return nullptr;
    }
    return Path_Get(index);
}

template <bool Linear, bool Object>
void Step(RValue* result, CInstance* self, int argc, RValue* args)
{
    BuiltinReader<4> a(argc, args);
    CInstance* me = Game_Self(self);
    if (me == nullptr)
        return;
    float x = a.F(0), y = a.F(1), step = a.F(2);
    // The fourth argument has two meanings. In the object variants it names what to avoid and
    // checkAll is fixed to true; in the others the target is TARGET_ALL and the argument is the
    // checkAll flag.
    int32_t object = Object ? a.I(3) : TARGET_ALL;
    bool checkAll = Object ? true : a.B(3);
    SetFlag(result, Linear ? MP_LinearStep(me, x, y, step, object, checkAll) : MP_PotentialStep(me, x, y, step, object, checkAll));
}

template <bool Object>
void LinearPath(RValue* result, CInstance* self, int argc, RValue* args)
{
    BuiltinReader<5> a(argc, args);
    CInstance* me = Game_Self(self);
    // Looked up before self is tested, so a missing path is reported even when there is no calling
    // instance.
    CPath* path = PathArgument(a);
    if (me == nullptr || path == nullptr)
        return;
    // The last argument is read as in Step: an object to avoid, or the checkAll flag with
    // TARGET_ALL as the target.
    int32_t object = Object ? a.I(4) : TARGET_ALL;
    bool checkAll = Object ? true : a.B(4);
    SetFlag(result, MP_LinearPath(me, path, a.F(1), a.F(2), a.F(3), object,
                                  checkAll));
}

template <bool Object>
void PotentialPath(RValue* result, CInstance* self, int argc, RValue* args)
{
    BuiltinReader<6> a(argc, args);
    CInstance* me = Game_Self(self);
    CPath* path = PathArgument(a);
    if (me == nullptr || path == nullptr)
        return;
    // The same choice as in LinearPath, one place later because argument 4 is an extra number for
    // the potential planner.
    int32_t object = Object ? a.I(5) : TARGET_ALL;
    bool checkAll = Object ? true : a.B(5);
    SetFlag(result, MP_PotentialPath(me, path, a.F(1), a.F(2), a.F(3),
                                     a.F(4), object, checkAll));
}

// The grid of argument 0 (null when there is none) and the integer
// arguments after it, all read before the grid is used.
template <int N>
CGrid* GridArgument(int argc, RValue* args, int32_t (&v)[N])
{
    // One more than N, because argument 0 is the grid index and the N integers follow it.
    BuiltinReader<N + 1> a(argc, args);
    CGrid* grid = MPGrid_Get(a.I(0));
    // Filled even when the grid is null, so v holds values whatever the caller does next.
    for (int i = 0; i < N; ++i)
        v[i] = a.I(i + 1);
    return grid;
}

CGrid* GridArgument(int argc, RValue* args) { return MPGrid_Get(BuiltinReader<1>(argc, args).I(0)); }

}  // namespace

BUILTIN(F_MpLinearStep) { Step<true, false>(result, self, argc, args); }
BUILTIN(F_MpLinearStepObject) { Step<true, true>(result, self, argc, args); }
BUILTIN(F_MpPotentialStep) { Step<false, false>(result, self, argc, args); }
BUILTIN(F_MpPotentialStepObject) { Step<false, true>(result, self, argc, args); }
BUILTIN(F_MpLinearPath) { LinearPath<false>(result, self, argc, args); }
BUILTIN(F_MpLinearPathObject) { LinearPath<true>(result, self, argc, args); }
BUILTIN(F_MpPotentialPath) { PotentialPath<false>(result, self, argc, args); }
BUILTIN(F_MpPotentialPathObject) { PotentialPath<true>(result, self, argc, args); }

BUILTIN(F_MpPotentialSettings)
{
    BuiltinReader<4> a(argc, args);
    MP_PotentialSettings(a.F(0), a.F(1), a.F(2), a.B(3));
}

BUILTIN(F_MpGridCreate)
{
    BuiltinReader<6> a(argc, args);
    int32_t v[6];
    // The loop converts the arguments from 0 to 5 in order. Inside the call itself, C++ would not
    // fix the order of evaluation.
    for (int i = 0; i < 6; ++i)
        v[i] = a.I(i);
    BuiltinVar_SetReal(result, MPGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}

BUILTIN(F_MpGridDestroy)
{
    BuiltinReader<1> a(argc, args);
    MPGrid_Destroy(a.I(0));
}

BUILTIN(F_MpGridClearAll)
{
    if (CGrid* grid = GridArgument(argc, args))
        grid->ClearAll();
}

BUILTIN(F_MpGridClearCell)
{
    int32_t v[2];
    // A cleared cell holds 0 and an added one -1; the rectangle built-ins write the same two
    // values.
    if (CGrid* grid = GridArgument(argc, args, v))
        grid->SetCell(v[0], v[1], 0);
}

BUILTIN(F_MpGridAddCell)
{
    int32_t v[2];
    if (CGrid* grid = GridArgument(argc, args, v))
        grid->SetCell(v[0], v[1], -1);
}

BUILTIN(F_MpGridGetCell)
{
    int32_t v[2];
    CGrid* grid = GridArgument(argc, args, v);
    // A missing grid answers -1, the same value as an added cell.
    BuiltinVar_SetReal(result, grid != nullptr ? grid->GetCell(v[0], v[1]) : -1);
}

BUILTIN(F_MpGridClearRectangle)
{
    int32_t v[4];
    if (CGrid* grid = GridArgument(argc, args, v))
        grid->SetRectangle(v[0], v[1], v[2], v[3], 0);
}

BUILTIN(F_MpGridAddRectangle)
{
    int32_t v[4];
    if (CGrid* grid = GridArgument(argc, args, v))
        grid->SetRectangle(v[0], v[1], v[2], v[3], -1);
}

BUILTIN(F_MpGridAddInstances)
{
    BuiltinReader<3> a(argc, args);
    CGrid* grid = MPGrid_Get(a.I(0));
    int32_t target = a.I(1);
    bool precise = a.B(2);
    if (grid == nullptr)
        return;
    // The targets are collected first and added to the grid in one loop at the end, so every kind
    // of target shares the same final step.
    std::vector<CInstance*> list;
    // The order of these tests matters: the special targets are handled before the number is
    // compared with FIRST_INSTANCE_ID, which separates instance ids from object indices.
    if (Target_IsSelfOrOther(target)) {
        if (CInstance* who = Game_Self(Target_SelfOrOther(target, self, other)))
            list.push_back(who);
    } else if (target == TARGET_ALL) {
        CRoom* room = Run_GetCurrentRoom();
        for (CInstance* at = room != nullptr ? room->active.head : nullptr; at != nullptr; at = at->i_next)
            list.push_back(at);
    } else if (target >= FIRST_INSTANCE_ID) {
        CInstance* at = Instance_Find(target);
        // An id can name an instance that is no longer live; such a one is left out.
        if (at != nullptr && at->IsLive())
            list.push_back(at);
    } else if (CObject* object = Object_Lookup(target)) {
        // Instances of child objects are included, so naming a parent object marks all its
        // descendants too.
        list = object->instancesWithChildren.Instances();
    }
    // A second pass for TARGET_ALL and object indices appends the instances that
    // Activation_ForEachOffLists hands over. Self, other and single ids skip it, as they name at
    // most one instance.
    if (target == TARGET_ALL || (target >= 0 && target < FIRST_INSTANCE_ID))
        Activation_ForEachOffLists(target, [&](CInstance* at) {
            list.push_back(at);
            return true;
        });
    for (CInstance* at : list)
        grid->AddInstance(at, precise);
}

BUILTIN(F_MpGridPath)
{
    BuiltinReader<7> a(argc, args);
    CGrid* grid = MPGrid_Get(a.I(0));
    int32_t pathIndex = a.I(1);
    // A missing path returns before a result is set, while a missing grid goes on and answers 0.
    if (!Path_Exists(pathIndex)) {
        Error_Report("Trying to assign to a non-existing path.", false);
        return;
    }
    // The null test short-circuits, so the path and the remaining arguments are read only when
    // there is a grid to search.
    bool found = grid != nullptr && grid->FindPath(Path_Get(pathIndex), a.I(2), a.I(3),
                                                   a.I(4), a.I(5), a.B(6));
    SetFlag(result, found);
}

BUILTIN(F_MpGridDraw)
{
    if (CGrid* grid = GridArgument(argc, args))
        grid->Draw();
}

BUILTIN(F_MpGridToDsGrid)
{
    BuiltinReader<2> a(argc, args);
    MPGrid_ToDsGrid(a.I(0), a.I(1));
}
