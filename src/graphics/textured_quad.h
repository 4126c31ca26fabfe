// Textured quads written into the draw batch: a rectangle of a texture placed
// at a point, scaled, turned about that point and tinted per corner, and the
// same image repeated over an area. Surfaces and backgrounds draw through it.
#pragma once

#include <cstdint>

struct DeviceTexture;

/// The part (left, top, width, height) of a texW x texH texture drawn with
/// its top-left corner at (x, y); `angle` in radians, counter-clockwise on
/// screen; corner colours 0xAARRGGBB top-left, top-right, bottom-right,
/// bottom-left. The six vertices written (null when nothing was drawn).
struct VertexPosColourUV;
VertexPosColourUV* TexQuad_Draw(DeviceTexture* texture, int texW, int texH, float left, float top, float width, float height, float x,
                  float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4);
/// The part repeated from (x, y) across and/or down so that it covers the
/// area; at most TEXQUAD_MAX_TILES copies per call.
void TexQuad_DrawTiled(DeviceTexture* texture, int texW, int texH, float left, float top, float width, float height,
                       float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float areaLeft,
                       float areaTop, float areaWidth, float areaHeight, uint32_t colour);
constexpr int TEXQUAD_MAX_TILES = 1 << 16;

/// Where the copies of an image of (signed) size w x h go when it is
/// repeated from (x, y) over an area: the first copy's corner, the step and
/// the counts across and down (negative sizes mirror each copy inside its
/// own cell). False when nothing is drawn or the copies would be too many.
struct TileGrid {
    double x0, y0, stepX, stepY;
    float offsetX, offsetY;
    int across, down;
};
bool TexQuad_TileGrid(double w, double h, float x, float y, bool htiled, bool vtiled, float areaLeft, float areaTop,
                      float areaWidth, float areaHeight, TileGrid* grid);
