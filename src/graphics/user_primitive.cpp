// The script-built primitive: draw_primitive_begin, draw_vertex...,
// draw_primitive_end. Vertices wait in a fixed store and go to the batch
// in one allocation at the end.
#include "graphics/batch.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_value.h"
#include "script/error_report.h"

namespace {

// The highest index, not the number of vertices: the store holds 1001.
constexpr int kMaxIndex = 1000;

// There is one shared primitive, so beginning another discards the vertices gathered so far.
struct UserPrimitive {
    int kind = 0;
    TextureChoice texture;
    int count = 0;
    VertexPosColourUV store[kMaxIndex + 1];
};
UserPrimitive s_prim;

// Appends a vertex, or drops it and returns false once the store is full. Depth and texture
// mapping are settled now, from the current depth and the texture chosen at the beginning, so
// later changes do not affect vertices already added.
bool Add(float x, float y, uint32_t colour, float u, float v, bool textured)
{
    if (s_prim.count > kMaxIndex)
        return false;
    VertexPosColourUV& out = s_prim.store[s_prim.count++];
    out.x = x;
    out.y = y;
    out.z = GR_3D_GetDepth();
    out.colour = colour;
    if (textured)
        Texture_MapUV(s_prim.texture, &u, &v);
    out.u = u;
    out.v = v;
    return true;
}

}  // namespace

// The count is reset before the texture is checked, so a refused texture still leaves an empty
// primitive. The value -1 is accepted without an error.
bool GR_Primitive_Begin(int kind, intptr_t texture)
{
    s_prim.count = 0;
    s_prim.kind = kind;
    // Unknown values leave the primitive untextured.
    if (Texture_ResolveChoice(texture, &s_prim.texture) || texture == -1)
        return true;
    Error_Report("Illegal texture supplied.", true);
    return false;
}

bool GR_Primitive_Vertex(float x, float y)
{
    return Add(x, y, GR_GetDrawColourDevice(), 0.0f, 0.0f, false);
}

void GR_Primitive_VertexColour(float x, float y, int c, float alpha)
{
    // The result of Add is dropped, so a full store goes unreported here; GR_Primitive_Vertex
    // passes it on.
    Add(x, y, GR_ToDeviceColour(static_cast<uint32_t>(c), GR_AlphaToByte(alpha)), 0.0f, 0.0f, false);
}

void GR_Primitive_VertexTexture(float x, float y, float u, float v)
{
    Add(x, y, GR_GetDrawColourDevice(), u, v, true);
}

void GR_Primitive_VertexTextureColour(float x, float y, float u, float v, int c, float alpha)
{
    Add(x, y, GR_ToDeviceColour(static_cast<uint32_t>(c), GR_AlphaToByte(alpha)), u, v, true);
}

// Submits nothing when the vertices do not make up one whole primitive of this kind. The count is
// kept, so GR_Primitive_Count still reports it until the next begin.
void GR_Primitive_End()
{
    int n = s_prim.count;
    if (Primitive_Count(s_prim.kind, n) <= 0)
        return;
    DeviceTexture* texture = GR_Texture_GetDevice(s_prim.texture.texture);
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(s_prim.kind, texture, VF_POS_COLOUR_UV, n));
    for (int i = 0; i < n; ++i)
        v[i] = s_prim.store[i];
}

int GR_Primitive_Count()
{
    return s_prim.count;
}
