// draw_path's drawing: a path as one untextured line strip in the draw colour.
#pragma once

#include <cstdint>

/// Draws path `index` shifted so that it starts at (x, y), or where it lies
/// when `absolute`; nothing for a missing path or one shorter than 2 pixels.
void Path_Draw(int index, float x, float y, bool absolute);
