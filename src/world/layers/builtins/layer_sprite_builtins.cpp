// Built-ins over sprite elements: lookup, creation, destruction and their
// settings.
#include "world/layers/builtins/layer_builtins.h"

#include "script/builtin_args.h"
#include "world/layers/builtins/layer_args.h"
#include "world/layers/builtins/layer_elements.h"
#include "world/layers/layer.h"

namespace {

CLayerSpriteElement* Sprite(RValue* args)
{
    return static_cast<CLayerSpriteElement*>(LayerArgs_Element(args, 0, LAYER_ELEMENT_SPRITE));
}

#define SPRITE_SET(fn, name, type, field, read)                                                               \
    BUILTIN(fn) { LayerElement_Set<CLayerSpriteElement, Sprite, type, &CLayerSpriteElement::field, read>(name, result, argc, args); }
#define SPRITE_GET(fn, name, missing, type, field)                                                            \
    BUILTIN(fn) { LayerElement_Get<CLayerSpriteElement, Sprite, type, &CLayerSpriteElement::field>(name, missing, result, argc, args); }

}  // namespace

BUILTIN(F_LayerSpriteGetId)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_sprite_get_id", argc, 2))
        return;
    if (CLayer* layer = LayerArgs_Layer(args, 0))
        LayerResult_Set(result, LayerElement_IdByName(layer, QVGetString(args, 1), LAYER_ELEMENT_SPRITE));
}

BUILTIN(F_LayerSpriteExists) { LayerElement_Exists("layer_sprite_exists", LAYER_ELEMENT_SPRITE, result, argc, args); }

BUILTIN(F_LayerSpriteCreate)
{
    CLayer* layer = LayerElement_CreateTarget("layer_sprite_create", result, argc, args, 4, kLayerTypeInvalid);
    if (layer == nullptr)
        return;
    CLayerSpriteElement* sprite = Layer_AllocSpriteElement();
    sprite->sprite = QVGetInt32(args, 3);
    sprite->x = QVGetFloat(args, 1);
    sprite->y = QVGetFloat(args, 2);
    LayerResult_Set(result, LayerElement_Add(layer, sprite));
}

BUILTIN(F_LayerSpriteDestroy) { LayerElement_Destroy("layer_sprite_destroy", result, argc, args); }

SPRITE_SET(F_LayerSpriteChange, "layer_sprite_change", int32_t, sprite, QVGetInt32)
SPRITE_SET(F_LayerSpriteIndex, "layer_sprite_index", float, imageIndex, QVGetFloat)
SPRITE_SET(F_LayerSpriteSpeed, "layer_sprite_speed", float, imageSpeed, QVGetFloat)
SPRITE_SET(F_LayerSpriteXscale, "layer_sprite_xscale", float, xscale, QVGetFloat)
SPRITE_SET(F_LayerSpriteYscale, "layer_sprite_yscale", float, yscale, QVGetFloat)
SPRITE_SET(F_LayerSpriteAngle, "layer_sprite_angle", float, angle, QVGetFloat)
SPRITE_SET(F_LayerSpriteBlend, "layer_sprite_blend", uint32_t, blend, LayerArgs_Word)
SPRITE_SET(F_LayerSpriteAlpha, "layer_sprite_alpha", float, alpha, QVGetFloat)
SPRITE_SET(F_LayerSpriteX, "layer_sprite_x", float, x, QVGetFloat)
SPRITE_SET(F_LayerSpriteY, "layer_sprite_y", float, y, QVGetFloat)

SPRITE_GET(F_LayerSpriteGetSprite, "layer_sprite_get_sprite", -1, int32_t, sprite)
SPRITE_GET(F_LayerSpriteGetIndex, "layer_sprite_get_index", -1, float, imageIndex)
SPRITE_GET(F_LayerSpriteGetSpeed, "layer_sprite_get_speed", 0, float, imageSpeed)
SPRITE_GET(F_LayerSpriteGetXscale, "layer_sprite_get_xscale", 1, float, xscale)
SPRITE_GET(F_LayerSpriteGetYscale, "layer_sprite_get_yscale", 1, float, yscale)
SPRITE_GET(F_LayerSpriteGetAngle, "layer_sprite_get_angle", 0, float, angle)
SPRITE_GET(F_LayerSpriteGetBlend, "layer_sprite_get_blend", 0, uint32_t, blend)
SPRITE_GET(F_LayerSpriteGetAlpha, "layer_sprite_get_alpha", 0, float, alpha)
SPRITE_GET(F_LayerSpriteGetX, "layer_sprite_get_x", 0, float, x)
SPRITE_GET(F_LayerSpriteGetY, "layer_sprite_get_y", 0, float, y)

#undef SPRITE_SET
#undef SPRITE_GET
