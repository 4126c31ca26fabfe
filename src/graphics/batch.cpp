// Draw batching: vertices are appended to one growable array and submitted
// as one draw call when the type, texture or format changes, when a state is
// pending, or when something flushes.
#include "graphics/batch.h"

#include <cstdlib>
#include <vector>

#include "base/profiler.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/current_shader.h"
#include "graphics/vertex/vertex_format.h"

namespace {

// Collects vertices from consecutive primitives in one CPU array and hands them to the device
// together. The allocators return a pointer into that array, the caller writes its vertices there,
// and nothing is drawn until FlushBatch runs, called either from outside or by Alloc when a
// request cannot join the open batch. All of this works on the single s_batch, where type -1 means
// that no batch is open. An append never moves the array; it can only grow just after a flush,
// when no pending vertices are left in it.
constexpr int kMaxVertices = 65536;
constexpr size_t kInitialCapacity = 294912;
// Matches no real texture, so the first allocation after a flush opens a batch.
DeviceTexture* const kNoTexture = reinterpret_cast<DeviceTexture*>(~uintptr_t{0});

struct Batch {
    int type = -1;
    DeviceTexture* texture = kNoTexture;
    int format = 0;
    // Holding a reference keeps the layout alive until FlushBatch has drawn with it, even if its
    // other owners let go.
    std::shared_ptr<VertexFormat> custom;  // a script format's batch
    int vertexSize = 0;
    bool noAppend = true;
    std::vector<uint8_t> array;  // capacity in bytes = array.size()
    size_t capacity = kInitialCapacity;
    int count = 0;
    int lastAlloc = 0;
    int method = 0;
    int frameBatches = 0;
    // Batches drawn on another texture than the batch drawn before them.
    int frameTextureChanges = 0;
    DeviceTexture* lastDrawnTexture = kNoTexture;
    int frameTriangles = 0;
};
Batch s_batch;
uint32_t s_generation = 0;

}  // namespace

int VertexSizeFromFormat(int format)
{
    // A fixed format's number is also its size in bytes, so it is returned as it stands; other
    // handles are looked up.
    if (VertexFormat_FixedIndex(format) >= 0)
        return format;
    VertexFormat* f = VertexFormat_Get(format);
    return f != nullptr ? f->stride : 0;
}

int GetMaxBatchVertices()
{
    return kMaxVertices;
}

namespace {

void* Alloc(int type, DeviceTexture* texture, int format, const std::shared_ptr<VertexFormat>& custom, int n)
{
    // A negative request would move count backwards over vertices already written.
    if (n < 0)
        n = 0;
    // Custom layouts are compared by object, so two equal layouts held separately do not share a
    // batch. The room test is in bytes: at the initial capacity, 36-byte vertices fit 8192 times,
    // and the next one starts a new batch.
    bool append = s_batch.type == type && s_batch.texture == texture && s_batch.format == format && s_batch.custom == custom &&
                  RenderStateCache::DirtyMask() == 0 && !s_batch.noAppend &&
                  static_cast<size_t>(s_batch.count + n) * s_batch.vertexSize <= s_batch.capacity;
    if (!append) {
        // Must come before the fields below change, since it draws the old vertices with the old
        // type, texture and format; it also applies the states whose dirty bits prevented the
        // append.
        FlushBatch();
        s_batch.type = type;
        s_batch.texture = texture;
        s_batch.format = format;
        s_batch.custom = custom;
        s_batch.vertexSize = custom != nullptr ? custom->stride : VertexSizeFromFormat(format);
        // An unknown format has size 0, which would place all its vertices at the same address.
        if (s_batch.vertexSize == 0)
            s_batch.vertexSize = VF_POS_COLOUR;
        size_t need = static_cast<size_t>(n) * s_batch.vertexSize;
        // Doubles until the request fits: 65536 vertices of 36 bytes need 2359296 bytes, reached
        // after three doublings.
        while (s_batch.capacity < need)
            s_batch.capacity *= 2;
        if (s_batch.array.size() < s_batch.capacity)
            s_batch.array.resize(s_batch.capacity);
        // Joined primitives would connect to whatever was appended after them, so their batch is
        // closed to further vertices at once.
        s_batch.noAppend = Primitive_IsJoined(type);
    }
    void* p = s_batch.array.data() + static_cast<size_t>(s_batch.count) * s_batch.vertexSize;
    s_batch.count += n;
    s_batch.lastAlloc = n;
    return p;
}

}  // namespace

void* AllocBatchVertices(int type, DeviceTexture* texture, int format, int n)
{
    // Fixed and unknown formats go without a layout object; only a registered script handle takes
    // a shared reference.
    if (VertexSizeFromFormat(format) == 0 || VertexFormat_FixedIndex(format) >= 0)
        return Alloc(type, texture, format, nullptr, n);
    return Alloc(type, texture, format, VertexFormat_GetRef(format), n);
}

void* AllocBatchVerticesFormat(int type, DeviceTexture* texture, const std::shared_ptr<VertexFormat>& format, int n)
{
    return Alloc(type, texture, format->handle, format, n);
}

void TrimBatchVertices(int n)
{
    // Clamped so count cannot go below zero; zero or negative n changes nothing.
    if (n > s_batch.count)
        n = s_batch.count;
    if (n > 0)
        s_batch.count -= n;
}

void FlushBatch()
{
    if (s_batch.type != -1) {
        IRenderDevice& device = Render_Device();
        int primitives = Primitive_Count(s_batch.type, s_batch.count);
        // Too few vertices for one primitive means no draw, but the batch is still closed below.
        if (primitives > 0) {
            ProfileScope scope(PROFILE_GRAPHICS_FLUSH);
            device.SetTexture(Shader_BaseTextureStage(), s_batch.texture);
            // Each frame starts from kNoTexture, so its first batch counts too: textures A, A, B
            // give 2 changes.
            if (s_batch.texture != s_batch.lastDrawnTexture) {
                ++s_batch.frameTextureChanges;
                s_batch.lastDrawnTexture = s_batch.texture;
            }
            if (s_batch.custom != nullptr)
                device.DrawLayout(s_batch.type, s_batch.custom->declaration, s_batch.array.data(), s_batch.count);
            else
                device.Draw(s_batch.type, s_batch.format, s_batch.array.data(), s_batch.count);
            if (Primitive_IsTriangles(s_batch.type))
                s_batch.frameTriangles += primitives;
            ++s_batch.frameBatches;
        }
        s_batch.count = 0;
        s_batch.type = -1;
        s_batch.noAppend = true;
        ++s_generation;
        s_batch.format = 0;
        s_batch.custom.reset();
        s_batch.texture = kNoTexture;
    }
    // Runs even when no batch was open, and only after the draw, so pending states never affect
    // vertices written before them.
    RenderStateCache::Apply();
}

void Batch_SetTextureBlending(bool on)
{
    FlushBatch();
    Render_Device().SetTextureBlending(on);
}

uint32_t Batch_Generation()
{
    return s_generation;
}

void ResetBatchesForFrame()
{
    // Pending vertices are dropped here, not drawn, so the generation has to move just as it does
    // in a flush. The batch and texture-change counters are left to Batch_ResetFrameBatchCount.
    ++s_generation;
    s_batch.type = -1;
    s_batch.count = 0;
    s_batch.noAppend = true;
    s_batch.texture = kNoTexture;
    s_batch.custom.reset();
    s_batch.frameTriangles = 0;
    s_batch.lastDrawnTexture = kNoTexture;
}

void FreeBatchBuffers()
{
    s_batch.array.clear();
    s_batch.array.shrink_to_fit();
    // Capacity no longer matches the empty array, but the next Alloc opens a new batch and resizes
    // it before use.
    s_batch.capacity = kInitialCapacity;
    s_batch.type = -1;
    s_batch.count = 0;
    s_batch.noAppend = true;
    s_batch.texture = kNoTexture;
    s_batch.custom.reset();
}

int Batch_GetMethod()
{
    return s_batch.method;
}

void Batch_SetMethod(int method)
{
    // Values outside 0 to 2 are ignored and the previous method stays.
    if (method >= 0 && method <= 2)
        s_batch.method = method;
}

int Batch_FrameBatchCount()
{
    return s_batch.frameBatches;
}

int Batch_FrameTriangleCount()
{
    return s_batch.frameTriangles;
}

int Batch_FrameTextureChanges()
{
    return s_batch.frameTextureChanges;
}

void Batch_ResetFrameBatchCount()
{
    s_batch.frameBatches = 0;
    s_batch.frameTextureChanges = 0;
}
