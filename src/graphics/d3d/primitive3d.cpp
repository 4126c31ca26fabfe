// The 3D primitive buffer: vertices with normals, colours and uv, submitted
// to the batch (or the active recorder) in pieces of at most the kind's
// capacity, so a primitive of any length needs no more than 1001 vertices.
#include "graphics/d3d/primitive3d.h"

#include <cstring>

#include "graphics/batch.h"
#include "graphics/d3d/graphics_recorder.h"
#include "graphics/draw_state.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_value.h"

namespace {

// Collects the vertices of one primitive in a fixed buffer and hands them to the batch, or to the
// active recorder if one is set. PrimitiveBegin picks the kind, capacity and texture, the vertex
// functions all end in Add, and PrimitiveEnd submits what is left. When the buffer is full, Add
// submits it and carries over the vertices a strip or fan needs to go on. All of this is one
// shared state, so primitives cannot be nested.
struct Primitive3DState {
    int kind = 0;
    int count = 0;
    int capacity = 1;
    TextureChoice texture;
    VertexPosNormalColourUV buffer[kPrimitive3DBufferSize];
};

Primitive3DState s_prim;
GraphicsRecorder* s_recorder = nullptr;

/// Values naming no primitive type still get a capacity, so the buffer is never written
/// past its end; their vertices are never drawn.
int CapacityOf(int kind)
{
    // A list of triangles holds whole triangles only.
    return kind == PRIM_TRIANGLELIST ? 999 : 1000;
}

// Relies on the primitive constants running without a gap from point list to triangle fan.
bool Drawable(int kind) { return kind >= PRIM_POINTLIST && kind <= PRIM_TRIANGLEFAN; }

void Submit()
{
    if (!Drawable(s_prim.kind) || s_prim.count <= 0)
        return;
    if (s_recorder != nullptr) {
        // The recorder copies the vertices into its own lists, so the buffer can be reused at
        // once; the texture of this primitive is not passed along.
        s_recorder->AddPrimitive(s_prim.kind, s_prim.count, s_prim.buffer);
        return;
    }
    DeviceTexture* texture = GR_Texture_GetDevice(s_prim.texture.texture);
    void* out = AllocBatchVertices(s_prim.kind, texture, VF_POS_NORMAL_COLOUR_UV, s_prim.count);
    if (out != nullptr)
        std::memcpy(out, s_prim.buffer, sizeof(VertexPosNormalColourUV) * static_cast<size_t>(s_prim.count));
}

void FlushFull()
{
    // The count is saved because the continuation depends on how many vertices went out.
    const int drawn = s_prim.count;
    Submit();
    s_prim.count = Primitive3D_KeepContinuation(s_prim.kind, s_prim.buffer, drawn);
}

void Add(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    // The test comes before the write, so a strip of exactly 1000 vertices goes out once, at the
    // end, and a 1001st triggers the flush.
    if (s_prim.count >= s_prim.capacity)
        FlushFull();
    VertexPosNormalColourUV& out = s_prim.buffer[s_prim.count++];
    out = {x, y, z, nx, ny, nz, colour, u, v};
}

uint32_t DrawColour() { return GR_GetDrawColourDevice() & ~1u; }

uint32_t OwnColour(int colour, double alpha)
{
    return GR_ToDeviceColour(static_cast<uint32_t>(colour) | 1u, GR_AlphaToByte(alpha));
}

void AddMapped(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v)
{
    // Maps u and v for the texture chosen at begin, so PrimitiveBegin must come before textured
    // vertices.
    Texture_MapUV(s_prim.texture, &u, &v);
    Add(x, y, z, nx, ny, nz, colour, u, v);
}

}  // namespace

int Primitive3D_KeepContinuation(int kind, VertexPosNormalColourUV* b, int drawn)
{
    if (drawn <= 0)
        return 0;
    switch (kind) {
    case 3:
        // The last point starts the next segment.
        b[0] = b[drawn - 1];
        return 1;
    case 5: {
        if (drawn < 2)
            return 0;
        // Copies are taken first because the slots written below can overlap the ones read, as
        // with three vertices.
        const VertexPosNormalColourUV second = b[drawn - 2], last = b[drawn - 1];
        // An even count leaves the next triangle on an even position, so two vertices are enough.
        // A full strip buffer holds 1000, so FlushFull takes this path.
        if (drawn % 2 == 0) {
            b[0] = second, b[1] = last;
            return 2;
        }
        // After an odd count the doubled vertex adds one triangle without area, which shifts the
        // next one to an odd position and keeps its winding.
        b[0] = second, b[1] = second, b[2] = last;
        return 3;
    }
    case 6:
        // The hub stays in slot 0 and the last rim vertex becomes the start of the next triangle.
        b[1] = b[drawn - 1];
        return 2;
    default:
        return 0;
    }
}

void GR_3D_PrimitiveBegin(int kind, intptr_t texture)
{
    // Vertices collected since the last submission are dropped if the previous primitive was not
    // ended.
    s_prim.count = 0;
    s_prim.kind = kind;
    s_prim.capacity = CapacityOf(kind);
    // A value naming no live texture or page entry draws untextured.
    Texture_ResolveChoice(texture, &s_prim.texture);
}

void GR_3D_Vertex(float x, float y, float z) { Add(x, y, z, 0, 0, 0, DrawColour(), 0, 0); }

void GR_3D_VertexColour(float x, float y, float z, int colour, double alpha)
{
    Add(x, y, z, 0, 0, 0, OwnColour(colour, alpha), 0, 0);
}

void GR_3D_VertexTexture(float x, float y, float z, float u, float v) { AddMapped(x, y, z, 0, 0, 0, DrawColour(), u, v); }

void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, int colour, double alpha)
{
    AddMapped(x, y, z, 0, 0, 0, OwnColour(colour, alpha), u, v);
}

void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz)
{
    Add(x, y, z, nx, ny, nz, DrawColour(), 0, 0);
}

void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int colour, double alpha)
{
    Add(x, y, z, nx, ny, nz, OwnColour(colour, alpha), 0, 0);
}

void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    AddMapped(x, y, z, nx, ny, nz, DrawColour(), u, v);
}

void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v, int colour,
                                     double alpha)
{
    AddMapped(x, y, z, nx, ny, nz, OwnColour(colour, alpha), u, v);
}

void GR_3D_PutVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    AddMapped(x, y, z, nx, ny, nz, DrawColour(), u, v);
}

void GR_3D_PrimitiveEnd() { Submit(); }

int GR_3D_PrimitiveCount() { return s_prim.count; }

// The pointer is not owned and is read at each submission: it must stay set until PrimitiveEnd and
// be cleared before the recorder is destroyed.
void GR_3D_SetActiveRecorder(GraphicsRecorder* recorder) { s_recorder = recorder; }

GraphicsRecorder* GR_3D_ActiveRecorder() { return s_recorder; }
