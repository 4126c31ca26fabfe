// Registration of the 2D drawing, colour, draw-state and display built-ins,
// and the room hooks the world model installs for them.
#pragma once

/// Registers the shape, colour, clear, read-back and draw-state built-ins.
void Draw_RegisterPrimitiveFunctions();
/// Registers the display query, mode and presentation built-ins.
void Display_RegisterFunctions();
/// Registers screen_save and screen_save_part.
void Screen_RegisterSaveFunctions();
/// Saves the whole window as an opaque PNG (what screen_save does); a null
/// or empty name is reported as an error and saves nothing.
void Screen_Save(const char* file);
/// Registers the texture_* built-ins.
void Texture_RegisterFunctions();
/// Registers draw_enable_swf_aa, draw_set_swf_aa_level and draw_get_swf_aa_level.
void Display_RegisterVectorAAFunctions();

/// The null row's path check: reports that draw_path is not available and
/// answers true, so that the null row's draw (nothing) follows.
bool Draw_PathsUnavailable(int path);

/// What the drawing built-ins need of the room, which room drawing installs.
struct DrawRoomHooks {
    static constexpr const char* kName = "drawing room";
    /// Path drawing for draw_path: pathExists(path) and drawPath(path, x, y,
    /// absolute).
    bool (*pathExists)(int path) = Draw_PathsUnavailable;
    void (*drawPath)(int path, float x, float y, bool absolute) = [](int, float, float, bool) {};
    /// Maps a room point to a pixel of the current target for draw_getpixel;
    /// the null row (no views) leaves the point as it is.
    void (*roomToPort)(float x, float y, int* px, int* py) = [](float, float, int*, int*) {};
};
/// The table the drawing built-ins read.
DrawRoomHooks& Draw_RoomHooks();

