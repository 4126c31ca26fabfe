// Conversion between script values and the little-endian bytes of a buffer
// data type.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

/// The bytes of one encoded value: numbers in `number`, texts pointing into
/// the value's own string (valid while the value lives).
struct BufferValueBytes {
    uint8_t number[8] = {};
    const uint8_t* text = nullptr;
    int32_t length = 0;
    const uint8_t* data() const { return text != nullptr ? text : number; }
};

/// The null row's check: every value is taken as it is.
void BufferValue_TakeAny(int32_t type, const RValue* value, int32_t argument);
/// Reads a value about to be encoded with the argument getter of its data
/// type, so that a kind the getter does not take (a number for a text, a
/// text for buffer_f32, undefined for a number) is the running built-in's
/// type error. The buffer module installs it. `argument` is the value's
/// position among the running built-in's arguments (`value` - `argument` is
/// the first), which the error names.
struct BufferValueHooks {
    static constexpr const char* kName = "buffer value kinds";
    void (*check)(int32_t type, const RValue* value, int32_t argument) = BufferValue_TakeAny;
};
extern BufferValueHooks g_BufferValueHooks;

/// While one lives, the values encoded are argument `argument` of the
/// running built-in (0 otherwise).
class BufferValueArgument {
public:
    explicit BufferValueArgument(int32_t argument) : m_outer(s_current) { s_current = argument; }
    ~BufferValueArgument() { s_current = m_outer; }
    BufferValueArgument(const BufferValueArgument&) = delete;
    BufferValueArgument& operator=(const BufferValueArgument&) = delete;
    static int32_t Current() { return s_current; }

private:
    static inline int32_t s_current = 0;
    int32_t m_outer;
};

/// Encodes a value as the data type (after the kind check above); false for
/// an unknown type, buffer_f16
/// or a value without text for buffer_string and buffer_text. Strings include
/// their terminating NUL, texts do not.
bool BufferValue_Encode(int32_t type, const RValue* value, BufferValueBytes* out);
/// Decodes Buffer_TypeSize(type) bytes into `value` (reals; u64 as int64).
void BufferValue_Decode(int32_t type, const uint8_t* bytes, RValue* value);
/// Sets `value` to a string of the first `length` bytes.
void BufferValue_SetText(RValue* value, const char* bytes, int32_t length);
