// A room's layers over its life: read from the package, copied from the
// template on the first visit, bound at room start, unbound at room end,
// cleared with the room; and the element operations the built-ins share.
#pragma once

#include <cstdint>
#include <string>

#include "core/byte_view.h"

class CRoom;
class CLayer;
struct CLayerElement;

/// Reads the layer list at `listOffset` of the package image into the room
/// (all elements unbound). Fills the pools first. False when the list or a
/// record lies outside the image; what was read stays in the room.
bool Room_LoadLayers(CRoom* room, const ByteView& image, uint32_t listOffset);
/// Checks a layer list before any reader sees it; false with `why` naming
/// the fault.
bool Room_CheckLayerList(const ByteView& image, uint32_t listOffset, std::string* why);

/// Inserts the layer by depth (after every layer of equal depth) and enters
/// it in the layer map.
void Room_AddLayer(CRoom* room, CLayer* layer);
/// New element id, appended to the layer, entered in the element map, and
/// bound when asked.
void Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool bind);
void Layer_BindElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_BindOldTiles(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_UnbindElement(CLayerElement* element);
/// Gives an old-tile element's nodes back to the pool.
void Layer_ReleaseOldTiles(CLayerElement* element);
/// Unbinds, leaves the element map, frees what it owns and releases it.
void Layer_FreeElement(CRoom* room, CLayer* layer, CLayerElement* element);
/// Frees the first element with this id, whatever its kind.
void Layer_DestroyElement(CRoom* room, int32_t elementId);

/// Room start: binds every element and places every instance.
void Room_InitLayers(CRoom* room);
/// Room end: unbinds every element and deletes the dummy instance.
void Room_ReleaseLayerElements(CRoom* room);
/// Frees every layer and element of the room.
void Room_ClearLayers(CRoom* room);
/// Replaces the destination's layers with copies of the source's (same ids).
void Room_CopyLayers(CRoom* destination, const CRoom* source);
