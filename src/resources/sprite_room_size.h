// The room size that draw_sprite_tiled covers, from the world model above.
#pragma once

/// Room size for draw_sprite_tiled's area; installed by the world model
/// (without it the area is the view rectangle).
typedef void (*TRoomSizeHook)(int* width, int* height);
void Sprite_SetRoomSizeHook(TRoomSizeHook hook);
