// Typed items of the world's save records (instances, rooms): whole numbers,
// flags, floats and texts written and read through a buffer's typed items.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/rvalue.h"
#include "core/ibuffer.h"
#include "world/save_variables.h"

class SaveRecordWriter {
public:
    explicit SaveRecordWriter(IBuffer* buffer) : m_buffer(buffer) {}
    void S32(int32_t v) { Put(eBuffer_S32, static_cast<double>(v)); }
    void Flag(bool v) { Put(eBuffer_S32, v ? 1.0 : 0.0); }
    void F32(float v) { Put(eBuffer_F32, static_cast<double>(v)); }
    void U32(uint32_t v) { Put(eBuffer_U32, static_cast<double>(v)); }
    /// A coordinate stored as a whole number, truncated toward zero (clamped).
    void Whole(float v)
    {
        double d = std::trunc(static_cast<double>(v));
        if (!(d == d))
            d = 0;
        S32(d <= -2147483648.0 ? INT32_MIN : d >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(d));
    }
    /// An empty text is stored as the null text (0x04), as a missing one is.
    void Text(const std::string& s) { m_buffer->WriteString(s.empty() ? nullptr : s.c_str()); }

private:
    void Put(int32_t type, double d)
    {
        RValue v = RValue_Real(d);
        m_buffer->Write(type, &v);
    }
    IBuffer* m_buffer;
};

/// Reads the items back. A failed read or a number out of its type's range
/// reads as 0 and sets the failure flag (the reader's own, or one it shares
/// with a wrapper that also watches nested readers).
class SaveRecordReader {
public:
    explicit SaveRecordReader(IBuffer* buffer, bool* failed = nullptr)
        : m_buffer(buffer), m_failed(failed != nullptr ? failed : &m_ownFailed) {}
    int32_t S32()
    {
        double d = Get(eBuffer_S32);
        if (!(d > -2147483649.0 && d < 2147483648.0)) {
            *m_failed = true;
            return 0;
        }
        return static_cast<int32_t>(std::trunc(d));
    }
    bool Flag() { return Get(eBuffer_S32) != 0.0; }
    float F32() { return static_cast<float>(Get(eBuffer_F32)); }
    uint32_t U32()
    {
        double d = Get(eBuffer_U32);
        if (!(d >= 0.0 && d < 4294967296.0)) {
            *m_failed = true;
            return 0;
        }
        return static_cast<uint32_t>(d);
    }
    /// A text item; the null text (0x04) reads back as empty.
    std::string Text()
    {
        char* text = m_buffer->ReadString();
        if (text == nullptr) {
            *m_failed = true;
            return std::string();
        }
        std::string s = std::strcmp(text, "\x04") == 0 ? std::string() : std::string(text);
        VM_Free(text);
        return s;
    }
    bool Failed() const { return *m_failed; }

private:
    double Get(int32_t type)
    {
        RValue v = RValue_Real(0.0);
        if (m_buffer->Read(type, &v) != 0)
            *m_failed = true;
        double d = RValue_ToReal(&v);
        RValue_Clear(&v);
        return d;
    }
    IBuffer* m_buffer;
    bool m_ownFailed = false;
    bool* m_failed;
};
