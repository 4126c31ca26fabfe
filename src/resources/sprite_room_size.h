// The room size that draw_sprite_tiled covers, from the world model above.
#pragma once

/// The null row's area: the view rectangle (no room).
void Sprite_ViewArea(int* width, int* height);
/// Room size for draw_sprite_tiled's area; installed by the world model.
struct SpriteRoomHooks {
    static constexpr const char* kName = "sprite room size";
    void (*roomSize)(int* width, int* height) = Sprite_ViewArea;
};
extern SpriteRoomHooks g_SpriteRoomHooks;
