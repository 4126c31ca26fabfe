// Recording primitives as plain lists and drawing them from device buffers.
#include "graphics/d3d/graphics_recorder.h"

#include "graphics/batch.h"
#include "graphics/render_state.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/texture_value.h"
#include "graphics/transforms.h"

// Breaks strips and fans into plain triangle, line and point lists and draws them from device
// buffers that Draw creates on first use. The vertex lists in memory stay the master copy, so
// ReleaseBuffers can drop the device side and the next Draw uploads again. AddPrimitive leaves an
// existing buffer as it is, so geometry is added before the first draw or followed by a release.
GraphicsRecorder::~GraphicsRecorder() { ReleaseBuffers(); }

void GraphicsRecorder::AddPrimitive(int kind, int n, const VertexPosNormalColourUV* v)
{
    auto& tri = m_lists[TRIANGLES].vertices;
    auto& lines = m_lists[LINES].vertices;
    switch (kind) {
    case PRIM_LINELIST:
        lines.insert(lines.end(), v, v + n);
        break;
    case PRIM_LINESTRIP:
        // Four points give three segments and so six vertices; a single point gives none.
        for (int i = 0; i + 1 < n; ++i)
            lines.insert(lines.end(), {v[i], v[i + 1]});
        break;
    case PRIM_TRIANGLELIST:
        tri.insert(tri.end(), v, v + n);
        break;
    case PRIM_TRIANGLESTRIP:
        for (int k = 0; k + 2 < n; ++k) {
            // Odd triangles are written backwards to keep one winding: four vertices give (0, 1,
            // 2) and (3, 2, 1).
            if (k % 2 == 0)
                tri.insert(tri.end(), {v[k], v[k + 1], v[k + 2]});
            else
                tri.insert(tri.end(), {v[k + 2], v[k + 1], v[k]});
        }
        break;
    case PRIM_TRIANGLEFAN:
        for (int k = 1; k + 1 < n; ++k)
            tri.insert(tri.end(), {v[0], v[k], v[k + 1]});
        break;
    default:
        m_lists[POINTS].vertices.insert(m_lists[POINTS].vertices.end(), v, v + n);
        break;
    }
}

void GraphicsRecorder::Recolour(uint32_t drawColour)
{
    if (m_key & 1)
        return;
    // Bit 0 is cleared in the stored key as well, so the next recolouring still matches the
    // vertices changed here.
    const uint32_t next = drawColour & ~1u;
    for (VertexList& list : m_lists)
        for (VertexPosNormalColourUV& vertex : list.vertices)
            if (vertex.colour == static_cast<uint32_t>(m_key))
                vertex.colour = next;
    // The buffers hold the old colours; freeing them makes the next Draw upload the changed
    // vertices.
    ReleaseBuffers();
    m_key = static_cast<int32_t>(next);
}

void GraphicsRecorder::ReleaseBuffers()
{
    IRenderDevice& device = Render_Device();
    for (VertexList& list : m_lists) {
        if (list.buffer != nullptr)
            device.FreeVertexBuffer(list.buffer);
        list.buffer = nullptr;
    }
}

void GraphicsRecorder::Draw(float x, float y, float z)
{
    IRenderDevice& device = Render_Device();
    // Vertices already batched belong to the old world matrix and must go out before it changes.
    FlushBatch();
    Matrix saved, offset, world;
    Render_GetMatrix(MATRIX_WORLD, &saved);
    Matrix_Identity(&offset);
    offset.m[3][0] = x, offset.m[3][1] = y, offset.m[3][2] = z;
    // The offset is applied ahead of the saved world matrix, so that matrix also turns and scales
    // it.
    Matrix_Multiply(&world, &offset, &saved);
    Render_SetMatrix(MATRIX_WORLD, world);
    GR_InvalidateViewBounds();
    const bool repeat = GR_State_GetRepeat();
    GR_State_SetRepeat(true);
    FlushBatch();
    // The texture is looked up now: a texture freed since recording draws
    // untextured instead of through a stale device texture.
    DeviceTexture* texture = nullptr;
    if (!Texture_ResolveValue(m_texture, &texture))
        texture = nullptr;
    device.SetTexture(Shader_BaseTextureStage(), texture);
    static const int kTypes[3] = {PRIM_TRIANGLELIST, PRIM_LINELIST, PRIM_POINTLIST};
    for (int i = 0; i < 3; ++i) {
        VertexList& list = m_lists[i];
        if (list.vertices.empty())
            continue;
        if (list.buffer == nullptr) {
            list.vertices.shrink_to_fit();
            list.buffer = device.CreateVertexBuffer(list.vertices.data(), list.vertices.size() * sizeof(VertexPosNormalColourUV));
            // A failed creation skips this list for now; the pointer stays null, so the next draw
            // tries again.
            if (list.buffer == nullptr)
                continue;
        }
        device.DrawVertexBuffer(kTypes[i], list.buffer, nullptr, VF_POS_NORMAL_COLOUR_UV, static_cast<int>(list.vertices.size()));
    }
    GR_State_SetRepeat(repeat);
    Render_SetMatrix(MATRIX_WORLD, saved);
    GR_InvalidateViewBounds();
}
