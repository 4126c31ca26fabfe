// The object_* built-ins over the object table.
#include "core/console.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/resource_builtins.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/object_event_lists.h"

namespace {

// The built-ins below read their arguments through this alias, with N the number of arguments a
// call is written for. Lambdas handed to Change spell out Args<2>, so the alias has to stand ahead
// of the helpers and the BUILTIN bodies.
template <int N>
using Args = BuiltinReader<N>;

// Resolves argument 0 to an object and writes a result on both paths: the converted value from
// `get`, or `missing`. The caller picks `missing` to suit the field: -1 for indexes and depth, 0
// for the yes/no questions, so an absent object reads there as "no".
template <typename Get>
void Query(RValue* result, int argc, RValue* args, double missing, Get get)
{
    CObject* o = Object_Lookup(Args<1>(argc, args).I(0));
    result->val = o != nullptr ? static_cast<double>(get(*o)) : missing;
}

// The setter counterpart of Query. Argument 0 is used up here to find the object, so an `edit`
// reads its value from argument 1. It is not called for a missing object, and no setter built on
// this helper touches `result`.
template <typename Edit>
void Change(int argc, RValue* args, Edit edit)
{
    Args<2> a(argc, args);
    if (CObject* o = Object_Lookup(a.I(0)))
        edit(*o, a);
}

// Changes one flag and keeps the rest of the word. With flags 0101 and flag 0100, switching off
// gives 0101 & 1011 = 0001, and switching on again gives 0101.
void SetFlag(CObject& o, uint32_t flag, bool on) { o.flags = on ? (o.flags | flag) : (o.flags & ~flag); }

}  // namespace

BUILTIN(F_ObjectGetSprite) { Query(result, argc, args, -1, [](const CObject& o) { return o.spriteIndex; }); }
BUILTIN(F_ObjectGetSolid) { Query(result, argc, args, 0, [](const CObject& o) { return o.IsSolid() ? 1 : 0; }); }
BUILTIN(F_ObjectGetVisible) { Query(result, argc, args, 0, [](const CObject& o) { return o.IsVisible() ? 1 : 0; }); }
BUILTIN(F_ObjectGetDepth) { Query(result, argc, args, -1, [](const CObject& o) { return o.depth; }); }
BUILTIN(F_ObjectGetPersistent)
{
    Query(result, argc, args, 0, [](const CObject& o) { return o.IsPersistent() ? 1 : 0; });
}
BUILTIN(F_ObjectGetMask) { Query(result, argc, args, -1, [](const CObject& o) { return o.maskIndex; }); }
BUILTIN(F_ObjectGetParent) { Query(result, argc, args, -1, [](const CObject& o) { return o.parentIndex; }); }
BUILTIN(F_ObjectGetPhysics) { Query(result, argc, args, 0, [](const CObject& o) { return o.physicsEnabled ? 1 : 0; }); }

// Climbs the parent links comparing indexes, so the ancestor itself is not looked up first. With 7
// under 4 and 4 under 2, asking whether 2 is above 7 compares 4, steps to object 4, compares 2 and
// writes 1. When nothing matches, `result` is left as the caller passed it.
BUILTIN(F_ObjectIsAncestor)
{
    Args<2> a(argc, args);
    int32_t ancestor = a.I(1);
    CObject* o = Object_Lookup(a.I(0));
    // The walk is bounded by the table size, so a damaged chain cannot loop.
    for (int32_t steps = Object_Count() + 1; o != nullptr && steps-- > 0; o = Object_Lookup(o->parentIndex)) {
        if (o->parentIndex == ancestor) {
            result->val = 1;
            return;
        }
    }
}

BUILTIN(F_ObjectSetSprite) { Change(argc, args, [](CObject& o, const Args<2>& a) { o.spriteIndex = a.I(1); }); }
BUILTIN(F_ObjectSetDepth) { Change(argc, args, [](CObject& o, const Args<2>& a) { o.depth = a.I(1); }); }
BUILTIN(F_ObjectSetMask) { Change(argc, args, [](CObject& o, const Args<2>& a) { o.maskIndex = a.I(1); }); }
BUILTIN(F_ObjectSetSolid)
{
    Change(argc, args, [](CObject& o, const Args<2>& a) { SetFlag(o, OBJECT_FLAG_SOLID, a.B(1)); });
}
BUILTIN(F_ObjectSetVisible)
{
    Change(argc, args, [](CObject& o, const Args<2>& a) { SetFlag(o, OBJECT_FLAG_VISIBLE, a.B(1)); });
}
BUILTIN(F_ObjectSetPersistent)
{
    Change(argc, args, [](CObject& o, const Args<2>& a) { SetFlag(o, OBJECT_FLAG_PERSISTENT, a.B(1)); });
}
BUILTIN(F_ObjectSetCollisions)
{
    Change(argc, args, [](CObject& o, const Args<2>& a) { SetFlag(o, OBJECT_FLAG_COLLISIONS, a.B(1)); });
}

// Checks run before anything is written, so a refused call leaves the old parent in place.
BUILTIN(F_ObjectSetParent)
{
    Args<2> a(argc, args);
    int32_t index = a.I(0), parent = a.I(1);
    CObject* o = Object_Lookup(index);
    // Naming an object as its own parent is dropped without a report, as is a missing object.
    if (o == nullptr || parent == index)
        return;
    CObject* p = nullptr;  // a negative parent: none
    if (parent >= 0) {
        p = Object_Lookup(parent);
        if (p == nullptr) {
            Error_Report("Setting a non-existing parent.", false);
            return;
        }
        // If the new parent already descends from this object, the link would close a loop. With 3
        // under 5, making 3 the parent of 5 is refused here.
        if (p->HasAncestor(index)) {
            Error_Report("Creating a cycle in the parent relation.", false);
            return;
        }
    }
    // Any negative argument is stored as -1, so -7 and -1 leave the same state.
    o->parentIndex = p != nullptr ? parent : -1;
    // `p` is null here when the parent is being removed, so Reparent has to accept null.
    o->Reparent(p);
    // The handler change and the list rebuild come after the new link is in place, so neither
    // works from the old parent.
    Object_HandlersChanged();
    ObjectLists_Build(g_CollisionTreeOption);
}

BUILTIN(F_ObjectAdd) { result->val = Object_Add(); }

// The existence test and the delete function are passed in as callbacks, so the shared helper
// handles objects with the same steps as paths and timelines.
BUILTIN(F_ObjectDelete)
{
    Resource_Delete(result, Args<1>(argc, args).I(0), Object_Exists, Object_Delete,
                    "Trying to delete non-existing object.");
}

BUILTIN(F_ObjectEventClear)
{
    Args<3> a(argc, args);
    CObject* o = Object_Lookup(a.I(0));
    if (o != nullptr && o->FindEvent(a.I(1), a.I(2)) != nullptr)
        ObjectLists_Build(g_CollisionTreeOption);
}

BUILTIN(F_ObjectEventAdd) { DebugConsole->Output("object_event_add :: deprecated function\n"); }
