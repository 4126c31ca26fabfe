// Textured quads as two triangles of the position-colour-UV format.
#include "graphics/textured_quad.h"

#include <cmath>

#include "graphics/batch.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"

VertexPosColourUV* TexQuad_Draw(DeviceTexture* texture, int texW, int texH, float left, float top, float width,
                                float height, float x, float y, float xscale, float yscale, float angle, uint32_t c1,
                                uint32_t c2, uint32_t c3, uint32_t c4)
{
    if (texW <= 0 || texH <= 0)
        return nullptr;
    float u0 = left / texW, v0 = top / texH;
    float u1 = (left + width) / texW, v1 = (top + height) / texH;
    float w = width * xscale, h = height * yscale;
    float c = 1.0f, s = 0.0f;
    if (angle != 0.0f) {
        c = std::cos(angle);
        s = std::sin(angle);
    }
    // Corners relative to (x, y), turned counter-clockwise on a y-down screen.
    auto px = [&](float dx, float dy) { return x + dx * c + dy * s; };
    auto py = [&](float dx, float dy) { return y - dx * s + dy * c; };
    float z = GR_3D_GetDepth();
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, texture, VF_POS_COLOUR_UV, 6));
    if (v == nullptr)
        return nullptr;
    const QuadCorners q = {{px(0, 0), px(w, 0), px(w, h), px(0, h)},
                           {py(0, 0), py(w, 0), py(w, h), py(0, h)},
                           {u0, u1, u1, u0},
                           {v0, v0, v1, v1},
                           {c1, c2, c3, c4}};
    TexQuad_Write(v, q, z);
    return v;
}

bool TexQuad_TileGrid(double w, double h, float x, float y, bool htiled, bool vtiled, float areaLeft, float areaTop,
                      float areaWidth, float areaHeight, TileGrid* g)
{
    double tw = std::fabs(w), th = std::fabs(h);
    if (tw <= 0 || th <= 0 || !std::isfinite(tw) || !std::isfinite(th))
        return false;
    // First copy at or left of (above) the area's edge, on the grid through (x, y).
    double x0 = x, y0 = y, x1 = x + tw, y1 = y + th;
    if (htiled) {
        x0 = x - std::ceil((x - static_cast<double>(areaLeft)) / tw) * tw;
        x1 = static_cast<double>(areaLeft) + areaWidth;
    }
    if (vtiled) {
        y0 = y - std::ceil((y - static_cast<double>(areaTop)) / th) * th;
        y1 = static_cast<double>(areaTop) + areaHeight;
    }
    double across = std::ceil((x1 - x0) / tw), down = std::ceil((y1 - y0) / th);
    if (!(across > 0 && down > 0 && across * down <= TEXQUAD_MAX_TILES))
        return false;
    *g = TileGrid{x0, y0, tw, th, w < 0 ? static_cast<float>(tw) : 0.0f, h < 0 ? static_cast<float>(th) : 0.0f,
                  static_cast<int>(across), static_cast<int>(down)};
    return true;
}

void TexQuad_DrawTiled(DeviceTexture* texture, int texW, int texH, float left, float top, float width, float height,
                       float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float areaLeft,
                       float areaTop, float areaWidth, float areaHeight, uint32_t colour)
{
    TileGrid g;
    if (!TexQuad_TileGrid(static_cast<double>(width) * xscale, static_cast<double>(height) * yscale, x, y, htiled, vtiled,
                          areaLeft, areaTop, areaWidth, areaHeight, &g))
        return;
    for (int j = 0; j < g.down; ++j)
        for (int i = 0; i < g.across; ++i)
            TexQuad_Draw(texture, texW, texH, left, top, width, height, static_cast<float>(g.x0 + i * g.stepX) + g.offsetX,
                         static_cast<float>(g.y0 + j * g.stepY) + g.offsetY, xscale, yscale, 0.0f, colour, colour, colour,
                         colour);
}
