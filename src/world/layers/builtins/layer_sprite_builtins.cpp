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

BUILTIN(F_LayerSpriteChange)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, int32_t, &CLayerSpriteElement::sprite, QVGetInt32>(
        "layer_sprite_change", result, argc, args);
}
BUILTIN(F_LayerSpriteIndex)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::imageIndex, QVGetFloat>(
        "layer_sprite_index", result, argc, args);
}
BUILTIN(F_LayerSpriteSpeed)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::imageSpeed, QVGetFloat>(
        "layer_sprite_speed", result, argc, args);
}
BUILTIN(F_LayerSpriteXscale)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::xscale, QVGetFloat>(
        "layer_sprite_xscale", result, argc, args);
}
BUILTIN(F_LayerSpriteYscale)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::yscale, QVGetFloat>(
        "layer_sprite_yscale", result, argc, args);
}
BUILTIN(F_LayerSpriteAngle)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::angle, QVGetFloat>(
        "layer_sprite_angle", result, argc, args);
}
BUILTIN(F_LayerSpriteBlend)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, uint32_t, &CLayerSpriteElement::blend, LayerArgs_Word>(
        "layer_sprite_blend", result, argc, args);
}
BUILTIN(F_LayerSpriteAlpha)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::alpha, QVGetFloat>(
        "layer_sprite_alpha", result, argc, args);
}
BUILTIN(F_LayerSpriteX)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::x, QVGetFloat>(
        "layer_sprite_x", result, argc, args);
}
BUILTIN(F_LayerSpriteY)
{
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::y, QVGetFloat>(
        "layer_sprite_y", result, argc, args);
}

BUILTIN(F_LayerSpriteGetSprite)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, int32_t, &CLayerSpriteElement::sprite>(
        "layer_sprite_get_sprite", -1, result, argc, args);
}
BUILTIN(F_LayerSpriteGetIndex)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::imageIndex>(
        "layer_sprite_get_index", -1, result, argc, args);
}
BUILTIN(F_LayerSpriteGetSpeed)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::imageSpeed>(
        "layer_sprite_get_speed", 0, result, argc, args);
}
BUILTIN(F_LayerSpriteGetXscale)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::xscale>(
        "layer_sprite_get_xscale", 1, result, argc, args);
}
BUILTIN(F_LayerSpriteGetYscale)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::yscale>(
        "layer_sprite_get_yscale", 1, result, argc, args);
}
BUILTIN(F_LayerSpriteGetAngle)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::angle>(
        "layer_sprite_get_angle", 0, result, argc, args);
}
BUILTIN(F_LayerSpriteGetBlend)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, uint32_t, &CLayerSpriteElement::blend>(
        "layer_sprite_get_blend", 0, result, argc, args);
}
BUILTIN(F_LayerSpriteGetAlpha)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::alpha>(
        "layer_sprite_get_alpha", 0, result, argc, args);
}
BUILTIN(F_LayerSpriteGetX)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::x>(
        "layer_sprite_get_x", 0, result, argc, args);
}
BUILTIN(F_LayerSpriteGetY)
{
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::y>(
        "layer_sprite_get_y", 0, result, argc, args);
}

