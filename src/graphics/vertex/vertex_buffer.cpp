// The vertex-buffer table, element lookup, freezing and submitting.
#include "graphics/vertex/vertex_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/ibuffer.h"
#include "graphics/batch.h"
#include "graphics/render_device.h"
#include "graphics/shaders/shader_table.h"
#include "script/error_report.h"

namespace {

// Never destroyed at exit: a buffer's destructor frees its device copy,
// and the device may be gone by then. VertexBuffer_FreeAll empties it.
std::vector<std::unique_ptr<VertexBuffer>>& s_buffers = *new std::vector<std::unique_ptr<VertexBuffer>>();

// The size a buffer asks for is only its capacity: memory is committed as
// vertices are written, growing by half each time up to that capacity.
constexpr uint64_t kFirstCommit = 4096;

// Makes data at least `need` bytes long, raising capacity first when `need` lies beyond it. A
// false result leaves data and capacity as they were. Growth can move the bytes, so an address
// from ElementFor must be used before the next Reserve or ReserveBytes.
bool Grow(VertexBuffer* b, uint64_t need)
{
    if (need <= b->data.size())
        return true;
    const uint64_t stride = b->building != nullptr ? static_cast<uint64_t>(b->building->stride) : 0;
    if (need > b->capacity) {
        // Capacity rises by half plus one stride: 1000 bytes, stride 24 and a need of 1008 give
        // 1000 + 500 + 24 = 1524.
        uint64_t capacity = b->capacity + b->capacity / 2 + stride;
        capacity = std::max(capacity, need);
        if (capacity > kVertexBufferMaxBytes) {
            // Only a need that is itself past the cap fails; a generous growth step is just cut
            // back to the cap.
            if (need > kVertexBufferMaxBytes) {
                Error_Report("VERTEX BUILDER: Vertex buffer is larger than 2 GB", true);
                return false;
            }
            capacity = kVertexBufferMaxBytes;
        }
        b->capacity = capacity;
    }
    const uint64_t held = b->data.size();
    // With stride 24 and a large capacity the first commit is 4096 bytes and the next 4096 + 2048
    // + 24 = 6168. The outer min cannot fall below `need`, because capacity was raised to at least
    // that above.
    const uint64_t commit = std::min(std::max({held + held / 2 + stride, need, kFirstCommit}), b->capacity);
    b->data.reserve(commit);  // exactly this much: resize alone may double
    b->data.resize(commit, 0);
    return true;
}

}  // namespace

VertexBuffer::~VertexBuffer()
{
    if (device != nullptr)
        Render_Device().FreeVertexBuffer(device);
}

bool VertexBuffer::Reserve()
{
    // writePos moves only when a vertex is complete, so calling this again in the middle of a
    // vertex asks for the same room and grows nothing.
    return building != nullptr && Grow(this, writePos + static_cast<uint64_t>(building->stride));
}

bool VertexBuffer::ReserveBytes(uint64_t bytes)
{
    return Grow(this, writePos + bytes);
}

// Needs a building format and a successful Reserve beforehand: the address is computed from
// writePos with no bounds check here.
uint8_t* VertexBuffer::ElementFor(int usage, int type)
{
    bool matched = false;
    for (const VertexElement& e : building->elements) {
        if (e.type != type || (usage != 0 && e.usage != usage))
            continue;
        matched = true;
        // Skipping written elements lets repeated calls walk through equal ones: with two
        // VET_FLOAT2 elements and usage 0, the first call gets the first and the second call the
        // other.
        if (writtenMask & e.bit)
            continue;
        // Taken before the block below can advance writePos; otherwise the last element of a
        // vertex would land in the following one.
        uint8_t* at = data.data() + writePos + e.offset;
        writtenMask |= e.bit;
        // Three elements with bits 1, 2 and 4 give a mask of 7, reached in whatever order they are
        // written. The vertex is counted here, before the caller has stored its last value.
        if (writtenMask == building->mask) {
            writtenMask = 0;
            ++vertexCount;
            writePos += static_cast<uint64_t>(building->stride);
        }
        return at;
    }
    Error_Report(matched ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                         : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n",
                 true);
    return nullptr;
}

int VertexBuffer_Create(uint64_t capacity)
{
    if (capacity > kVertexBufferMaxBytes)
        return -1;
    auto free = std::find(s_buffers.begin(), s_buffers.end(), nullptr);
    if (free == s_buffers.end()) {
        const size_t before = s_buffers.size();
        // The table goes from 0 to 32 slots, then doubles, with the new slots null. Resizing
        // invalidates iterators, so `free` is set again to the first new slot.
        s_buffers.resize(before == 0 ? 32 : before * 2);
        free = s_buffers.begin() + static_cast<ptrdiff_t>(before);
    }
    auto b = std::make_unique<VertexBuffer>();
    // The capacity is only recorded; data stays empty until Grow commits memory.
    b->capacity = capacity;
    *free = std::move(b);
    return static_cast<int>(free - s_buffers.begin());
}

// The table keeps ownership. Growing the table moves the owning pointers, not the buffers, so the
// result stays valid until its buffer is deleted.
VertexBuffer* VertexBuffer_Get(int index)
{
    return index >= 0 && static_cast<size_t>(index) < s_buffers.size() ? s_buffers[static_cast<size_t>(index)].get() : nullptr;
}

// An index that names no buffer is ignored. The slot is reused by a later create, so an old index
// may come to name a different buffer.
void VertexBuffer_Delete(int index)
{
    if (VertexBuffer_Get(index) != nullptr) {
        // Its vertices may still wait in the batch.
        FlushBatch();
        s_buffers[static_cast<size_t>(index)].reset();
    }
}

// Counts slots, empty ones included, so it is a bound for walking indexes rather than the number
// of live buffers.
int VertexBuffer_TableSize()
{
    return static_cast<int>(s_buffers.size());
}

void VertexBuffer_Freeze(VertexBuffer* b)
{
    if (b == nullptr || b->contents == nullptr)
        return;
    // Once frozen the CPU copy is gone: a lost device buffer draws nothing.
    if (b->frozen && b->data.empty())
        return;
    const uint64_t stride = static_cast<uint64_t>(std::max(b->contents->stride, 0));
    // With stride 24, writePos 100 and vertexCount 5 this takes min(100, 120) = 100 bytes, and the
    // count set below becomes 100 / 24 = 4 whole vertices. Nonzero bytes also imply a nonzero
    // stride for that division.
    const uint64_t bytes = std::min<uint64_t>(b->writePos, static_cast<uint64_t>(std::max(b->vertexCount, 0)) * stride);
    DeviceVertexBuffer* made = bytes > 0 ? Render_Device().CreateVertexBuffer(b->data.data(), bytes) : nullptr;
    // With nothing to freeze or no device buffer made, data is kept and the buffer stays unfrozen,
    // so Submit goes on drawing it through the batch.
    if (made == nullptr) {
        b->device = nullptr;
        b->frozen = false;
        return;
    }
    b->device = made;
    b->frozen = true;
    b->vertexCount = static_cast<int32_t>(bytes / stride);
    b->data.clear();
    b->data.shrink_to_fit();
}

void VertexBuffer_Submit(VertexBuffer* b, int type, DeviceTexture* texture)
{
    if (b == nullptr || b->contents == nullptr || b->contents->stride <= 0)
        return;
    if (b->frozen) {
        if (b->device == nullptr)
            VertexBuffer_Freeze(b);
        IRenderDevice* d = &Render_Device();
        if (b->device == nullptr || b->vertexCount <= 0)
            return;
        // This draw bypasses the batch, so vertices already waiting there must go out first to
        // keep the drawing order.
        FlushBatch();
        d->SetTexture(Shader_BaseTextureStage(), texture);
        d->DrawVertexBuffer(type, b->device, b->contents->declaration, b->contents->handle, b->vertexCount);
        return;
    }
    const uint64_t stride = static_cast<uint64_t>(b->contents->stride);
    // Out-of-order fast writes can leave the write position short of the
    // vertex count: only whole written vertices are drawn.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(std::max(b->vertexCount, 0)), b->writePos / stride);
    const uint64_t max = static_cast<uint64_t>(GetMaxBatchVertices());
    // Larger submits go in pieces; strips repeat the vertices that join them.
    uint64_t chunk = max, overlap = 0;
    switch (type) {
    // Lists are cut on whole primitives: a limit of 1000 gives pieces of 1000 for lines but 999
    // for triangles.
    case PRIM_LINELIST: chunk = max - max % 2; break;
    case PRIM_LINESTRIP: overlap = 1; break;
    case PRIM_TRIANGLELIST: chunk = max - max % 3; break;
    case PRIM_TRIANGLESTRIP: overlap = 2; break;
    case PRIM_TRIANGLEFAN: chunk = n; break;  // a fan cannot be split: at most one batch
    default: break;
    }
    if (type == PRIM_TRIANGLEFAN && n > max)
        return;
    for (uint64_t start = 0; start < n;) {
        const uint64_t m = std::min(chunk, n - start);
        void* p = AllocBatchVerticesFormat(type, texture, b->contents, static_cast<int>(m));
        std::memcpy(p, b->data.data() + start * stride, m * stride);
        // Must come before the step: a strip would otherwise step back by its overlap at the end
        // and submit its last vertices forever.
        if (start + m >= n)
            break;
        // A triangle strip of 2500 vertices with a limit of 1000 is sent from 0, 998 and 1996, the
        // last piece holding 504.
        start += m - overlap;
    }
}

void VertexBuffer_ReleaseAllDevice()
{
    IRenderDevice& d = Render_Device();
    for (auto& b : s_buffers)
        if (b != nullptr && b->device != nullptr) {
            d.FreeVertexBuffer(b->device);
            // Cleared so that the destructor does not free the same device buffer again.
            b->device = nullptr;
        }
}

void VertexBuffer_FreeAll()
{
    // Runs each buffer's destructor, which may call the render device, so this has to happen while
    // the device still exists.
    s_buffers.clear();
}

int VertexBuffer_CreateFromBinary(IBuffer* source, const VertexFormatRef& format, int64_t offset, int64_t count)
{
    if (source == nullptr || format == nullptr || format->stride <= 0)
        return -1;
    const uint64_t stride = static_cast<uint64_t>(format->stride);
    const int32_t size = std::max(source->Size(), 0);
    uint64_t bytes = 0;
    if (count < 0) {
        bytes = static_cast<uint64_t>(std::clamp(source->UsedSize(), 0, size));
        offset = 0;
    } else {
        bytes = static_cast<uint64_t>(count) * stride;
        // Dividing back catches a product that wrapped: a count of 2^62 with stride 4 multiplies
        // to 0, which would pass the size test alone.
        if (bytes > kVertexBufferMaxBytes || bytes / stride != static_cast<uint64_t>(count))
            return -1;
    }
    const int index = VertexBuffer_Create(count < 0 ? std::max<uint64_t>(bytes, 256) : bytes);
    VertexBuffer* b = VertexBuffer_Get(index);
    if (b == nullptr)
        return -1;
    // The copy clamps the offset into the source and stops at its end (a
    // wrapping source wraps instead); bytes it cannot give stay zero.
    b->data.assign(bytes, 0);
    const bool wrap = source->Type() == eBuffer_Wrap;
    if (size > 0 && bytes > 0) {
        const int64_t from = wrap ? offset % size : std::clamp<int64_t>(offset, 0, size);
        const int32_t n = static_cast<int32_t>(std::min<uint64_t>(bytes, INT32_MAX));
        Buffer_CopyToMemory(b->data.data(), n, source->GetData(), size, static_cast<int32_t>(from), n, 0, false, wrap);
    }
    // Only contents is set, so the buffer can be submitted or frozen at once, while Reserve
    // refuses until a building format is given.
    b->contents = format;
    b->writePos = bytes;
    b->vertexCount = static_cast<int32_t>(count < 0 ? bytes / stride : static_cast<uint64_t>(count));
    b->elementsPerVertex = static_cast<uint32_t>(format->elements.size());
    return index;
}
