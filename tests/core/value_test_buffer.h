// A minimal in-memory buffer for tests of the byte form of values and of the
// save-game paths built on it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory_manager.h"
#include "core/rvalue.h"
#include "core/ibuffer.h"

/// Little-endian buffer with alignment 1 that grows on write: reals as
/// buffer_s32, buffer_u32, buffer_f32 or buffer_f64, strings NUL-terminated.
class ByteBuffer : public IBuffer {
public:
    // Public so that a test can compare the output or put in damaged input directly. Writes always
    // go to the end, wherever the read position is.
    std::vector<uint8_t> bytes;
    // Moved by Read alone, so a test can write values and then read them from the start without
    // rewinding.
    size_t position = 0;

    // Copies carry the bytes and position; the base holds no data of its own.
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer& other) : IBuffer(), bytes(other.bytes), position(other.position) {}
    ByteBuffer& operator=(const ByteBuffer& other)
    {
        bytes = other.bytes;
        position = other.position;
        return *this;
    }

    // Returns 0 on success. A type outside the five handled here gives -1 and appends nothing.
    int32_t Write(int32_t type, RValue* value) override
    {
        if (type == eBuffer_String) {
            const char* t = RValue_GetString(value);
            // The value must have text, as strlen cannot take null. The extra byte stores the
            // terminator that Read searches for.
            Append(t, std::strlen(t) + 1);
        } else if (type == eBuffer_S32) {
            int32_t n = RValue_ToInt32(value);
            Append(&n, 4);
        } else if (type == eBuffer_U32) {
            // Goes through int64 because casting a negative double straight to unsigned is
            // undefined; this way -1 becomes 0xFFFFFFFF.
            auto n = static_cast<uint32_t>(static_cast<int64_t>(RValue_ToReal(value)));
            Append(&n, 4);
        } else if (type == eBuffer_F32) {
            auto f = static_cast<float>(RValue_ToReal(value));
            Append(&f, 4);
        } else if (type == eBuffer_F64) {
            double d = RValue_ToReal(value);
            Append(&d, 8);
        } else {
            return -1;
        }
        return 0;
    }
    // On success the position moves past the item. When the data runs out, the value becomes real
    // -3, the result is -1 and the position stays where it was.
    int32_t Read(int32_t type, RValue* value) override
    {
        if (type == eBuffer_String) {
            // The position is tested first because bytes[position] may not be formed at the end,
            // so an empty or used-up buffer counts as having no terminator.
            const void* end = position < bytes.size() ? std::memchr(&bytes[position], 0, bytes.size() - position) : nullptr;
            if (end == nullptr) {
                *value = RValue_Real(-3);
                return -1;
            }
            size_t length = static_cast<const uint8_t*>(end) - &bytes[position];
            RValue_InitString(value, reinterpret_cast<const char*>(&bytes[position]));
            // Steps over the terminator too, so the next read starts on the following item.
            position += length + 1;
            return 0;
        }
        size_t size = type == eBuffer_F64 ? 8 : 4;
        if (position + size > bytes.size()) {
            *value = RValue_Real(-3);
            return -1;
        }
        if (type == eBuffer_S32) {
            int32_t n;
            std::memcpy(&n, &bytes[position], 4);
            *value = RValue_Real(n);
        } else if (type == eBuffer_U32) {
            uint32_t n;
            std::memcpy(&n, &bytes[position], 4);
            *value = RValue_Real(n);
        } else if (type == eBuffer_F32) {
            float f;
            std::memcpy(&f, &bytes[position], 4);
            *value = RValue_Real(f);
        } else {
            double d;
            std::memcpy(&d, &bytes[position], 8);
            *value = RValue_Real(d);
        }
        position += size;
        return 0;
    }
private:
    // Copies the bytes in the machine's own order, so the little-endian layout relies on a
    // little-endian host. The source must lie outside the vector, which insert requires.
    void Append(const void* p, size_t n)
    {
        auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};
