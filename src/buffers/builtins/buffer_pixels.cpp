// The buffer built-ins that move bytes between buffers and surfaces or user
// vertex buffers.
#include <string>

#include "core/buffer_registry.h"
#include "buffers/builtins/buffer_builtins.h"
#include "script/builtin_args.h"

// Connects buffers to surfaces and vertex buffers through hooks, so this code needs no direct
// knowledge of the graphics side. The surface calls check the buffer and the surface, then leave
// the transfer to the IBuffer object. The vertex calls have the source hook fill a
// BufferVertexSource, check it, clip the requested range where one is given, and copy bytes with
// Buffer_CopyIn, either into a new buffer or an existing one.
BufferVertexHooks g_BufferVertexHooks;

// Answers false for every index and leaves the source untouched, which the callers here report as
// a vertex buffer that does not exist.
bool Buffer_NoVertexSource(int32_t, BufferVertexSource*) { return false; }

namespace {

// The size query doubles as the existence test; the width and height are thrown away.
bool SurfaceExists(int32_t surface)
{
    int32_t w = 0, h = 0;
    return g_BufferSurfaceHooks.size(surface, &w, &h);
}

// Checks shared by the two creating built-ins; the vertex buffer when they
// pass. `prefix` starts every message.
bool UsableSource(const std::string& prefix, int32_t index, int32_t alignment, BufferVertexSource* source)
{
    // This has to come first, because the later checks read the fields that the hook fills in.
    if (!g_BufferVertexHooks.source(index, source)) {
        BufferFn_Report((prefix + "Specified vertex buffer doesn't exist.").c_str());
        return false;
    }
    if (source->frozen) {
        BufferFn_Report((prefix + "Can't create buffer from frozen vertex buffer.").c_str());
        return false;
    }
    // Past this point the count and the stride are at least 1, so the byte size computed later
    // cannot be zero.
    if (source->vertexCount <= 0 || source->stride <= 0) {
        BufferFn_Report((prefix + "Can't create buffer from empty vertex buffer.").c_str());
        return false;
    }
    if (alignment <= 0 || alignment > 1024) {
        BufferFn_Report((prefix + "Illegal alignment size").c_str());
        return false;
    }
    return true;
}

// Checks a vertex range and clips the count to the vertices after `start`.
bool ClipVertexRange(const std::string& prefix, const BufferVertexSource& source, int32_t start, int32_t* count)
{
    if (*count <= 0) {
        BufferFn_Report((prefix + "Specified number of verts invalid.").c_str());
        return false;
    }
    if (start < 0 || start >= source.vertexCount) {
        BufferFn_Report((prefix + "Specified start vertex out of range.").c_str());
        return false;
    }
    // Subtracting avoids the overflow that start + count could cause. With 10 vertices, a start of
    // 7 and a count of 5, the count becomes 3; the start check above guarantees that at least 1 is
    // left.
    if (*count > source.vertexCount - start)
        *count = source.vertexCount - start;
    return true;
}

// A new buffer of `count` vertices from `start`; -1 when it cannot be made.
int32_t CreateFromVertices(const BufferVertexSource& source, int32_t type, int32_t alignment, int32_t start,
                           int32_t count)
{
    // The product is formed in 64 bits, since two valid 32-bit factors can exceed the 32-bit
    // range. The limit also keeps one maximum alignment of headroom below INT32_MAX.
    int64_t bytes = static_cast<int64_t>(count) * source.stride;
    if (bytes > INT32_MAX - BUFFER_MAX_ALIGNMENT) {
        BufferFn_Report("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return -1;
    }
    int32_t index = Buffer_Create(static_cast<int32_t>(bytes), type, alignment);
    // Looking the new index up again catches a failed creation, so the copy below has a real
    // target.
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        BufferFn_Report("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return -1;
    }
    int32_t total = source.vertexCount * source.stride;
    // The start is turned into a byte offset: vertex 7 with a stride of 36 begins at byte 252. The
    // new buffer already has the exact size, so the copy neither grows nor wraps.
    Buffer_CopyIn(buffer, source.bytes, total, start * source.stride, static_cast<int32_t>(bytes), 0, false, false,
                  false);
    return index;
}

}  // namespace

// The buffer is checked before the surface, so when both are wrong just the buffer is reported.
BUILTIN(F_BUFFER_Get_Surface)
{
    BuiltinReader<5> a(argc, args);
    IBuffer* buffer = Buffer_Get(a.I(0));
    if (buffer == nullptr) {
        BufferFn_Report("Error in buffer_get_surface(): Illegal Buffer Index");
        return;
    }
    int32_t surface = a.I(1);
    if (!SurfaceExists(surface)) {
        BufferFn_Report("Error in buffer_get_surface(): surface does not exist");
        return;
    }
    buffer->GetSurface(surface, a.I(3), a.I(4));
}

BUILTIN(F_BUFFER_Set_Surface)
{
    BuiltinReader<5> a(argc, args);
    IBuffer* buffer = Buffer_Get(a.I(0));
    if (buffer == nullptr) {
        BufferFn_Report("Error in buffer_set_surface(): Illegal Buffer Index");
        return;
    }
    int32_t surface = a.I(1);
    if (!SurfaceExists(surface)) {
        BufferFn_Report("Error in buffer_set_surface(): surface does not exist");
        return;
    }
    buffer->SetSurface(surface, a.I(3));
}

BUILTIN(F_BUFFER_Create_From_Vertex_Buffer)
{
    BuiltinReader<3> a(argc, args);
    result->val = -1;
    BufferVertexSource source;
    // Read early because UsableSource checks the alignment along with the source.
    int32_t alignment = a.I(2);
    if (!UsableSource("buffer_create_from_vertex_buffer: ", a.I(0), alignment, &source))
        return;
    result->val = CreateFromVertices(source, a.I(1), alignment, 0, source.vertexCount);
}

BUILTIN(F_BUFFER_Create_From_Vertex_Buffer_Ext)
{
    BuiltinReader<5> a(argc, args);
    result->val = -1;
    BufferVertexSource source;
    int32_t alignment = a.I(2);
    if (!UsableSource("buffer_create_from_vertex_buffer_ext: ", a.I(0), alignment, &source))
        return;
    int32_t start = a.I(3);
    int32_t count = a.I(4);
    // Needs the vertex count from the source, so it must follow UsableSource. It may lower the
    // count, and the creation below uses the lowered value.
    if (!ClipVertexRange("buffer_create_from_vertex_buffer_ext: ", source, start, &count))
        return;
    result->val = CreateFromVertices(source, a.I(1), alignment, start, count);
}

// Repeats the source checks with its own wording and without an alignment, as no buffer is
// created. The destination is looked up last, after the source and the range have passed.
BUILTIN(F_BUFFER_Copy_From_Vertex_Buffer)
{
    BuiltinReader<5> a(argc, args);
    BufferVertexSource source;
    if (!g_BufferVertexHooks.source(a.I(0), &source)) {
        BufferFn_Report("buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index");
        return;
    }
    if (source.frozen) {
        BufferFn_Report("buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.");
        return;
    }
    if (source.vertexCount <= 0 || source.stride <= 0) {
        BufferFn_Report("buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer.");
        return;
    }
    int32_t start = a.I(1);
    int32_t count = a.I(2);
    if (!ClipVertexRange("buffer_copy_from_vertex_buffer: ", source, start, &count))
        return;
    IBuffer* dest = Buffer_Get(a.I(3));
    if (dest == nullptr) {
        BufferFn_Report("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
        return;
    }
    // A grow buffer may be enlarged by the copy, and so may a buffer of another type while its
    // size is 0. Other destinations keep their size.
    bool grow = dest->Type() == eBuffer_Grow || dest->Size() == 0;
    // Offsets and lengths are in bytes: start 7 and count 3 with a stride of 36 copy 108 bytes
    // from byte 252. A wrap destination is flagged so that the copy can treat it as one.
    Buffer_CopyIn(dest, source.bytes, source.vertexCount * source.stride, start * source.stride, count * source.stride,
                  a.I(4), grow, dest->Type() == eBuffer_Wrap, false);
}
