// Raw byte transfer of buffers: the clipping, growing and wrapping range copy
// shared by every copy, load and engine transfer, and the raw reads and writes.
#include <climits>
#include <cstring>

#include "core/ibuffer.h"
#include "core/memory_manager.h"

namespace {

// Normalises the source side: a wrapping source keeps its offset inside the
// source and stays wrapping only when the range runs past the end; a
// non-wrapping one clamps the offset and clips the count.
void PrepareSource(int32_t length, int32_t* offset, int64_t* count, bool* wraps)
{
    // A negative count asks for everything, so -1 on a 10-byte source becomes 10 before any
    // clipping.
    if (*count < 0)
        *count = length;
    if (*wraps) {
        // The remainder keeps the sign of the offset, so -3 in a source of 10 gives -3 and is
        // lifted to 7.
        int32_t o = *offset % length;
        *offset = o < 0 ? o + length : o;
        // A range that ends inside the source needs no second lap; clearing the flag lets
        // CopyPieces stop after one piece unless the destination wraps.
        if (*offset + *count <= length)
            *wraps = false;
        return;
    }
    if (*offset < 0)
        *offset = 0;
    // An offset past the end falls back to the last byte instead of failing: offset 12 in a source
    // of 10 becomes 9, and the count is then clipped to 1.
    if (*offset >= length)
        *offset = length - 1;
    if (*count > length - *offset)
        *count = length - *offset;
}

// Destination that cannot grow; false when nothing can be copied.
bool PrepareFixedDest(int32_t size, int32_t* offset, int64_t* count, bool wraps)
{
    if (size <= 0)
        return false;
    if (wraps) {
        int32_t o = *offset % size;
        *offset = o < 0 ? o + size : o;
        // The count stays unclipped here, because CopyPieces may go round the destination more
        // than once.
        return true;
    }
    if (*offset < 0)
        *offset = 0;
    // Unlike the source side, a destination offset past the end is not pulled back; the copy is
    // refused.
    if (*offset >= size)
        return false;
    if (*count > size - *offset)
        *count = size - *offset;
    return true;
}

// Copies in pieces bounded by both ends, continuing at 0 on a wrapping side.
int32_t CopyPieces(uint8_t* dest, int32_t destSize, IBuffer* owner, const uint8_t* source, int32_t length,
                   int32_t sourceOffset, int64_t count, int32_t destOffset, bool destWraps, bool sourceWraps)
{
    // With a wrapping destination of 8, offset 6 and count 5, the first piece is 2 bytes at 6 and
    // the second 3 bytes at 0, so 3 is returned. The result is the offset after the last byte
    // written, already back at 0 if a wrapping destination was filled exactly to its end.
    while (count > 0) {
        int64_t piece = count;
        if (piece > destSize - destOffset)
            piece = destSize - destOffset;
        if (piece > length - sourceOffset)
            piece = length - sourceOffset;
        // Reached when a side that does not wrap is used up while the other still goes round;
        // without it the loop would never end.
        if (piece <= 0)
            break;
        // IBuffer::Copy may be given its own buffer as destination, so the two ranges can overlap,
        // which memcpy does not allow.
        std::memmove(dest + destOffset, source + sourceOffset, static_cast<size_t>(piece));
        destOffset += static_cast<int32_t>(piece);
        sourceOffset += static_cast<int32_t>(piece);
        count -= piece;
        // Must run before the offset returns to 0, so that a piece touching the end reports the
        // full size. Raw memory has no owner to tell.
        if (owner != nullptr)
            owner->RaiseUsed(destOffset);
        if (destOffset == destSize && destWraps)
            destOffset = 0;
        if (sourceOffset == length && sourceWraps)
            sourceOffset = 0;
        if (!destWraps && !sourceWraps)
            break;
    }
    return destOffset;
}

}  // namespace

// Returns the destination offset after the copy, or -1 when nothing could be copied. With mayGrow
// the destination is enlarged to hold the range; otherwise the range is clipped or wrapped to the
// present size.
int32_t Buffer_CopyIn(IBuffer* dest, const uint8_t* source, int32_t length, int32_t sourceOffset, int32_t count,
                      int32_t destOffset, bool mayGrow, bool destWraps, bool sourceWraps)
{
    if (dest == nullptr || source == nullptr || length <= 0)
        return -1;
    int64_t n = count;
    PrepareSource(length, &sourceOffset, &n, &sourceWraps);
    if (mayGrow) {
        if (destOffset < 0)
            destOffset = 0;
        // The sum is taken in 64 bits, since offset and count can together pass INT32_MAX. A count
        // of 0 still enlarges the buffer when the offset lies beyond its size.
        int64_t end = static_cast<int64_t>(destOffset) + n;
        if (end > dest->Size() && (end > INT32_MAX - BUFFER_MAX_ALIGNMENT || !dest->Resize(static_cast<int32_t>(end))))
            return -1;
        // The whole range fits now, so a wrapping buffer that was allowed to grow is written in a
        // straight line.
        destWraps = false;
    } else if (!PrepareFixedDest(dest->Size(), &destOffset, &n, destWraps)) {
        return -1;
    }
    // Data pointer and size are fetched only now, because Resize above can change them.
    return CopyPieces(dest->GetData(), dest->Size(), dest, source, length, sourceOffset, n, destOffset, destWraps,
                      sourceWraps);
}

// Counterpart of Buffer_CopyIn for plain memory: the destination cannot grow, and a null owner
// means no used size is reported.
int32_t Buffer_CopyToMemory(uint8_t* dest, int32_t destLength, const uint8_t* source, int32_t length,
                            int32_t sourceOffset, int32_t count, int32_t destOffset, bool destWraps, bool sourceWraps)
{
    if (dest == nullptr || source == nullptr || length <= 0)
        return -1;
    int64_t n = count;
    PrepareSource(length, &sourceOffset, &n, &sourceWraps);
    if (!PrepareFixedDest(destLength, &destOffset, &n, destWraps))
        return -1;
    return CopyPieces(dest, destLength, nullptr, source, length, sourceOffset, n, destOffset, destWraps, sourceWraps);
}

void IBuffer::Copy(int32_t sourceOffset, int32_t count, IBuffer* dest, int32_t destOffset)
{
    if (dest == nullptr)
        return;
    // An empty buffer of whatever type grows to take its first contents; with size 0 the fixed
    // path would refuse the copy.
    bool grow = dest->Type() == eBuffer_Grow || dest->Size() == 0;
    Buffer_CopyIn(dest, m_data, m_size, sourceOffset, count, destOffset, grow, dest->Type() == eBuffer_Wrap,
                  m_type == eBuffer_Wrap);
}

// Follows the same growth rule as Copy. The source never wraps, so a count beyond the given bytes
// is clipped.
int32_t IBuffer::LoadBytes(const uint8_t* bytes, int32_t length, int32_t sourceOffset, int32_t count, int32_t destOffset)
{
    bool grow = m_type == eBuffer_Grow || m_size == 0;
    return Buffer_CopyIn(this, bytes, length, sourceOffset, count, destOffset, grow, m_type == eBuffer_Wrap, false);
}

// Gives the caller a fresh block to release with MemoryManager_Free, or null and length 0 when the
// range is empty. Ranges are clipped even for a wrapping buffer.
uint8_t* IBuffer::ExtractRange(int32_t offset, int32_t size, int32_t* lengthOut) const
{
    *lengthOut = 0;
    if (m_size <= 0)
        return nullptr;
    if (offset < 0)
        offset = 0;
    if (offset >= m_size)
        offset = m_size - 1;
    // Comparing with the room left avoids overflow in offset + size: with 10 bytes and offset 7, a
    // size of 5 becomes 3.
    int32_t length = size < 0 || size > m_size - offset ? m_size - offset : size;
    if (length <= 0)
        return nullptr;
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(length, __FILE__, __LINE__, false));
    std::memcpy(block, m_data + offset, static_cast<size_t>(length));
    *lengthOut = length;
    return block;
}

int32_t IBuffer::WriteBytes(const void* source, int32_t elementSize, int32_t count)
{
    int64_t bytes = static_cast<int64_t>(elementSize) * count;
    if (bytes <= 0 || bytes > INT32_MAX - BUFFER_MAX_ALIGNMENT)
        return 0;
    int64_t end = static_cast<int64_t>(m_position) + bytes;
    // Growth happens before the write, and a failed Resize returns 0 with the position unmoved.
    if (m_type == eBuffer_Grow && end > m_size) {
        if (end > INT32_MAX - BUFFER_MAX_ALIGNMENT || !Resize(static_cast<int32_t>(end)))
            return 0;
    }
    if (m_type == eBuffer_Wrap)
        WrapPosition();
    return PutBytes(static_cast<const uint8_t*>(source), static_cast<int32_t>(bytes));
}

int32_t IBuffer::ReadBytes(void* dest, int32_t elementSize, int32_t count)
{
    int64_t bytes = static_cast<int64_t>(elementSize) * count;
    auto* out = static_cast<uint8_t*>(dest);
    int32_t done = 0;
    if (m_type == eBuffer_Wrap)
        WrapPosition();
    // A wrapping buffer of 8 at position 6 serves a read of 5 as 2 bytes and then 3. Other types
    // stop after one piece, so the returned byte count can be less than requested.
    while (done < bytes && m_position < m_size) {
        int64_t piece = bytes - done;
        if (piece > m_size - m_position)
            piece = m_size - m_position;
        std::memcpy(out + done, m_data + m_position, static_cast<size_t>(piece));
        done += static_cast<int32_t>(piece);
        m_position += static_cast<int32_t>(piece);
        if (m_type != eBuffer_Wrap)
            break;
        WrapPosition();
    }
    return done;
}
