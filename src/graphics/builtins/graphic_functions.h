// The "Graphic.." family of built-ins, registered in one fixed order: each
// group below takes its place in the list, whichever layer builds it. Groups
// from layers above the renderer (sprites, backgrounds, tiles, text,
// skeletons) are handed in by their modules before the family registers; a
// group not built yet registers nothing and keeps its place for when it lands.
#pragma once

enum class GraphicFamily : int {
    Display,      // display_*, draw_enable_drawevent
    Window,       // window_*
    ScreenSave,   // screen_save, screen_save_part
    Primitives,   // read-back, colours, blend switches, clears, shapes, primitives
    SpriteTextures,  // sprite_get_texture, sprite_get_uvs and relatives
    Textures,     // texture_*
    Text,         // fonts, alignment, string measuring, draw_text*
    Sprites,      // draw_self, draw_sprite*
    Backgrounds,  // draw_background*
    CornerId,     // shader_enable_corner_id
    Tiles,        // tile_*
    Surfaces,     // surface_*, draw_surface*
    Skeletons,    // skeleton_*, draw_skeleton*
    VectorAA,     // draw_enable_swf_aa, draw_set_swf_aa_level, draw_get_swf_aa_level
    Count
};

/// Sets the registrar of one group (null: the group registers nothing).
void Graphic_SetFamily(GraphicFamily family, void (*registrar)());
/// Registers every group in order.
void InitGraphicFunctions();

/// Registrars of the renderer's own groups.
void Window_RegisterFunctions();
void Surface_RegisterCornerIdFunction();
void Surface_RegisterFunctions();
