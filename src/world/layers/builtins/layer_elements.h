// What the element built-ins share: the argument checks of setters and
// getters, existence tests, creation and destruction of elements.
#pragma once

#include <cstdint>

#include "core/rvalue.h"
#include "world/layers/builtins/layer_args.h"

class CLayer;
struct CLayerElement;
struct LayerBackgroundData;

/// Setter (element id, value): result -1, two arguments, both reals.
bool LayerElement_SetterArgs(const char* name, RValue* result, const ArgReader& a);
/// Getter (element id): result -1, one real argument; then the result is
/// `missing` until the element is found.
bool LayerElement_GetterArgs(const char* name, double missing, RValue* result, const ArgReader& a);
/// (layer, element id): 1 when the first element of that layer with that id
/// has `kind`, else 0.
void LayerElement_Exists(const char* name, int32_t kind, RValue* result, const ArgReader& a);
/// (element id): destroys the element with that id whatever its kind.
void LayerElement_Destroy(const char* name, RValue* result, const ArgReader& a);
/// Id of the layer's first element named `name` (ASCII case ignored) when
/// that element has `kind`; -1 otherwise, also for a null layer or name.
int32_t LayerElement_IdByName(CLayer* layer, const char* name, int32_t kind);
/// Start of the create built-ins: result -1, the count, the real kinds of
/// arguments 1 to want - 1 when `invalidText` is given, then the layer of
/// argument 0 or the console line for a missing one (null).
CLayer* LayerElement_CreateTarget(const char* name, RValue* result, const ArgReader& a, int want,
                                  const char* invalidText = nullptr, LayerKindCheck check = LayerKindCheck::Exact);
/// Gives a new element of a layer of the current room its id, appends it and
/// binds it; answers the id.
int32_t LayerElement_Add(CLayer* layer, CLayerElement* element);
/// Background data of a background made by a script.
LayerBackgroundData* LayerBackground_NewData(int32_t sprite);

/// Setter (element id, value) of one field of the record `Find` gives for
/// argument 0; nothing when it gives none.
template <typename Record, Record* (*Find)(const ArgReader&), typename T, T Record::*Field, T (*Read)(const ArgReader&, int)>
void LayerElement_Set(const char* name, RValue* result, const ArgReader& a)
{
    if (!LayerElement_SetterArgs(name, result, a))
        return;
    if (Record* record = Find(a))
        record->*Field = Read(a, 1);
}

/// Getter (element id) of one field; `missing` when `Find` gives no record.
template <typename Record, Record* (*Find)(const ArgReader&), typename T, T Record::*Field>
void LayerElement_Get(const char* name, double missing, RValue* result, const ArgReader& a)
{
    if (!LayerElement_GetterArgs(name, missing, result, a))
        return;
    if (Record* record = Find(a))
        LayerResult_Set(result, static_cast<double>(record->*Field));
}
