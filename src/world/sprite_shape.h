// What the world needs of a sprite for boxes and collisions: its collision
// box, origin, frame count and precise flag, and the exact mask tests. The
// sprite module installs the hooks; until it does, the shape comes from the
// instance hooks' sprite size (box = the whole image, never precise) and
// every precise test answers with the bounding-box result.
#pragma once

#include <cstdint>

struct SpriteShape {
    int32_t frames = 0;
    int32_t left = 0, top = 0, right = -1, bottom = -1;  ///< inclusive pixels of the image
    int32_t xorigin = 0, yorigin = 0;
    bool precise = false;
};

/// Where an instance's mask is placed for an exact test.
struct MaskPose {
    int32_t sprite = -1;
    int32_t frame = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  ///< the instance's bounding box
    float x = 0, y = 0;
    float xscale = 1, yscale = 1, angle = 0;
};

struct SpriteShapeHooks {
    /// Fills the shape of an existing sprite with at least one frame; false otherwise.
    bool (*shape)(int32_t sprite, SpriteShape* out) = nullptr;
    /// Exact mask tests; a missing hook answers true (the box test already hit).
    bool (*point)(const MaskPose& pose, int32_t px, int32_t py) = nullptr;
    bool (*rectangle)(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
    bool (*ellipse)(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
    bool (*line)(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
    bool (*sprite)(const MaskPose& a, const MaskPose& b) = nullptr;
};
extern SpriteShapeHooks g_SpriteShapeHooks;

/// The shape of a sprite through the hooks (or the size fallback); false when
/// the sprite is missing or has no frame.
bool SpriteShape_Get(int32_t sprite, SpriteShape* out);
