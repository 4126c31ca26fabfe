// What the physics subsystem needs of the layers above it: the current room's
// world slot, path events, collision upkeep, the collision-pair list and the
// 2-D primitives of the renderer. The world model installs the table at
// start-up; its null row acts as an empty game (no room, no events, nothing
// drawn), so callers call each field without testing it.
// Collision events take no hook: the world model pulls each step's contacts
// from the world (CPhysicsWorld::NextCollision) and raises them itself.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

class CInstanceBase;
class CPhysicsWorld;

/// A sprite frame as particle drawing needs it: the corner offsets of the
/// frame from the sprite origin (pixels), its size on screen, and its
/// texture coordinates.
struct PhysicsSpriteFrame {
    void* texture = nullptr;  ///< the device texture of the frame's page
    float left = 0.0f, top = 0.0f;
    float width = 1.0f, height = 1.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};

struct PhysicsHooks {
    static constexpr const char* kName = "physics";
    /// The current room's world field; null when there is no current room.
    CPhysicsWorld** (*currentWorldSlot)() = []() -> CPhysicsWorld** { return nullptr; };
    /// Moves an instance along its path, with the end-of-path event.
    void (*followPath)(CInstanceBase* instance) = [](CInstanceBase*) {};
    /// The instance moved: box stale, collision tree upkeep.
    void (*markMoved)(CInstanceBase* instance) = [](CInstanceBase*) {};
    /// Object pairs that have a collision event between them, in list order.
    void (*collisionPairs)(std::vector<std::pair<int32_t, int32_t>>* out) = [](std::vector<std::pair<int32_t, int32_t>>*) {};
    /// Renderer primitives in room pixels, in the current drawing colour.
    void (*drawLine)(float x1, float y1, float x2, float y2) = [](float, float, float, float) {};
    void (*drawTriangle)(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) =
        [](float, float, float, float, float, float, bool) {};
    void (*drawEllipse)(float x1, float y1, float x2, float y2, bool outline) = [](float, float, float, float, bool) {};
    /// Makes a 0xBBGGRR colour the drawing colour, keeping the drawing alpha.
    void (*setColour)(int32_t colour) = [](int32_t) {};
    /// A sprite's frame; false when the sprite, the frame or its texture
    /// does not exist (a target size of 0 is made 1 in the page entry).
    bool (*spriteFrame)(int32_t sprite, int32_t frame, PhysicsSpriteFrame* out) = [](int32_t, int32_t, PhysicsSpriteFrame*) {
        return false;
    };
    /// Batch memory for `count` textured vertices (x, y, z, ARGB colour, u,
    /// v) of a triangle list; `depth` receives the drawing depth; null when
    /// there is none.
    void* (*allocTexturedVertices)(void* texture, int32_t count, float* depth) = [](void*, int32_t, float*) -> void* {
        return nullptr;
    };
    /// Most vertices one batch request may take (no limit by default).
    int32_t (*maxBatchVertices)() = [] { return std::numeric_limits<int32_t>::max(); };
};
extern PhysicsHooks g_PhysicsHooks;

/// The current room's world, or null (no room, or a room without a world).
CPhysicsWorld* Physics_CurrentWorld();
/// True when there is a current room.
bool Physics_HasRoom();
/// Frames per second of the running game; 30 when nobody says.
int32_t Physics_FramesPerSecond();
