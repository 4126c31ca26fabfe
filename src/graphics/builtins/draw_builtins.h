// Registration of the 2D drawing, colour, draw-state and display built-ins,
// and the path-drawing hook the world model installs.
#pragma once

/// Registers the shape, colour, clear, read-back and draw-state built-ins.
void Draw_RegisterPrimitiveFunctions();
/// Registers the display query, mode and presentation built-ins.
void Display_RegisterFunctions();
/// Registers screen_save and screen_save_part.
void Screen_RegisterSaveFunctions();
/// Saves the whole window as an opaque PNG (what screen_save does); a null
/// name saves nothing.
void Screen_Save(const char* file);
/// Registers the texture_* built-ins.
void Texture_RegisterFunctions();
/// Registers draw_enable_swf_aa, draw_set_swf_aa_level and draw_get_swf_aa_level.
void Display_RegisterVectorAAFunctions();

/// The null row's path check: reports that draw_path is not available and
/// answers true, so that the null row's draw (nothing) follows.
bool Draw_PathsUnavailable(int path);

/// Path drawing for draw_path: exists(path) and draw(path, x, y, absolute).
struct PathDrawHooks {
    static constexpr const char* kName = "path drawing";
    bool (*exists)(int path) = Draw_PathsUnavailable;
    void (*draw)(int path, float x, float y, bool absolute) = [](int, float, float, bool) {};
};
/// Installs the table, claimed for `owner`.
void Draw_InstallPathHooks(const PathDrawHooks& hooks, const char* owner);
/// Sets the table without claiming it (tests).
void Draw_SetPathHooks(const PathDrawHooks& hooks);

/// Maps a room point to a pixel of the current target for draw_getpixel;
/// without it the point is used as it is.
typedef void (*TRoomToPortHook)(float x, float y, int* px, int* py);
void Draw_SetRoomToPortHook(TRoomToPortHook hook);

