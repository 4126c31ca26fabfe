// Bounds-checked little-endian access to a block of outside bytes, such as a
// game package image. No read or write ever leaves the block: a read outside
// gives 0 (or false, or null), a write outside does nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct ByteView {
    const uint8_t* data = nullptr;
    uint64_t size = 0;

    /// True when [offset, offset + length) lies inside the block.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }

    /// Reads `length` bytes into `out` when they fit; false otherwise.
    bool Read(uint64_t offset, void* out, uint64_t length) const
    {
        if (!Has(offset, length))
            return false;
        std::memcpy(out, data + offset, length);
        return true;
    }
    bool ReadU32(uint64_t offset, uint32_t* out) const { return Read(offset, out, 4); }
    /// Reads one value of the out argument's type when it fits; false otherwise.
    template <typename T>
    bool ReadAs(uint64_t offset, T* out) const
    {
        return Read(offset, out, sizeof(T));
    }

    /// The value at an offset, 0 when it does not fit.
    template <typename T>
    T Get(uint64_t offset) const
    {
        T v{};
        if (!Read(offset, &v, sizeof v))
            return T{};
        return v;
    }
    uint32_t U32(uint64_t offset) const { return Get<uint32_t>(offset); }
    int32_t I32(uint64_t offset) const { return Get<int32_t>(offset); }
    uint16_t U16(uint64_t offset) const { return Get<uint16_t>(offset); }
    uint64_t U64(uint64_t offset) const { return Get<uint64_t>(offset); }
    float F32(uint64_t offset) const { return Get<float>(offset); }

    /// The NUL-terminated text at an offset: null for offset 0, for an
    /// offset outside the block, or for text that runs off the end.
    const char* Text(uint64_t offset) const
    {
        if (offset == 0 || offset >= size)
            return nullptr;
        const void* nul = std::memchr(data + offset, 0, size - offset);
        return nul != nullptr ? reinterpret_cast<const char*>(data + offset) : nullptr;
    }
    /// True for offset 0 (no text) or a properly terminated text.
    bool TextOk(uint64_t offset) const { return offset == 0 || Text(offset) != nullptr; }
};

/// Writes a u32 into a writable block when it fits; false otherwise.
inline bool Bytes_PutU32(uint8_t* data, uint64_t size, uint64_t offset, uint32_t value)
{
    if (offset > size || size - offset < 4)
        return false;
    std::memcpy(data + offset, &value, 4);
    return true;
}

/// Reads through a ByteView and remembers whether any read fell outside:
/// `ok` turns false at the first miss and stays false.
struct ByteReader {
    ByteView view;
    bool ok = true;

    uint32_t U32(uint64_t at) { return Get<uint32_t>(at); }
    int32_t I32(uint64_t at) { return Get<int32_t>(at); }
    uint16_t U16(uint64_t at) { return Get<uint16_t>(at); }
    float F32(uint64_t at) { return Get<float>(at); }
    /// The text at an offset; empty for offset 0 or (with `ok` cleared) for
    /// text that is not terminated inside the block.
    std::string Text(uint64_t at)
    {
        if (at == 0)
            return std::string();
        const char* t = view.Text(at);
        if (t == nullptr) {
            ok = false;
            return std::string();
        }
        return t;
    }

private:
    template <typename T>
    T Get(uint64_t at)
    {
        T v{};
        if (!view.Read(at, &v, sizeof v))
            ok = false;
        return v;
    }
};
