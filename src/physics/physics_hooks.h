// What the physics subsystem needs of the layers above it: the current room's
// world slot, path events, collision upkeep, the collision-pair list and the
// 2-D primitives of the renderer. The world model fills these at start-up;
// null entries act as an empty game (no room, no events, nothing drawn).
// Collision events take no hook: the world model pulls each step's contacts
// from the world (CPhysicsWorld::NextCollision) and raises them itself.
#pragma once

#include <cstdint>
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
    /// The current room's world field; null when there is no current room.
    CPhysicsWorld** (*currentWorldSlot)() = nullptr;
    /// Moves an instance along its path, with the end-of-path event.
    void (*followPath)(CInstanceBase* instance) = nullptr;
    /// The instance moved: box stale, collision tree upkeep.
    void (*markMoved)(CInstanceBase* instance) = nullptr;
    /// Object pairs that have a collision event between them, in list order.
    void (*collisionPairs)(std::vector<std::pair<int32_t, int32_t>>* out) = nullptr;
    /// Renderer primitives in room pixels, in the current drawing colour.
    void (*drawLine)(float x1, float y1, float x2, float y2) = nullptr;
    void (*drawTriangle)(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) = nullptr;
    void (*drawEllipse)(float x1, float y1, float x2, float y2, bool outline) = nullptr;
    /// Makes a 0xBBGGRR colour the drawing colour, keeping the drawing alpha.
    void (*setColour)(int32_t colour) = nullptr;
    /// A sprite's frame; false when the sprite, the frame or its texture
    /// does not exist (a target size of 0 is made 1 in the page entry).
    bool (*spriteFrame)(int32_t sprite, int32_t frame, PhysicsSpriteFrame* out) = nullptr;
    /// Batch memory for `count` textured vertices (x, y, z, ARGB colour, u,
    /// v) of a triangle list; `depth` receives the drawing depth.
    void* (*allocTexturedVertices)(void* texture, int32_t count, float* depth) = nullptr;
    /// Most vertices one batch request may take.
    int32_t (*maxBatchVertices)() = nullptr;
};
extern PhysicsHooks g_PhysicsHooks;

/// The current room's world, or null (no room, or a room without a world).
CPhysicsWorld* Physics_CurrentWorld();
/// True when there is a current room.
bool Physics_HasRoom();
/// Frames per second of the running game; 30 when nobody says.
int32_t Physics_FramesPerSecond();
