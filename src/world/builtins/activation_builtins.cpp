// Activation built-ins: by all, by object (or instance) and by region.
#include "world/activation.h"
#include "world/builtins/game_builtins.h"
#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/sprite_shape.h"

namespace {

// Switches instances between active and deactivated, by single target, by object, by region or all
// together. Each group call collects the instances in the opposite state first and then passes the
// chosen ones to Instance_Deactivate or Instance_Activate. The region calls share ReadRegion for
// the rectangle and Outside for the test. Where a call has a flag to spare the caller, the caller
// is switched back on after the loop rather than skipped in it.
struct Region {
    float x1, y1, x2, y2;
};

bool Outside(CInstance* at, const Region& r)
{
    SpriteShape shape;
    // The mask is asked only when the sprite gives no shape. With neither, the instance is tested
    // as a single point.
    if (SpriteShape_Get(at->spriteIndex, &shape) || SpriteShape_Get(at->maskIndex, &shape)) {
        // The box must be brought up to date before its edges are read.
        at->EnsureBoundingBox();
        // The comparisons are strict, so touching counts as inside: a box whose left edge is 100
        // is not outside a region ending at 100.
        return r.x1 > at->bboxRight || at->bboxLeft > r.x2 || r.y1 > at->bboxBottom || at->bboxTop > r.y2;
    }
    return r.x1 > at->x || at->x > r.x2 || r.y1 > at->y || at->y > r.y2;
}

void DeactivateAll()
{
    for (CInstance* at : Instance_CollectActive())
        Instance_Deactivate(at);
}

void ActivateAll()
{
    for (CInstance* at : Instance_CollectDeactivated())
        Instance_Activate(at);
}

Region ReadRegion(const ArgReader& args)
{
    float left = args.F(0), top = args.F(1);
    // The third and fourth arguments are width and height: 50, 20, 100, 40 become the corners 50,
    // 20 and 150, 60.
    return {left, top, left + args.F(2), top + args.F(3)};
}

}  // namespace

BUILTIN(F_InstanceDeactivateAll)
{
    BuiltinReader<1> a(argc, args);
    bool notme = a.B(0);
    DeactivateAll();
    CInstance* me = Game_Self(self);
    // A caller already marked for destruction stays deactivated.
    if (me != nullptr && notme && !me->markedForDestruction)
        Instance_Activate(me);
}

BUILTIN(F_InstanceDeactivateObject)
{
    BuiltinReader<1> a(argc, args);
    int32_t target = a.I(0);
    // The special targets are tested first, then instance ids, and only what remains is taken as
    // an object index.
    if (Target_IsSelfOrOther(target)) {
        if (CInstance* who = Game_Self(Target_SelfOrOther(target, self, other)))
            Instance_Deactivate(who);
    } else if (target == TARGET_ALL) {
        DeactivateAll();
    } else if (target >= FIRST_INSTANCE_ID) {
        CInstance* at = Instance_Find(target);
        if (at != nullptr && !at->markedForDestruction && !at->deactivated)
            Instance_Deactivate(at);
    } else if (Object_Exists(target)) {
        for (CInstance* at : Instance_CollectActive())
            if (at->IsOfObject(target))
                Instance_Deactivate(at);
    }
}

BUILTIN(F_InstanceDeactivateRegion)
{
    BuiltinReader<6> a(argc, args);
    Region r = ReadRegion(a);
    bool inside = a.B(4), notme = a.B(5);
    // With inside true, instances not outside the region are deactivated; with inside false, those
    // outside are.
    for (CInstance* at : Instance_CollectActive())
        if (Outside(at, r) != inside)
            Instance_Deactivate(at);
    CInstance* me = Game_Self(self);
    if (notme && me != nullptr && !me->markedForDestruction && me->deactivated)
        Instance_Activate(me);
}

BUILTIN(F_InstanceActivateAll) { ActivateAll(); }

BUILTIN(F_InstanceActivateObject)
{
    BuiltinReader<1> a(argc, args);
    int32_t target = a.I(0);
    if (Target_IsSelfOrOther(target)) {
        CInstance* who = Game_Self(Target_SelfOrOther(target, self, other));
        // Instances marked for destruction are not brought back.
        if (who != nullptr && !who->markedForDestruction)
            Instance_Activate(who);
    } else if (target == TARGET_ALL) {
        ActivateAll();
    } else if (target >= FIRST_INSTANCE_ID) {
        CInstance* at = Instance_Find(target);
        if (at != nullptr && !at->markedForDestruction && at->deactivated)
            Instance_Activate(at);
    } else {
        for (CInstance* at : Instance_CollectDeactivated())
            if (at->IsOfObject(target))
                Instance_Activate(at);
    }
}

BUILTIN(F_InstanceActivateRegion)
{
    BuiltinReader<5> a(argc, args);
    Region r = ReadRegion(a);
    bool inside = a.B(4);
    // Uses the same test as the deactivating call, applied to the deactivated instances.
    for (CInstance* at : Instance_CollectDeactivated())
        if (Outside(at, r) != inside)
            Instance_Activate(at);
}
