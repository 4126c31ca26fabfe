// The hooks the layers above give physics: current world, events, collisions, drawing.
#include "physics/physics_hooks.h"

#include "base/game_timing.h"

PhysicsHooks g_PhysicsHooks;

CPhysicsWorld* Physics_CurrentWorld()
{
    CPhysicsWorld** slot = g_PhysicsHooks.currentWorldSlot();
    return slot != nullptr ? *slot : nullptr;
}

bool Physics_HasRoom()
{
    return g_PhysicsHooks.currentWorldSlot() != nullptr;
}

int32_t Physics_FramesPerSecond() { return Game_StepsPerSecond(); }
