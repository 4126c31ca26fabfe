// The binary buffer interface as the value code sees it: typed writes and
// reads and NUL-terminated strings. The buffer kinds implement it.
#pragma once

#include <cstdint>

struct RValue;

/// Data types of typed buffer reads and writes used by the value code.
enum BufferDataType : int32_t {
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_String = 11,
};

class IBuffer {
public:
    virtual ~IBuffer() = default;
    /// Aligns the position, writes the value as the data type and advances;
    /// returns 0, or a negative result when nothing was written.
    virtual int32_t Write(int32_t type, RValue* value) = 0;
    /// Aligned typed read at the position into `value` (numbers arrive as
    /// reals, strings as string values) and advance; 0 when done.
    virtual int32_t Read(int32_t type, RValue* value) = 0;
    /// Writes a NUL-terminated text as a buffer_string item; a null text is
    /// written as the one-character text 0x04.
    virtual void WriteString(const char* text) = 0;
    /// A new memory-manager copy (release with VM_Free) of the string item at
    /// the position, advancing past it; null when the item is not a string.
    virtual char* ReadString() = 0;
};
