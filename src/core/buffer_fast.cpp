// The byte-only buffer kind: unaligned single bytes that never grow.
#include "core/buffer_values.h"
#include "core/ibuffer.h"

// The type is tested before the room, so a wrong type reports eBufferIo_NotByte even at the end.
// The position moves only on success.
int32_t Buffer_Fast::Write(int32_t type, RValue* value)
{
    if (type != eBuffer_U8)
        return eBufferIo_NotByte;
    if (m_position < 0 || m_position >= m_size)
        return eBufferIo_NoRoom;
    BufferValueBytes bytes;
    // Encoding keeps the low 8 bits, so 300 is stored as 44 and -1 as 255.
    BufferValue_Encode(eBuffer_U8, value, &bytes);
    m_data[m_position++] = bytes.number[0];
    return eBufferIo_Done;
}

int32_t Buffer_Fast::Read(int32_t type, RValue* value)
{
    // The result becomes 0 before the checks, so a refused read never leaves the caller's old
    // value behind.
    RValue_Clear(value);
    *value = RValue_Real(0.0);
    if (type != eBuffer_U8)
        return eBufferIo_NotByte;
    if (m_position < 0 || m_position >= m_size)
        return eBufferIo_NoRoom;
    *value = RValue_Real(m_data[m_position++]);
    return eBufferIo_Done;
}

// Leaves the position alone and reports no status: a wrong type or offset simply yields 0.
void Buffer_Fast::Peek(int32_t offset, int32_t type, RValue* value)
{
    RValue_Clear(value);
    *value = RValue_Real(0.0);
    if (type == eBuffer_U8 && offset >= 0 && offset < m_size)
        *value = RValue_Real(m_data[offset]);
}

// A wrong type or an offset outside the buffer is ignored without a report.
void Buffer_Fast::Poke(int32_t offset, int32_t type, RValue* value)
{
    if (type == eBuffer_U8 && offset >= 0 && offset < m_size)
        {
        BufferValueBytes bytes;
        BufferValue_Encode(eBuffer_U8, value, &bytes);
        m_data[offset] = bytes.number[0];
    }
}
