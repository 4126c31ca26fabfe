#include "physics/physics_hooks.h"

PhysicsHooks g_PhysicsHooks;

CPhysicsWorld* Physics_CurrentWorld()
{
    CPhysicsWorld** slot = g_PhysicsHooks.currentWorldSlot != nullptr ? g_PhysicsHooks.currentWorldSlot() : nullptr;
    return slot != nullptr ? *slot : nullptr;
}

bool Physics_HasRoom()
{
    return g_PhysicsHooks.currentWorldSlot != nullptr && g_PhysicsHooks.currentWorldSlot() != nullptr;
}

int32_t Physics_FramesPerSecond()
{
    return g_PhysicsHooks.framesPerSecond != nullptr ? g_PhysicsHooks.framesPerSecond() : 30;
}
