// Drawing a layer room: its layers from the deepest to the nearest, each
// element by kind; tilemaps write only their visible tiles to the batch.
// And the per-frame layer animation.
#pragma once

#include <cstdint>

#include "graphics/transforms.h"

class CRoom;
class CLayer;
class CBackground;
struct CLayerTilemapElement;

/// The room's layers inside one view.
void Room_DrawLayers(CRoom* room, const ViewRect& region);
/// A tilemap: with a layer at its position plus the layer's offsets and at
/// the current 2D depth; without one at (x, y) and `depth`.
void Tilemap_Draw(const ViewRect& region, const CLayer* layer, const CLayerTilemapElement* tilemap, float x, float y,
                  float depth);
/// One tile word of a tile set at (x, y).
void Tile_DrawOne(const CBackground* tileset, uint32_t tile, int32_t frame, float x, float y, float depth);
/// Runs a layer's begin or end script with the dummy instance as self.
void Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t sub);
/// Per frame: offsets by their speeds, image indices and tilemap frames.
void Room_AnimateLayers(CRoom* room);
