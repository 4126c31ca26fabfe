// The seam through which the buffer built-ins read a user vertex buffer: the
// renderer's vertex buffers are in graphics, which buffers does not include, so the world installs the hook.
#pragma once

#include <cstdint>

/// What the vertex-buffer built-ins see of a user vertex buffer. `stride` is
/// 0 while the buffer has no finished format.
struct BufferVertexSource {
    bool frozen = false;
    int32_t vertexCount = 0;
    int32_t stride = 0;
    const uint8_t* bytes = nullptr;
};
/// The null row's lookup: no vertex buffer exists.
bool Buffer_NoVertexSource(int32_t index, BufferVertexSource* out);
struct BufferVertexHooks {
    static constexpr const char* kName = "buffer vertex source";
    /// Finds a vertex buffer; false when none.
    bool (*source)(int32_t index, BufferVertexSource* out) = Buffer_NoVertexSource;
};
extern BufferVertexHooks g_BufferVertexHooks;
