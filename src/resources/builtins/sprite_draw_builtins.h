// The sprite drawing built-ins (draw_self, draw_sprite...), registered by
// the graphics family at their place in its list.
#pragma once

#include "resources/sprite_room_size.h"

/// Registers draw_self and the draw_sprite family in list order.
void Sprite_RegisterDrawFunctions();

/// Registers the texture values and UVs of sprites, backgrounds and fonts
/// (sprite_get_uvs ... font_get_texture) in list order.
void Sprite_RegisterTextureFunctions();
