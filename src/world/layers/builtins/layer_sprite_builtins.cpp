// Built-ins over sprite elements: lookup, creation, destruction and their
// settings.
#include "world/layers/builtins/layer_builtins.h"

#include "script/builtin_args.h"
#include "world/layers/builtins/layer_args.h"
#include "world/layers/builtins/layer_elements.h"
#include "world/layers/layer.h"

namespace {

// Exposes the sprite elements of layers to scripts, mostly as one-field setters and getters. Each
// setter or getter instantiates a shared template with the lookup below, a field and, for setters,
// a reader for argument 1; the template checks the arguments before it runs the lookup. The lookup
// asks for the sprite kind, which is what makes the downcast valid, and a null stays null through
// the cast, so the templates can test it. Creation, destruction and lookup by name go through the
// shared element helpers instead.
CLayerSpriteElement* Sprite(const ArgReader& a)
{
    return static_cast<CLayerSpriteElement*>(LayerArgs_Element(a, 0, LAYER_ELEMENT_SPRITE));
}

}  // namespace

BUILTIN(F_LayerSpriteGetId)
{
    BuiltinReader<2> a(argc, args);
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_sprite_get_id", argc, 2))
        return;
    // A missing layer, an unknown name and a name held by another kind of element all answer -1,
    // with no message from this function.
    if (CLayer* layer = LayerArgs_Layer(a, 0))
        LayerResult_Set(result, LayerElement_IdByName(layer, a.S(1), LAYER_ELEMENT_SPRITE));
}

BUILTIN(F_LayerSpriteExists) { BuiltinReader<2> a(argc, args); LayerElement_Exists("layer_sprite_exists", LAYER_ELEMENT_SPRITE, result, a); }

BUILTIN(F_LayerSpriteCreate)
{
    BuiltinReader<4> a(argc, args);
    // Arguments 1 to 3 are checked before the layer is looked up, so a bad coordinate is rejected
    // even when the layer is missing too.
    CLayer* layer = LayerElement_CreateTarget("layer_sprite_create", result, a, 4, kLayerTypeInvalid);
    if (layer == nullptr)
        return;
    // Allocation waits until every check has passed, so a rejected call leaves no element behind.
    CLayerSpriteElement* sprite = Layer_AllocSpriteElement();
    // The sprite is the last argument, after the position. Fields not set here keep what the
    // allocator gave them.
    sprite->sprite = a.I(3);
    sprite->x = a.F(1);
    sprite->y = a.F(2);
    // The element is filled in before it joins the layer, and the id it receives there becomes the
    // answer.
    LayerResult_Set(result, LayerElement_Add(layer, sprite));
}

// The shared helper does not test the kind, so an id of another kind of element is destroyed as
// well.
BUILTIN(F_LayerSpriteDestroy) { BuiltinReader<1> a(argc, args); LayerElement_Destroy("layer_sprite_destroy", result, a); }

// Replaces only the sprite reference; the image index, speed, scale and other settings of the
// element carry over to the new sprite.
BUILTIN(F_LayerSpriteChange)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, int32_t, &CLayerSpriteElement::sprite, LayerArgs_Int>(
        "layer_sprite_change", result, a);
}
// Stored as a float, so a fractional image index is kept rather than cut to a whole number.
BUILTIN(F_LayerSpriteIndex)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::imageIndex, LayerArgs_Float>(
        "layer_sprite_index", result, a);
}
BUILTIN(F_LayerSpriteSpeed)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::imageSpeed, LayerArgs_Float>(
        "layer_sprite_speed", result, a);
}
BUILTIN(F_LayerSpriteXscale)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::xscale, LayerArgs_Float>(
        "layer_sprite_xscale", result, a);
}
BUILTIN(F_LayerSpriteYscale)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::yscale, LayerArgs_Float>(
        "layer_sprite_yscale", result, a);
}
BUILTIN(F_LayerSpriteAngle)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::angle, LayerArgs_Float>(
        "layer_sprite_angle", result, a);
}
// The colour is read as an unsigned 32-bit word, not through the float reader the neighbouring
// setters use; a float has 24 bits of precision and could not hold every such word.
BUILTIN(F_LayerSpriteBlend)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, uint32_t, &CLayerSpriteElement::blend, LayerArgs_Word>(
        "layer_sprite_blend", result, a);
}
BUILTIN(F_LayerSpriteAlpha)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::alpha, LayerArgs_Float>(
        "layer_sprite_alpha", result, a);
}
// Writes the element's own position; the layer's offset is a separate field, set by layer_x.
BUILTIN(F_LayerSpriteX)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::x, LayerArgs_Float>(
        "layer_sprite_x", result, a);
}
BUILTIN(F_LayerSpriteY)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::y, LayerArgs_Float>(
        "layer_sprite_y", result, a);
}

// A result of -1 can mean a failed argument check or an id with no sprite element.
BUILTIN(F_LayerSpriteGetSprite)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, int32_t, &CLayerSpriteElement::sprite>(
        "layer_sprite_get_sprite", -1, result, a);
}
BUILTIN(F_LayerSpriteGetIndex)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::imageIndex>(
        "layer_sprite_get_index", -1, result, a);
}
BUILTIN(F_LayerSpriteGetSpeed)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::imageSpeed>(
        "layer_sprite_get_speed", 0, result, a);
}
// An element that is not found reads as unscaled, 1, while a failed argument check still answers
// -1.
BUILTIN(F_LayerSpriteGetXscale)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::xscale>(
        "layer_sprite_get_xscale", 1, result, a);
}
BUILTIN(F_LayerSpriteGetYscale)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::yscale>(
        "layer_sprite_get_yscale", 1, result, a);
}
BUILTIN(F_LayerSpriteGetAngle)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::angle>(
        "layer_sprite_get_angle", 0, result, a);
}
// The word is unsigned, so it converts to a non-negative real: 0xFFFFFFFF answers 4294967295, not
// -1. A missing element answers 0.
BUILTIN(F_LayerSpriteGetBlend)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, uint32_t, &CLayerSpriteElement::blend>(
        "layer_sprite_get_blend", 0, result, a);
}
// A missing element answers 0, just as a fully transparent one does; layer_sprite_exists can tell
// them apart.
BUILTIN(F_LayerSpriteGetAlpha)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::alpha>(
        "layer_sprite_get_alpha", 0, result, a);
}
// Position 0 is also the answer for a missing element, so 0 alone does not prove that the element
// exists.
BUILTIN(F_LayerSpriteGetX)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::x>(
        "layer_sprite_get_x", 0, result, a);
}
BUILTIN(F_LayerSpriteGetY)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerSpriteElement, Sprite, float, &CLayerSpriteElement::y>(
        "layer_sprite_get_y", 0, result, a);
}

