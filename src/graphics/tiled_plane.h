// An image repeated over the drawing plane, drawn wherever the view shows
// the plane at a cost bounded by the pixels it covers, not by the number of
// repeats: repeats that show large get a quad each, blocks of small ones
// one shape sampling a texture of one repeat with repeat addressing.
#pragma once

#include <cstdint>

struct DeviceTexture;

/// One image repeated on a lattice of the drawing plane: cell (i, j) has its
/// top-left corner at (x + i * stepX, y + j * stepY); an axis that is not
/// tiled has cell 0 alone.
struct TiledPlane {
    double x = 0, y = 0, stepX = 1, stepY = 1;
    bool across = true, down = true;
    /// One repeat's quad, relative to the corner of its cell.
    double quadLeft = 0, quadTop = 0, quadRight = 1, quadBottom = 1;
    /// What a repeat's own quad draws: its texture, the texture coordinates
    /// at its left, top, right and bottom edges, its colour (0xAARRGGBB)
    /// and the corners of its six slots (0 top-left, 1 top-right, 2
    /// bottom-right, 3 bottom-left), which corner ids mark when `marked`.
    DeviceTexture* texture = nullptr;
    float uLeft = 0, vTop = 0, uRight = 1, vBottom = 1;
    uint32_t colour = 0xFFFFFFFFu;
    const int* order = nullptr;
    bool marked = false;
    /// Where set, draws one repeat itself in place of that quad, given the
    /// corner of its cell and `repeatSource`.
    void (*drawRepeat)(const void* repeatSource, double x, double y) = nullptr;
    const void* repeatSource = nullptr;
    /// Where above 0, the size on screen (pixels) from which repeats are
    /// drawn on their own, for repeats that cost more than a quad.
    double ownPixels = 0;
    /// A texture that is exactly one cell's image, cellTexelsX x
    /// cellTexelsY texels (null: none), read right to left or bottom up
    /// where mirrored; or, when `makeCell` is set, the function that makes
    /// it from `cellSource` the first time a block needs it.
    DeviceTexture* cell = nullptr;
    DeviceTexture* (*makeCell)(const void* cellSource) = nullptr;
    const void* cellSource = nullptr;
    int cellTexelsX = 1, cellTexelsY = 1;
    bool mirrorX = false, mirrorY = false;
    /// Whether sampling the cell image texel by texel gives what the
    /// repeats' own quads give (no resampling, overlap or mirroring).
    bool cellExact = true;
    /// Whether the cell image holds texels outside the quad (a trimmed
    /// frame's margins), where the repeats' own quads draw nothing.
    bool cellMargins = false;
};

/// Draws every repeat of `plane` that the current world, view and
/// projection show of the plane at the drawing depth.
void TiledPlane_Draw(const TiledPlane& plane);
