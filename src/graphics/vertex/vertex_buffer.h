// Script vertex buffers: CPU vertex data written element by element against
// a vertex format, submitted through the draw batch or frozen into a device
// buffer. Sizes are 64-bit and capped at kVertexBufferMaxBytes.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/vertex/vertex_format.h"

struct DeviceTexture;
struct DeviceVertexBuffer;
class IBuffer;

constexpr uint64_t kVertexBufferMaxBytes = uint64_t{1} << 31;  // 2 GiB

struct VertexBuffer {
    std::vector<uint8_t> data;   // the bytes committed so far (at most capacity); emptied once frozen
    uint64_t capacity = 0;       // the size asked for, grown past it as vertices are written
    uint64_t writePos = 0;
    uint32_t elementsWritten = 0;
    uint32_t elementsPerVertex = 0;
    uint32_t writtenMask = 0;
    int32_t vertexCount = 0;
    bool frozen = false;
    VertexFormatRef building;
    VertexFormatRef contents;
    DeviceVertexBuffer* device = nullptr;

    ~VertexBuffer();
    /// Room for one more vertex of the building format; false past the cap.
    bool Reserve();
    /// Grows to hold `bytes` more bytes at the write position (fast writers);
    /// false past the cap.
    bool ReserveBytes(uint64_t bytes);
    /// Address for the first unwritten element matching usage and type (usage
    /// 0: type only) of the vertex being written; null after the fatal report.
    uint8_t* ElementFor(int usage, int type);
};

/// Index of a new buffer of `capacity` bytes; -1 when it cannot be made.
int VertexBuffer_Create(uint64_t capacity);
VertexBuffer* VertexBuffer_Get(int index);
void VertexBuffer_Delete(int index);
int VertexBuffer_TableSize();
/// Freezes the buffer's contents into a device buffer.
void VertexBuffer_Freeze(VertexBuffer* buffer);
/// Draws the contents with a primitive type and a device texture.
void VertexBuffer_Submit(VertexBuffer* buffer, int type, DeviceTexture* texture);
/// Releases every device buffer (graphics shutdown); frozen flags stay.
void VertexBuffer_ReleaseAllDevice();
/// Deletes every buffer.
void VertexBuffer_FreeAll();
/// A buffer made from `count` vertices of `format` read from a binary buffer
/// at `offset` (count < 0: the binary buffer's used bytes from its start);
/// -1 when refused.
int VertexBuffer_CreateFromBinary(IBuffer* source, const VertexFormatRef& format, int64_t offset, int64_t count);

/// Registers the vertex-buffer built-ins (checked writers).
void VertexBuffer_RegisterFunctions();
/// Re-registers the writers, submit and freeze: checked or fast.
void VertexBuffer_SelectWriters(bool checked);
