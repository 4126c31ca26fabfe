// Buffer construction, alignment, and the typed write, read, seek, peek, poke,
// fill and resize of a standard buffer.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/buffer_values.h"
#include "core/ibuffer.h"
#include "core/memory_manager.h"

// Implements a typed byte buffer with a moving position. Write and Read align the position,
// convert the value to or from bytes and step past them, while Peek, Poke and Fill take explicit
// offsets and leave the position alone. When a write runs past the end, a grow buffer is resized,
// a wrap buffer continues at the start and other types refuse. For wrap buffers m_wrapOffset
// records how far the laps have shifted the alignment; m_usedSize is the high-water mark that
// limits string reads.
BufferSurfaceHooks g_BufferSurfaceHooks;

// A result of 0 means no fixed size, as for strings, text and unknown types; Read and Peek refuse
// a type on that result, Read after it has handled the two text types.
int32_t Buffer_TypeSize(int32_t type)
{
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
    case eBuffer_Bool:
        return 1;
    case eBuffer_U16:
    case eBuffer_S16:
    case eBuffer_F16:
        return 2;
    case eBuffer_U32:
    case eBuffer_S32:
    case eBuffer_F32:
        return 4;
    case eBuffer_F64:
    case eBuffer_U64:
        return 8;
    default:
        return 0;
    }
}

int32_t Buffer_AlignmentFor(int32_t requested)
{
    // Only the low nine bits of a request count (600 asks for 88, so 128);
    // whole multiples of 512, which those bits would turn into 1, keep the
    // largest alignment instead.
    if (requested <= 0)
        return 1;
    int32_t low = requested & (BUFFER_MAX_ALIGNMENT - 1);
    if (low == 0)
        return BUFFER_MAX_ALIGNMENT;
    int32_t alignment = 1;
    // Rounds up to a power of two, 5 to 8 for instance, which the bit masks in AlignUp and Align
    // depend on.
    while (alignment < low)
        alignment <<= 1;
    return alignment;
}

namespace {

uint8_t* AlignUp(uint8_t* p, int32_t alignment)
{
    auto address = reinterpret_cast<uintptr_t>(p);
    // Adding the mask and clearing its bits rounds up: 0x1003 with alignment 16 becomes 0x1010,
    // and an aligned address stays as it is.
    uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
    return reinterpret_cast<uint8_t*>((address + mask) & ~mask);
}

}  // namespace

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int32_t size, uint32_t type, int32_t alignment)
    : m_size(size < 0 ? 0 : size), m_alignment(Buffer_AlignmentFor(alignment)), m_type(type)
{
    // A block this large cannot be allocated: the out-of-memory end.
    if (m_size > INT32_MAX - m_alignment)
        MemoryManager_OutOfMemory(static_cast<long long>(m_size) + m_alignment);
    // The extra m_alignment bytes leave room for AlignUp to move the data start forward by up to
    // m_alignment - 1.
    m_allocationSize = m_size + m_alignment;
    m_allocation = static_cast<uint8_t*>(MemoryManager_Alloc(m_allocationSize, __FILE__, __LINE__, true));
    m_data = AlignUp(m_allocation, m_alignment);
    // A new sized buffer counts as fully used, so string reads may search all of it before
    // anything is written.
    m_usedSize = m_size;
}

// Lays the buffer over existing memory without moving its start to an aligned address. If owns is
// set, the memory must come from MemoryManager_Alloc, since the destructor and Resize release it
// with MemoryManager_Free.
IBuffer::IBuffer(uint8_t* data, int32_t size, uint32_t type, int32_t alignment, bool owns)
    : m_allocation(data), m_allocationSize(size), m_data(data), m_size(size < 0 ? 0 : size),
      m_alignment(Buffer_AlignmentFor(alignment)), m_type(type), m_usedSize(size < 0 ? 0 : size), m_ownsData(owns)
{
}

IBuffer::~IBuffer()
{
    RValue_Clear(&m_scratch);
    if (m_ownsData && m_allocation != nullptr)
        MemoryManager_Free(m_allocation);
}

void IBuffer::Align()
{
    // Alignment follows the distance over all laps, not the place in the block. With size 10,
    // alignment 4, m_wrapOffset 2 and position 3, the sum 5 rounds up to 8 and the position
    // becomes 6.
    int64_t unrolled = static_cast<int64_t>(m_position) + m_wrapOffset;
    int64_t mask = m_alignment - 1;
    int64_t aligned = (unrolled + mask) & ~mask;
    m_position = aligned - m_wrapOffset > INT32_MAX ? INT32_MAX : static_cast<int32_t>(aligned - m_wrapOffset);
    if (m_type == eBuffer_Wrap)
        WrapPosition();
}

void IBuffer::WrapPosition()
{
    if (m_size <= 0 || m_position < m_size)
        return;
    // Each lap moves the phase on by the size.
    int64_t laps = m_position / m_size;
    m_position -= static_cast<int32_t>(laps * m_size);
    // With size 10 and alignment 4, position 25 is two laps: the position becomes 5 and the phase
    // grows by 2 * 2 = 4, which is 0 again. Only remainders are multiplied, which keeps the
    // product small.
    m_wrapOffset = static_cast<int32_t>((m_wrapOffset + (laps % m_alignment) * (m_size % m_alignment)) % m_alignment);
}

// The mark only rises here and is then held to the size; lowering it is left to Resize.
void IBuffer::RaiseUsed(int32_t end)
{
    if (end > m_usedSize)
        m_usedSize = end;
    if (m_usedSize > m_size)
        m_usedSize = m_size;
}

int32_t IBuffer::Write(int32_t type, RValue* value)
{
    Align();
    // Only a grow buffer may start a write at or beyond its end. The position has been aligned by
    // now, so even a refused write can move it.
    if (m_type != eBuffer_Grow && (m_position >= m_size || m_size <= 0))
        return eBufferIo_NoRoom;
    BufferValueBytes bytes;
    if (!BufferValue_Encode(type, value, &bytes))
        return eBufferIo_Failed;
    int64_t end = static_cast<int64_t>(m_position) + bytes.length;
    if (end > m_size) {
        if (m_type == eBuffer_Grow) {
            // Starts from at least 1 because doubling 0 would never reach the end. With size 10
            // and a value ending at 16, the new size is 20.
            int64_t newSize = m_size > 0 ? m_size : 1;
            while (newSize < end)
                newSize *= 2;
            // When doubling passes the limit, the exact size needed is tried before the write is
            // refused.
            if (newSize > INT32_MAX - BUFFER_MAX_ALIGNMENT)
                newSize = end;
            if (newSize > INT32_MAX - BUFFER_MAX_ALIGNMENT || !Resize(static_cast<int32_t>(newSize)))
                return eBufferIo_NoRoom;
        } else if (m_type != eBuffer_Wrap) {
            // Refused before any byte is copied, so a value is never written in part.
            return eBufferIo_NoRoom;
        }
    }
    PutBytes(bytes.data(), bytes.length);
    return eBufferIo_Done;
}

// Copies in pieces that stop at the end of the block. On a wrap buffer of size 10 at position 8,
// four bytes go to 8 and 9, then to 0 and 1.
int32_t IBuffer::PutBytes(const uint8_t* source, int32_t length)
{
    int32_t copied = 0;
    while (copied < length && m_position < m_size) {
        int32_t left = length - copied;
        int32_t piece = m_size - m_position < left ? m_size - m_position : left;
        std::memcpy(m_data + m_position, source + copied, static_cast<size_t>(piece));
        copied += piece;
        m_position += piece;
        // Must come before WrapPosition: once the position is back at 0, the mark would miss the
        // bytes just written at the end.
        RaiseUsed(m_position);
        if (m_type != eBuffer_Wrap)
            break;
        WrapPosition();
    }
    return copied;
}

int32_t IBuffer::Read(int32_t type, RValue* value)
{
    RValue_Clear(value);
    *value = RValue_Real(0.0);
    Align();
    if (m_position >= m_size) {
        *value = RValue_Real(-3.0);
        return eBufferIo_Failed;
    }
    if (type == eBuffer_String || type == eBuffer_Text) {
        if (m_position >= m_usedSize) {
            *value = RValue_Real(-3.0);
            return eBufferIo_Failed;
        }
        const uint8_t* start = m_data + m_position;
        // The search stops at the used size, so a string without a terminator ends there and does
        // not take in unused bytes.
        const void* nul = std::memchr(start, 0, static_cast<size_t>(m_usedSize - m_position));
        int32_t length = nul != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(nul) - start)
                                        : m_usedSize - m_position;
        BufferValue_SetText(value, reinterpret_cast<const char*>(start), length);
        m_position += length + 1;
        return eBufferIo_Done;
    }
    int32_t size = Buffer_TypeSize(type);
    if (size == 0)
        return eBufferIo_Failed;
    if (m_type != eBuffer_Wrap && static_cast<int64_t>(m_position) + size > m_size) {
        *value = RValue_Real(-3.0);
        return eBufferIo_Failed;
    }
    uint8_t bytes[8];
    // Goes byte by byte so that a value on a wrap buffer may begin at the end of the block and
    // finish at its start.
    for (int32_t i = 0; i < size; ++i) {
        bytes[i] = m_data[m_position++];
        if (m_type == eBuffer_Wrap)
            WrapPosition();
    }
    if (type == eBuffer_F16)
        return eBufferIo_Failed;
    BufferValue_Decode(type, bytes, value);
    return eBufferIo_Done;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset)
{
    switch (base) {
    case eBufferSeek_Start:
        // The position is not held to the size: a later read there fails, a grow buffer extends to
        // it on the next write, and a wrap buffer folds it back in Align.
        m_position = offset > 0 ? offset : 0;
        m_wrapOffset = 0;
        break;
    case eBufferSeek_Relative: {
        int64_t position = static_cast<int64_t>(m_position) + offset;
        if (m_type == eBuffer_Wrap && m_size > 0) {
            // Laps back each move the phase back by the size, laps forward on.
            int64_t back = position < 0 ? (-position + m_size - 1) / m_size : 0;
            // With size 10, alignment 4, phase 0 and position 3, an offset of -5 gives -2: one lap
            // back makes the position 8, and the phase becomes -2, stored as 2.
            position += back * m_size;
            int64_t forward = position / m_size;
            position -= forward * m_size;
            int64_t step = m_size % m_alignment;
            int64_t phase = m_wrapOffset + (forward % m_alignment) * step - (back % m_alignment) * step;
            // The remainder of a negative number is negative in C++, so the alignment is added to
            // bring the phase into 0 to m_alignment - 1.
            m_wrapOffset = static_cast<int32_t>(((phase % m_alignment) + m_alignment) % m_alignment);
        } else if (position < 0) {
            position = 0;
        }
        m_position = position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
        break;
    }
    case eBufferSeek_End: {
        // The offset counts backwards from the end: 3 on a size of 10 gives position 7. Negative
        // offsets count as 0, and those beyond the size lead to the start.
        int32_t back = offset > 0 ? offset : 0;
        m_position = m_size - (back < m_size ? back : m_size);
        m_wrapOffset = 0;
        break;
    }
    default:
        break;
    }
    return m_position;
}

void IBuffer::Peek(int32_t offset, int32_t type, RValue* value)
{
    RValue_Clear(value);
    *value = RValue_Real(0.0);
    int32_t size = Buffer_TypeSize(type);
    if (offset < 0 || m_size <= 0 || size == 0 || type == eBuffer_F16 || type == eBuffer_U64)
        return;
    uint8_t bytes[8];
    if (m_type == eBuffer_Wrap) {
        int32_t at = offset % m_size;
        for (int32_t i = 0; i < size; ++i) {
            bytes[i] = m_data[at];
            at = at + 1 == m_size ? 0 : at + 1;
        }
    } else {
        // Subtracting from the size avoids the overflow that offset + size could cause, and
        // refuses a value larger than the buffer.
        if (offset > m_size - size)
            return;
        std::memcpy(bytes, m_data + offset, static_cast<size_t>(size));
    }
    BufferValue_Decode(type, bytes, value);
}

void IBuffer::Poke(int32_t offset, int32_t type, RValue* value)
{
    if (offset < 0 || m_size <= 0 || type == eBuffer_F16 || type == eBuffer_U64)
        return;
    BufferValueBytes bytes;
    if (!BufferValue_Encode(type, value, &bytes))
        return;
    const uint8_t* source = bytes.data();
    if (m_type == eBuffer_Wrap) {
        int32_t at = offset % m_size;
        for (int32_t i = 0; i < bytes.length; ++i) {
            m_data[at] = source[i];
            at = at + 1 == m_size ? 0 : at + 1;
        }
        // The end is taken before wrapping, so a value that crosses the end marks the whole buffer
        // as used.
        int64_t end = static_cast<int64_t>(offset % m_size) + bytes.length;
        RaiseUsed(end > m_size ? m_size : static_cast<int32_t>(end));
        return;
    }
    // Poke never resizes, not even a grow buffer; a value that does not fit whole is dropped.
    if (offset > m_size - bytes.length)
        return;
    std::memcpy(m_data + offset, source, static_cast<size_t>(bytes.length));
    RaiseUsed(offset + bytes.length);
}

void IBuffer::Fill(int32_t offset, int32_t size, int32_t type, RValue* value)
{
    if (type == eBuffer_F16 || type == eBuffer_U64 || m_size <= 0)
        return;
    BufferValueBytes bytes;
    // An element of no bytes has to be refused, or the loop below would never advance.
    if (!BufferValue_Encode(type, value, &bytes) || bytes.length <= 0)
        return;
    // A negative size asks for the length of the whole buffer; other types than wrap have it cut
    // at the end below.
    int64_t range = size < 0 ? m_size : size;
    bool wraps = m_type == eBuffer_Wrap;
    if (wraps) {
        offset %= m_size;
        if (offset < 0)
            offset += m_size;
    } else {
        if (offset < 0 || offset >= m_size)
            return;
        if (offset + range > m_size)
            range = m_size - offset;
    }
    const uint8_t* element = bytes.data();
    int64_t cursor = offset;
    int64_t end = offset + range;
    int64_t highest = 0;
    // Elements go only on aligned offsets and the gaps are zeroed: 2-byte elements with alignment
    // 4 land at 0, 4 and 8. A rest shorter than one element ends the loop.
    while (end - cursor >= bytes.length) {
        int64_t written;
        if (cursor % m_alignment == 0) {
            for (int32_t i = 0; i < bytes.length; ++i)
                m_data[wraps ? (cursor + i) % m_size : cursor + i] = element[i];
            written = bytes.length;
        } else {
            int64_t next = (cursor / m_alignment + 1) * m_alignment;
            if (next > end)
                next = end;
            for (int64_t i = cursor; i < next; ++i)
                m_data[wraps ? i % m_size : i] = 0;
            written = next - cursor;
        }
        cursor += written;
        highest = cursor;
    }
    if (highest > 0)
        RaiseUsed(highest > m_size ? m_size : static_cast<int32_t>(highest));
}

bool IBuffer::Resize(int32_t newSize)
{
    // A size of 0 empties the buffer; a grow buffer grows again from there.
    if (newSize < 0 || newSize > INT32_MAX - BUFFER_MAX_ALIGNMENT)
        return false;
    // Counted from the aligned data start, since the bytes skipped before it cannot be used.
    int64_t room = m_allocation != nullptr ? m_allocation + m_allocationSize - m_data : 0;
    // Shrinking below half the size moves to a smaller block: from 100, a resize to 50 stays in
    // place and one to 49 is copied. Memory that is not owned takes the copying branch whatever
    // the size.
    if (m_ownsData && newSize <= room && newSize >= m_size / 2) {
        // Fits the block already held: bytes taken back in read as zero.
        if (newSize > m_size)
            std::memset(m_data + m_size, 0, static_cast<size_t>(newSize - m_size));
    } else {
        // Growing leaves room for as much again (at most 64 MB more), so
        // that a run of small growing writes copies the data rarely.
        int64_t capacity = newSize;
        // Growing from 100 to 120 reserves 200, so later sizes up to 200 stay in this block. The
        // last bound keeps the sum with m_alignment within 32 bits.
        if (newSize > m_size && m_size > 0)
            capacity = std::min<int64_t>({std::max<int64_t>(newSize, 2LL * m_size), newSize + (64LL << 20),
                                          INT32_MAX - BUFFER_MAX_ALIGNMENT});
        int32_t allocationSize = static_cast<int32_t>(capacity) + m_alignment;
        auto* allocation = static_cast<uint8_t*>(MemoryManager_Alloc(allocationSize, __FILE__, __LINE__, true));
        uint8_t* data = AlignUp(allocation, m_alignment);
        if (m_data != nullptr)
            std::memcpy(data, m_data, static_cast<size_t>(m_size < newSize ? m_size : newSize));
        // Memory laid over by the caller stays the caller's: the new block is a
        // copy that this buffer owns from now on.
        if (m_ownsData && m_allocation != nullptr)
            MemoryManager_Free(m_allocation);
        m_allocation = allocation;
        m_allocationSize = allocationSize;
        m_data = data;
        m_ownsData = true;
    }
    m_size = newSize;
    // A position that no longer lies inside the buffer goes back to the start, with its phase.
    if (m_position >= newSize) {
        m_position = 0;
        m_wrapOffset = 0;
    }
    // Bytes passed over by a seek count as used once the buffer is resized, up to the new size.
    int32_t used = m_position > m_usedSize ? m_position : m_usedSize;
    m_usedSize = used < newSize ? used : newSize;
    return true;
}

void IBuffer::WriteString(const char* text)
{
    RValue_Clear(&m_scratch);
    // A null text is written as the single character 0x04, which keeps it distinct from an empty
    // string.
    RValue_InitString(&m_scratch, text != nullptr ? text : "\x04");
    Write(eBuffer_String, &m_scratch);
    RValue_Clear(&m_scratch);
}

char* IBuffer::ReadString()
{
    RValue_Clear(&m_scratch);
    char* copy = nullptr;
    // The text is duplicated because the scratch value is cleared before returning; null is
    // returned when no string could be read.
    if (Read(eBuffer_String, &m_scratch) == eBufferIo_Done && RValue_Kind(m_scratch) == VALUE_STRING)
        copy = VM_StrDup(RValue_GetString(&m_scratch));
    RValue_Clear(&m_scratch);
    return copy;
}
