// What the element built-ins share: the argument checks of setters and
// getters, existence tests, creation and destruction of elements.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CLayer;
struct CLayerElement;
struct LayerBackgroundData;

constexpr const char* kLayerElementNoLayer = "() - could not find specified layer in current room";

/// Setter (element id, value): result -1, two arguments, both reals.
bool LayerElement_SetterArgs(const char* name, RValue* result, int argc, RValue* args);
/// Getter (element id): result -1, one real argument; then the result is
/// `missing` until the element is found.
bool LayerElement_GetterArgs(const char* name, double missing, RValue* result, int argc, RValue* args);
/// (layer, element id): 1 when the first element of that layer with that id
/// has `kind`, else 0.
void LayerElement_Exists(const char* name, int32_t kind, RValue* result, int argc, RValue* args);
/// (element id): destroys the element with that id whatever its kind.
void LayerElement_Destroy(const char* name, RValue* result, int argc, RValue* args);
/// Gives a new element of a layer of the current room its id, appends it and
/// binds it; answers the id.
int32_t LayerElement_Add(CLayer* layer, CLayerElement* element);
/// Background data of a background made by a script.
LayerBackgroundData* LayerBackground_NewData(int32_t sprite);
