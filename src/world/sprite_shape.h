// What the world needs of a sprite for boxes and collisions: its collision
// box, origin, frame count and precise flag, and the exact mask tests, read
// from the sprite registry.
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

/// The shape of a sprite; false when the sprite is missing or has no frame
/// (a skeleton sprite counts one frame and is never precise).
bool SpriteShape_Get(int32_t sprite, SpriteShape* out);

/// Exact mask tests of a pose against a point, a rectangle, an ellipse (its
/// box), a line and another pose; a missing sprite or one without masks
/// answers true (the box test already hit).
bool SpriteMask_Point(const MaskPose& pose, int32_t px, int32_t py);
bool SpriteMask_Rectangle(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool SpriteMask_Ellipse(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool SpriteMask_Line(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool SpriteMask_Sprite(const MaskPose& a, const MaskPose& b);
