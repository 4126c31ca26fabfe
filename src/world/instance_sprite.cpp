// The default drawing of an instance's sprite, and the room size the tiled
// sprite draws cover.
#include <cmath>

#include "resources/sprite_room_size.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/startup_registry.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

void RoomSize(int* width, int* height)
{
    const CRoom* room = Run_GetCurrentRoom();
    *width = room != nullptr ? room->width : 0;
    *height = room != nullptr ? room->height : 0;
}

}  // namespace

// An instance without a draw event shows its sprite's current frame; without
// a sprite it shows nothing. With default transforms the frame is drawn
// plainly (white, at the current draw alpha), else placed, scaled, turned,
// blended and faded by the instance's own values.
void World_DrawInstanceSprite(CInstance* instance, bool truncateFrame)
{
    CSprite* s = Sprite_Get(instance->spriteIndex);
    if (s == nullptr)
        return;
    if (instance->imageXScale == 1.0f && instance->imageYScale == 1.0f && instance->imageAngle == 0.0f &&
        instance->imageBlend == 0xFFFFFF && instance->imageAlpha == 1.0f) {
        const float frame = truncateFrame ? std::trunc(instance->imageIndex) : std::floor(instance->imageIndex);
        s->Draw(static_cast<int>(frame), instance->x, instance->y);
        return;
    }
    s->DrawExt(static_cast<int>(std::trunc(instance->imageIndex)), instance->x, instance->y, instance->imageXScale,
               instance->imageYScale, instance->imageAngle, static_cast<int>(instance->imageBlend), instance->imageAlpha);
}

void World_InstallSpriteHooks()
{
    Hooks_Set(g_SpriteRoomHooks, &SpriteRoomHooks::roomSize, RoomSize, "world");
}

