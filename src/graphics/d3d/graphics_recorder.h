// A model's geometry for one texture value, recorded once as point, line and
// triangle lists and drawn from device vertex buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/render_device.h"

struct DeviceVertexBuffer;

class GraphicsRecorder {
public:
    explicit GraphicsRecorder(intptr_t texture) : m_texture(texture) {}
    ~GraphicsRecorder();
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;

    /// Turns one finished primitive into list vertices.
    void AddPrimitive(int kind, int count, const VertexPosNormalColourUV* vertices);
    /// Replaces the draw colour recorded in the vertices that took it; the
    /// device buffers are built again at the next draw. Nothing for an odd key.
    void Recolour(uint32_t drawColour);
    /// Draws the lists offset by (x, y, z) in the world's own space.
    void Draw(float x, float y, float z);
    void ReleaseBuffers();

    intptr_t Texture() const { return m_texture; }
    int32_t Key() const { return m_key; }
    void SetKey(int32_t key) { m_key = key; }
    size_t VertexCount(int list) const { return m_lists[list].vertices.size(); }
    const std::vector<VertexPosNormalColourUV>& Vertices(int list) const { return m_lists[list].vertices; }

    enum List : int { TRIANGLES, LINES, POINTS };

private:
    struct VertexList {
        std::vector<VertexPosNormalColourUV> vertices;
        DeviceVertexBuffer* buffer = nullptr;
    };
    VertexList m_lists[3];
    int32_t m_key = -2;
    intptr_t m_texture;
};
