// Textured quads as two triangles of the position-colour-UV format.
#include "graphics/textured_quad.h"

#include <cmath>

#include "graphics/batch.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/tiled_plane.h"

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

void TexQuad_DrawTiled(DeviceTexture* texture, int texW, int texH, float left, float top, float width, float height,
                       float x, float y, float xscale, float yscale, bool htiled, bool vtiled, uint32_t colour)
{
    const double w = static_cast<double>(width) * xscale, h = static_cast<double>(height) * yscale;
    if (texW <= 0 || texH <= 0 || !(w != 0) || !(h != 0))
        return;
    // Each repeat fills its cell, mirrored inside it for a negative scale.
    TiledPlane p;
    p.x = x;
    p.y = y;
    p.stepX = p.quadRight = std::fabs(w);
    p.stepY = p.quadBottom = std::fabs(h);
    p.across = htiled;
    p.down = vtiled;
    const float u0 = left / texW, v0 = top / texH, u1 = (left + width) / texW, v1 = (top + height) / texH;
    p.uLeft = w < 0 ? u1 : u0;
    p.uRight = w < 0 ? u0 : u1;
    p.vTop = h < 0 ? v1 : v0;
    p.vBottom = h < 0 ? v0 : v1;
    p.texture = texture;
    p.colour = colour;
    p.mirrorX = w < 0;
    p.mirrorY = h < 0;
    p.cellExact = !p.mirrorX && !p.mirrorY;
    // The part repeats as it is when it is the whole texture; else from a
    // copy made for this draw.
    const bool whole = left == 0 && top == 0 && width == texW && height == texH;
    const int cw = static_cast<int>(width), ch = static_cast<int>(height);
    const bool copied = !whole && left == std::floor(left) && top == std::floor(top) && width == cw && height == ch &&
                        left >= 0 && top >= 0 && left + cw <= texW && top + ch <= texH && cw > 0 && ch > 0;
    IRenderDevice& device = Render_Device();
    p.cell = whole ? texture : copied ? device.CreateTexture(cw, ch, nullptr) : nullptr;
    if (copied && p.cell != nullptr &&
        !device.CopyTexture(p.cell, 0, 0, texture, static_cast<int>(left), static_cast<int>(top), cw, ch)) {
        device.FreeTexture(p.cell);
        p.cell = nullptr;
    }
    p.cellTexelsX = whole ? texW : cw;
    p.cellTexelsY = whole ? texH : ch;
    TiledPlane_Draw(p);
    if (copied && p.cell != nullptr) {
        FlushBatch();
        device.FreeTexture(p.cell);
    }
}
