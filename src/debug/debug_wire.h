// Reading a debugger request and writing a reply: little-endian values with
// no padding. The reader never reads past the request; a count read from
// the peer is checked against the bytes left before anything loops over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class DebugReader {
public:
    DebugReader(const uint8_t* bytes, size_t length) : m_bytes(bytes), m_left(length) {}

    /// False once a read ran short; every read after that fails too.
    bool Ok() const { return m_ok; }
    size_t Left() const { return m_ok ? m_left : 0; }
    /// True when `count` items of at least `each` bytes can still be there;
    /// marks the request short otherwise.
    bool Fits(uint64_t count, size_t each)
    {
        if (m_ok && each > 0 && count <= m_left / each)
            return true;
        m_ok = false;
        return false;
    }
    bool U32(uint32_t* out) { return Take(out, 4); }
    bool S32(int32_t* out) { return Take(out, 4); }
    bool U64(uint64_t* out) { return Take(out, 8); }
    bool F64(double* out) { return Take(out, 8); }
    /// A byte array (u32 length, exactly that many bytes, no padding).
    bool Bytes(std::vector<uint8_t>* out)
    {
        uint32_t n = 0;
        return U32(&n) && Raw(n, out);
    }
    /// `n` raw bytes (checked against what is left).
    bool Raw(uint64_t n, std::vector<uint8_t>* out)
    {
        if (!Fits(n, 1))
            return false;
        out->assign(m_bytes, m_bytes + n);
        Skip(static_cast<size_t>(n));
        return true;
    }
    /// A byte array used as text: it ends at its first NUL.
    bool Text(std::string* out)
    {
        std::vector<uint8_t> bytes;
        if (!Bytes(&bytes))
            return false;
        size_t n = 0;
        while (n < bytes.size() && bytes[n] != 0)
            ++n;
        out->assign(reinterpret_cast<const char*>(bytes.data()), n);
        return true;
    }

private:
    template <typename T>
    bool Take(T* out, size_t size)
    {
        if (!m_ok || m_left < size) {
            m_ok = false;
            return false;
        }
        std::memcpy(out, m_bytes, size);
        Skip(size);
        return true;
    }
    void Skip(size_t n)
    {
        m_bytes += n;
        m_left -= n;
    }

    const uint8_t* m_bytes;
    size_t m_left;
    bool m_ok = true;
};

class DebugWriter {
public:
    std::vector<uint8_t>& Bytes() { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }
    void Clear() { m_bytes.clear(); }

    void U32(uint32_t v) { Put(&v, 4); }
    void S32(int32_t v) { Put(&v, 4); }
    void U64(uint64_t v) { Put(&v, 8); }
    void S64(int64_t v) { Put(&v, 8); }
    void F32(float v) { Put(&v, 4); }
    void F64(double v) { Put(&v, 8); }
    /// u32 (length + 1), the bytes, a NUL; a missing text goes as "<null>".
    void Text(const char* text)
    {
        if (text == nullptr)
            text = "<null>";
        size_t n = std::strlen(text);
        U32(static_cast<uint32_t>(n + 1));
        Put(text, n + 1);
    }
    void Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size() + 1));
        Put(text.c_str(), text.size() + 1);
    }
    /// u32 length, the bytes, zero bytes up to a multiple of 4.
    void ByteArray(const uint8_t* bytes, size_t n)
    {
        U32(static_cast<uint32_t>(n));
        Put(bytes, n);
        m_bytes.resize(m_bytes.size() + (4 - n % 4) % 4, 0);
    }
    /// A u32 written as 0 now and set later by Patch.
    size_t Placeholder()
    {
        size_t at = m_bytes.size();
        U32(0);
        return at;
    }
    void Patch(size_t at, uint32_t v) { std::memcpy(m_bytes.data() + at, &v, 4); }
    void Put(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }

private:
    std::vector<uint8_t> m_bytes;
};
