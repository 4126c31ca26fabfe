// What the script engine's variable access and with blocks need of the world:
// instance and object lookups and the walks over a room's, an object's and
// the pending instances. World installs them itself.
#include <vector>

#include "script/startup_registry.h"
#include "script/variable_access.h"
#include "world/activation.h"
#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_physics.h"
#include "world/room_state.h"
#include "world/world_setup.h"

namespace {

CInstanceBase* FindInstance(int32_t id) { return Instance_Find(id); }
int32_t ObjectParent(int32_t index)
{
    CObject* object = Object_Lookup(index);
    return object != nullptr ? object->parentIndex : -1;
}
void ForEachActive(TInstanceVisitor visit, void* context)
{
    CRoom* room = Run_GetCurrentRoom();
    for (CInstance* at = room != nullptr ? room->active.head : nullptr; at != nullptr;) {
        CInstance* next = at->i_next;
        if (!visit(at, context))
            return;
        at = next;
    }
}
void ForEachObjectInstance(int32_t index, TInstanceVisitor visit, void* context)
{
    CObject* object = Object_Lookup(index);
    if (object == nullptr)
        return;
    // A copy: the visitor may create or change instances.
    std::vector<CInstance*> instances = object->instancesWithChildren.Instances();
    for (CInstance* instance : instances)
        if (!visit(instance, context))
            return;
}
void ForEachPendingObjectChange(TInstanceVisitor visit, void* context)
{
    for (int32_t i = 0; i < Instance_PendingObjectChangeCount(); ++i)
        if (!visit(Instance_PendingObjectChange(i), context))
            return;
}
// Instances whose activation changed since the room last applied it: one
// deactivated in an earlier step and activated since is live but not yet
// back on its object's lists.
void ForEachPendingActivation(TInstanceVisitor visit, void* context)
{
    // A copy: the visitor may activate or deactivate instances.
    std::vector<CInstance*> queued = Activation_OffListsOf(TARGET_ALL);
    for (CInstance* instance : queued)
        if (!visit(instance, context))
            return;
}

}  // namespace

void World_InstallScriptHooks()
{
    WorldHooks world;
    world.instanceFind = FindInstance;
    world.objectGetName = Object_GetName;
    world.objectExists = Object_Exists;
    world.objectParent = ObjectParent;
    world.forEachActive = ForEachActive;
    world.forEachObjectInstance = ForEachObjectInstance;
    world.forEachPendingObjectChange = ForEachPendingObjectChange;
    world.forEachPendingActivation = ForEachPendingActivation;
    Hooks_Install(g_WorldHooks, world, "world");
    World_InstallPhysicsHooks();
    World_InstallSpriteHooks();
}
