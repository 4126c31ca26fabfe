// Textured quads written into the draw batch: the one writer of a quad's
// two triangles (sprites, backgrounds, tiles and layers all go through it),
// a rectangle of a texture placed at a point, scaled, turned about that
// point and tinted per corner, and the same image repeated over an area.
#pragma once

#include <cmath>
#include <cstdint>

#include "graphics/render_device.h"

/// A quad's corners top-left, top-right, bottom-right, bottom-left: screen
/// positions, texture coordinates and colours (0xAARRGGBB).
struct QuadCorners {
    float x[4], y[4];
    float u[4], v[4];
    uint32_t colour[4];
};

/// Sets the texture rectangle (u0, v0)-(u1, v1) on the corners.
inline void TexQuad_SetUV(QuadCorners* q, float u0, float v0, float u1, float v1)
{
    q->u[0] = q->u[3] = u0;
    q->u[1] = q->u[2] = u1;
    q->v[0] = q->v[1] = v0;
    q->v[2] = q->v[3] = v1;
}

/// Places the corners at offsets (dx[i], dy[i]) from (x, y), turned about
/// that point by `angle` radians (counter-clockwise on a y-down screen)
/// unless |angle| is below `threshold`.
inline void TexQuad_Place(QuadCorners* q, float x, float y, const float (&dx)[4], const float (&dy)[4], float angle,
                          float threshold)
{
    if (!(std::fabs(angle) >= threshold)) {
        for (int k = 0; k < 4; ++k) {
            q->x[k] = x + dx[k];
            q->y[k] = y + dy[k];
        }
        return;
    }
    const float s = std::sin(angle), c = std::cos(angle);
    for (int k = 0; k < 4; ++k) {
        q->x[k] = x + dx[k] * c + dy[k] * s;
        q->y[k] = y - dx[k] * s + dy[k] * c;
    }
}

/// Sets all four corner colours.
inline void TexQuad_Fill(QuadCorners* q, uint32_t colour)
{
    for (uint32_t& c : q->colour)
        c = colour;
}

/// Corners of the two triangles: 0 1 2 and 2 3 0.
inline constexpr int kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

/// Writes the quad's six vertices at depth z, corners taken in `order`.
inline void TexQuad_Write(VertexPosColourUV* out, const QuadCorners& q, float z,
                          const int (&order)[6] = kQuadTriangles)
{
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        out[i] = VertexPosColourUV{q.x[k], q.y[k], z, q.colour[k], q.u[k], q.v[k]};
    }
}

/// The part (left, top, width, height) of a texW x texH texture drawn with
/// its top-left corner at (x, y); `angle` in radians, counter-clockwise on
/// screen; corner colours 0xAARRGGBB top-left, top-right, bottom-right,
/// bottom-left. The six vertices written (null when nothing was drawn).
VertexPosColourUV* TexQuad_Draw(DeviceTexture* texture, int texW, int texH, float left, float top, float width, float height, float x,
                  float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4);
/// The part repeated from (x, y) across and/or down over every cell the
/// view shows of the drawing plane, each copy filling its cell (mirrored
/// inside it for a negative scale).
void TexQuad_DrawTiled(DeviceTexture* texture, int texW, int texH, float left, float top, float width, float height,
                       float x, float y, float xscale, float yscale, bool htiled, bool vtiled, uint32_t colour);
