// Sprite shapes through the sprite module's hooks, or from the plain sprite
// size while no mask data is installed.
#include "world/sprite_shape.h"

#include "resources/sprite.h"
#include "resources/sprite_registry.h"

SpriteShapeHooks g_SpriteShapeHooks;

bool SpriteShape_Get(int32_t sprite, SpriteShape* out)
{
    *out = SpriteShape{};
    if (g_SpriteShapeHooks.shape != nullptr)
        return g_SpriteShapeHooks.shape(sprite, out) && out->frames > 0;
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || s->frameCount <= 0)
        return false;
    out->frames = s->frameCount;
    out->xorigin = s->xOrigin;
    out->yorigin = s->yOrigin;
    out->left = 0;
    out->top = 0;
    out->right = s->width - 1;
    out->bottom = s->height - 1;
    return true;
}
