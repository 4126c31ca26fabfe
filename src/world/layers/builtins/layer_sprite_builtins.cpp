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

uint32_t ReadBlend(const RValue* args, int index) { return static_cast<uint32_t>(QVGetInt32(args, index)); }

template <typename T, T CLayerSpriteElement::*Field, T (*Read)(const RValue*, int)>
void Set(const char* name, RValue* result, int argc, RValue* args)
{
    if (!LayerElement_SetterArgs(name, result, argc, args))
        return;
    if (CLayerSpriteElement* sprite = Sprite(args))
        sprite->*Field = Read(args, 1);
}

template <typename T, T CLayerSpriteElement::*Field>
void Get(const char* name, double missing, RValue* result, int argc, RValue* args)
{
    if (!LayerElement_GetterArgs(name, missing, result, argc, args))
        return;
    if (CLayerSpriteElement* sprite = Sprite(args))
        LayerResult_Set(result, static_cast<double>(sprite->*Field));
}

}  // namespace

BUILTIN(F_LayerSpriteGetId)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_sprite_get_id", argc, 2))
        return;
    CLayer* layer = LayerArgs_Layer(args, 0);
    if (layer == nullptr)
        return;
    CLayerElement* element = Layer_FindElementByName(layer, QVGetString(args, 1));
    if (element != nullptr && element->kind == LAYER_ELEMENT_SPRITE)
        LayerResult_Set(result, element->id);
}

BUILTIN(F_LayerSpriteExists) { LayerElement_Exists("layer_sprite_exists", LAYER_ELEMENT_SPRITE, result, argc, args); }

BUILTIN(F_LayerSpriteCreate)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_sprite_create", argc, 4) ||
        !LayerArgs_Reals("layer_sprite_create", args, 1, 3, kLayerTypeInvalid))
        return;
    CLayer* layer = LayerArgs_Layer(args, 0);
    if (layer == nullptr) {
        Layer_ConsoleLine("layer_sprite_create", kLayerElementNoLayer);
        return;
    }
    CLayerSpriteElement* sprite = Layer_AllocSpriteElement();
    sprite->sprite = QVGetInt32(args, 3);
    sprite->x = QVGetFloat(args, 1);
    sprite->y = QVGetFloat(args, 2);
    LayerResult_Set(result, LayerElement_Add(layer, sprite));
}

BUILTIN(F_LayerSpriteDestroy) { LayerElement_Destroy("layer_sprite_destroy", result, argc, args); }

BUILTIN(F_LayerSpriteChange) { Set<int32_t, &CLayerSpriteElement::sprite, QVGetInt32>("layer_sprite_change", result, argc, args); }
BUILTIN(F_LayerSpriteIndex) { Set<float, &CLayerSpriteElement::imageIndex, QVGetFloat>("layer_sprite_index", result, argc, args); }
BUILTIN(F_LayerSpriteSpeed) { Set<float, &CLayerSpriteElement::imageSpeed, QVGetFloat>("layer_sprite_speed", result, argc, args); }
BUILTIN(F_LayerSpriteXscale) { Set<float, &CLayerSpriteElement::xscale, QVGetFloat>("layer_sprite_xscale", result, argc, args); }
BUILTIN(F_LayerSpriteYscale) { Set<float, &CLayerSpriteElement::yscale, QVGetFloat>("layer_sprite_yscale", result, argc, args); }
BUILTIN(F_LayerSpriteAngle) { Set<float, &CLayerSpriteElement::angle, QVGetFloat>("layer_sprite_angle", result, argc, args); }
BUILTIN(F_LayerSpriteBlend) { Set<uint32_t, &CLayerSpriteElement::blend, ReadBlend>("layer_sprite_blend", result, argc, args); }
BUILTIN(F_LayerSpriteAlpha) { Set<float, &CLayerSpriteElement::alpha, QVGetFloat>("layer_sprite_alpha", result, argc, args); }
BUILTIN(F_LayerSpriteX) { Set<float, &CLayerSpriteElement::x, QVGetFloat>("layer_sprite_x", result, argc, args); }
BUILTIN(F_LayerSpriteY) { Set<float, &CLayerSpriteElement::y, QVGetFloat>("layer_sprite_y", result, argc, args); }

BUILTIN(F_LayerSpriteGetSprite) { Get<int32_t, &CLayerSpriteElement::sprite>("layer_sprite_get_sprite", -1, result, argc, args); }
BUILTIN(F_LayerSpriteGetIndex) { Get<float, &CLayerSpriteElement::imageIndex>("layer_sprite_get_index", -1, result, argc, args); }
BUILTIN(F_LayerSpriteGetSpeed) { Get<float, &CLayerSpriteElement::imageSpeed>("layer_sprite_get_speed", 0, result, argc, args); }
BUILTIN(F_LayerSpriteGetXscale) { Get<float, &CLayerSpriteElement::xscale>("layer_sprite_get_xscale", 1, result, argc, args); }
BUILTIN(F_LayerSpriteGetYscale) { Get<float, &CLayerSpriteElement::yscale>("layer_sprite_get_yscale", 1, result, argc, args); }
BUILTIN(F_LayerSpriteGetAngle) { Get<float, &CLayerSpriteElement::angle>("layer_sprite_get_angle", 0, result, argc, args); }
BUILTIN(F_LayerSpriteGetBlend) { Get<uint32_t, &CLayerSpriteElement::blend>("layer_sprite_get_blend", 0, result, argc, args); }
BUILTIN(F_LayerSpriteGetAlpha) { Get<float, &CLayerSpriteElement::alpha>("layer_sprite_get_alpha", 0, result, argc, args); }
BUILTIN(F_LayerSpriteGetX) { Get<float, &CLayerSpriteElement::x>("layer_sprite_get_x", 0, result, argc, args); }
BUILTIN(F_LayerSpriteGetY) { Get<float, &CLayerSpriteElement::y>("layer_sprite_get_y", 0, result, argc, args); }
