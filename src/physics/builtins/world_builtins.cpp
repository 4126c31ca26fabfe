// Built-ins that make and tune the current room's world, and debug drawing.
#include <algorithm>

#include "physics/builtins/physics_builtins.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "script/object_base.h"

namespace {

constexpr const char* NO_ROOM = "No room is available to create a physics world for";

// The world for the tuning built-ins: separate reports for no room and no world.
CPhysicsWorld* TuningWorld()
{
    // The room is tested first so that a missing room gets its own message instead of the one
    // about a missing world.
    if (!Physics_HasRoom()) {
        PhysicsFn_Report(NO_ROOM);
        return nullptr;
    }
    return PhysicsFn_World();
}

}  // namespace

BUILTIN(F_PhysicsWorldCreate)
{
    BuiltinReader<1> a(argc, args);
    float scale = PhysicsFn_Float(a, 0);
    // The slot is the address of the room's world pointer. A null slot means there is no room,
    // while a null pointer inside the slot means a room that has no world yet.
    CPhysicsWorld** slot = g_PhysicsHooks.currentWorldSlot();
    if (slot == nullptr) {
        PhysicsFn_Report(NO_ROOM);
        return;
    }
    int32_t speed = Physics_FramesPerSecond();
    // A second call keeps the existing world object and changes only its scale and update speed,
    // so pointers to that world stay valid.
    if (*slot != nullptr) {
        (*slot)->scale = scale;
        (*slot)->updateSpeed = speed;
        return;
    }
    *slot = new CPhysicsWorld(scale, speed);
}

BUILTIN(F_PhysicsWorldGravity)
{
    BuiltinReader<2> a(argc, args);
    float x = PhysicsFn_Float(a, 0), y = PhysicsFn_Float(a, 1);
    if (CPhysicsWorld* world = TuningWorld())
        world->SetGravity(x, y);
}

BUILTIN(F_PhysicsWorldUpdateSpeed)
{
    BuiltinReader<1> a(argc, args);
    // Only the upper end is limited here: a request above PHYSICS_MAX_UPDATE_SPEED is stored as
    // that maximum, a lower one as rounded.
    int32_t speed = std::min(PhysicsFn_Round(a, 0), PHYSICS_MAX_UPDATE_SPEED);
    if (CPhysicsWorld* world = TuningWorld())
        world->updateSpeed = speed;
}

BUILTIN(F_PhysicsWorldUpdateIterations)
{
    BuiltinReader<1> a(argc, args);
    // Capped in the same way as the update speed, before the world is looked up.
    int32_t iterations = std::min(PhysicsFn_Round(a, 0), PHYSICS_MAX_ITERATIONS);
    if (CPhysicsWorld* world = TuningWorld())
        world->iterations = iterations;
}

BUILTIN(F_PhysicsPauseEnable)
{
    BuiltinReader<1> a(argc, args);
    bool pause = PhysicsFn_Flag(a, 0);
    if (CPhysicsWorld* world = PhysicsFn_World("physics_pause_enable() The current room does not have a physics world representation"))
        world->paused = pause;
}

BUILTIN(F_PhysicsWorldDrawDebug)
{
    BuiltinReader<1> a(argc, args);
    int32_t flags = PhysicsFn_Round(a, 0);
    if (CPhysicsWorld* world = PhysicsFn_World())
        world->DrawDebug(flags);
}

BUILTIN(F_PhysicsDrawDebug)
{
    CPhysicsWorld* world = PhysicsFn_World();
    if (world == nullptr)
        return;
    // An instance without a physics object draws nothing and causes no report. The factor turns
    // metres into room units, so a scale of 0.1 passes about 10.
    if (CPhysicsObject* object = Physics_ObjectOf(Instance_IfInstance(self)))
        object->DrawDebug(1.0f / object->world->scale);
}
