// What instances read of their sprites beyond the registry's plain queries:
// the collision box and masks behind bbox_* and precise collisions, the
// default drawing of an instance's sprite, and the room size the tiled sprite
// draws cover.
#include <cmath>

#include "resources/sprite_room_size.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/startup_registry.h"
#include "world/draw/room_draw.h"
#include "world/instance.h"
#include "world/sprite_shape.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

void RoomSize(int* width, int* height)
{
    const CRoom* room = Run_GetCurrentRoom();
    *width = room != nullptr ? room->width : 0;
    *height = room != nullptr ? room->height : 0;
}

// The sprite's collision box, origin and precise flag give instance boxes,
// and its masks answer the exact tests.
bool Shape(int32_t sprite, SpriteShape* out)
{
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

bool PointHit(const MaskPose& pose, int32_t px, int32_t py)
{
    CSprite* s = Sprite_Get(pose.sprite);
    return s == nullptr || s->CollisionPoint(Placement(pose), px, py);
}

bool RectangleHit(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    CSprite* s = Sprite_Get(pose.sprite);
    return s == nullptr || s->CollisionRectangle(Placement(pose), BitmapRect{x1, y1, x2, y2});
}

bool EllipseHit(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    CSprite* s = Sprite_Get(pose.sprite);
    return s == nullptr || s->CollisionEllipse(Placement(pose), BitmapRect{x1, y1, x2, y2});
}

bool LineHit(const MaskPose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    CSprite* s = Sprite_Get(pose.sprite);
    return s == nullptr || s->CollisionLine(Placement(pose), x1, y1, x2, y2);
}

bool SpriteHit(const MaskPose& a, const MaskPose& b)
{
    CSprite* sa = Sprite_Get(a.sprite);
    CSprite* sb = Sprite_Get(b.sprite);
    return sa == nullptr || sb == nullptr || sa->CollisionSprite(Placement(a), sb, Placement(b));
}

// An instance without a draw event shows its sprite's current frame; without
// a sprite it shows nothing. With default transforms the frame is drawn
// plainly (white, at the current draw alpha), else placed, scaled, turned,
// blended and faded by the instance's own values.
void DrawInstanceSprite(CInstance* instance)
{
    CSprite* s = Sprite_Get(instance->spriteIndex);
    if (s == nullptr)
        return;
    if (instance->imageXScale == 1.0f && instance->imageYScale == 1.0f && instance->imageAngle == 0.0f &&
        instance->imageBlend == 0xFFFFFF && instance->imageAlpha == 1.0f) {
        s->Draw(static_cast<int>(std::floor(instance->imageIndex)), instance->x, instance->y);
        return;
    }
    s->DrawExt(static_cast<int>(std::trunc(instance->imageIndex)), instance->x, instance->y, instance->imageXScale,
               instance->imageYScale, instance->imageAngle, static_cast<int>(instance->imageBlend), instance->imageAlpha);
}

}  // namespace

void World_InstallSpriteHooks()
{
    Hooks_Claim("room sprites", "world");
    Hooks_Claim("sprite shapes", "world");
    RoomSpriteHooks draw;
    draw.drawInstance = DrawInstanceSprite;
    Room_SetSpriteHooks(draw);
    g_SpriteShapeHooks.shape = Shape;
    g_SpriteShapeHooks.point = PointHit;
    g_SpriteShapeHooks.rectangle = RectangleHit;
    g_SpriteShapeHooks.ellipse = EllipseHit;
    g_SpriteShapeHooks.line = LineHit;
    g_SpriteShapeHooks.sprite = SpriteHit;
    Sprite_SetRoomSizeHook(RoomSize);
}

