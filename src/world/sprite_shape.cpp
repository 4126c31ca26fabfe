// Sprite shapes through the sprite module's hooks, or from the plain sprite
// size while no mask data is installed.
#include "world/sprite_shape.h"

#include "world/instance.h"

SpriteShapeHooks g_SpriteShapeHooks;

bool SpriteShape_Get(int32_t sprite, SpriteShape* out)
{
    *out = SpriteShape{};
    if (g_SpriteShapeHooks.shape != nullptr)
        return g_SpriteShapeHooks.shape(sprite, out) && out->frames > 0;
    const InstanceHooks& h = g_InstanceHooks;
    if (h.spriteExists == nullptr || !h.spriteExists(sprite))
        return false;
    out->frames = h.spriteFrames != nullptr ? h.spriteFrames(sprite) : 0;
    if (out->frames <= 0)
        return false;
    int32_t width = 0, height = 0;
    if (h.spriteSize != nullptr)
        h.spriteSize(sprite, &width, &height, &out->xorigin, &out->yorigin);
    out->left = 0;
    out->top = 0;
    out->right = width - 1;
    out->bottom = height - 1;
    return true;
}
