// What instances read of their sprites: existence, frame count, size and
// origin (image_number, sprite_width...), the bounding box (bbox_*), and
// the room size the tiled sprite draws cover.
#include "resources/builtins/sprite_draw_builtins.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

int32_t Frames(int32_t sprite)
{
    const CSprite* s = Sprite_Get(sprite);
    return s != nullptr ? s->frameCount : 0;
}

void Size(int32_t sprite, int32_t* width, int32_t* height, int32_t* xorigin, int32_t* yorigin)
{
    const CSprite* s = Sprite_Get(sprite);
    *width = s != nullptr ? s->width : 0;
    *height = s != nullptr ? s->height : 0;
    *xorigin = s != nullptr ? s->xOrigin : 0;
    *yorigin = s != nullptr ? s->yOrigin : 0;
}

void RoomSize(int* width, int* height)
{
    const CRoom* room = Run_GetCurrentRoom();
    *width = room != nullptr ? room->width : 0;
    *height = room != nullptr ? room->height : 0;
}

}  // namespace

void World_InstallSpriteHooks()
{
    g_InstanceHooks.spriteExists = Sprite_Exists;
    g_InstanceHooks.spriteFrames = Frames;
    g_InstanceHooks.spriteSize = Size;
    Sprite_SetRoomSizeHook(RoomSize);
}

// The mask sprite (mask_index, else sprite_index) gives the box; without
// one the box is the position itself.
void CInstance::ComputeBoundingBox()
{
    bboxDirty = false;
    const CSprite* s = Sprite_Get(maskIndex >= 0 ? maskIndex : spriteIndex);
    if (s == nullptr || s->frameCount <= 0) {
        bboxLeft = bboxRight = static_cast<int32_t>(x);
        bboxTop = bboxBottom = static_cast<int32_t>(y);
        return;
    }
    BitmapRect box = Sprite_InstanceBox(*s, x, y, imageXScale, imageYScale, imageAngle);
    bboxLeft = box.left;
    bboxTop = box.top;
    bboxRight = box.right;
    bboxBottom = box.bottom;
}
