// Vertex buffers <-> binary buffers: each layer sees the other's records
// through a hook, as neither may include the other.
#include "world/vertex_buffer_bridge.h"

#include <algorithm>

#include "core/hook_table.h"
#include "graphics/vertex/vertex_buffer.h"
#include "buffers/buffer_vertex_source.h"

namespace {

bool VertexSource(int32_t index, BufferVertexSource* out)
{
    VertexBuffer* b = VertexBuffer_Get(index);
    if (b == nullptr)
        return false;
    const VertexFormat* f = b->contents != nullptr ? b->contents.get() : b->building.get();
    out->frozen = b->frozen;
    out->stride = f != nullptr ? f->stride : 0;
    // Only whole written vertices: out-of-order fast writes can leave the
    // write position short of the count.
    out->vertexCount = out->stride > 0 ? static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(std::max(b->vertexCount, 0)),
                                                                                 b->writePos / static_cast<uint64_t>(out->stride)))
                                       : 0;
    out->bytes = b->data.data();
    return true;
}

}  // namespace

void World_InstallVertexBufferBridge()
{
    Hooks_Set(g_BufferVertexHooks, &BufferVertexHooks::source, VertexSource, "world");
}
