// Sprite shapes and exact mask tests of instances, read from the sprite
// registry.
#include "world/sprite_shape.h"

#include "resources/sprite.h"
#include "resources/sprite_registry.h"

namespace {

SpritePlacement Placement(const MaskPose& pose)
{
    SpritePlacement at;
    at.frame = pose.frame;
    at.box = BitmapRect{pose.left, pose.top, pose.right, pose.bottom};
    at.x = static_cast<int32_t>(pose.x);
    at.y = static_cast<int32_t>(pose.y);
    at.xscale = pose.xscale;
    at.yscale = pose.yscale;
    at.angle = pose.angle;
    return at;
}

}  // namespace

// The sprite's collision box, origin and precise flag give instance boxes,
// and its masks answer the exact tests.
bool SpriteShape_Get(int32_t sprite, SpriteShape* out)
{
    *out = SpriteShape{};
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr)
        return false;
    // A skeleton sprite has no masks: instances with a skeleton state collide
    // by its polygons (instance_collision.cpp), the others by the sprite's
    // bounding box alone, never more finely.
    bool skeleton = s->kind == SPRITE_SKELETON;
    if (s->frameCount <= 0 && !skeleton)
        return false;
    out->frames = skeleton ? 1 : s->frameCount;
    out->left = s->bboxLeft;
    out->top = s->bboxTop;
    out->right = s->bboxRight;
    out->bottom = s->bboxBottom;
    out->xorigin = s->xOrigin;
    out->yorigin = s->yOrigin;
    out->precise = s->precise && !skeleton;
    return true;
}

bool SpriteMask_Point(const MaskPose& pose, int32_t px, int32_t py)
{
    CSprite* s = Sprite_Get(pose.sprite);
    return s == nullptr || s->CollisionPoint(Placement(pose), px, py);
}

bool SpriteMask_Rectangle(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    CSprite* s = Sprite_Get(pose.sprite);
    return s == nullptr || s->CollisionRectangle(Placement(pose), BitmapRect{x1, y1, x2, y2});
}

bool SpriteMask_Ellipse(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    CSprite* s = Sprite_Get(pose.sprite);
    return s == nullptr || s->CollisionEllipse(Placement(pose), BitmapRect{x1, y1, x2, y2});
}

bool SpriteMask_Line(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    CSprite* s = Sprite_Get(pose.sprite);
    return s == nullptr || s->CollisionLine(Placement(pose), x1, y1, x2, y2);
}

bool SpriteMask_Sprite(const MaskPose& a, const MaskPose& b)
{
    CSprite* sa = Sprite_Get(a.sprite);
    CSprite* sb = Sprite_Get(b.sprite);
    return sa == nullptr || sb == nullptr || sa->CollisionSprite(Placement(a), sb, Placement(b));
}
