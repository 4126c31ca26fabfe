// What a room keeps of its layers: the layer list and the id indexes of its
// layers and elements.
#pragma once

#include <cstdint>

#include "world/layers/int_hash_map.h"

class CLayer;
struct CLayerElement;

/// A room's layers, in ascending depth; equal depths in the order added.
struct RoomLayerList {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
};
