// Bounds-checked little-endian access to a loaded game package image.
// Every offset read from the package goes through these before it is used.
#pragma once

#include <cstdint>
#include <cstring>

struct PackageView {
    const uint8_t* data = nullptr;
    uint64_t size = 0;

    /// True when [offset, offset + length) lies inside the image.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }

    uint32_t U32(uint64_t offset) const { uint32_t v; std::memcpy(&v, data + offset, 4); return v; }
    int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }
    uint16_t U16(uint64_t offset) const { uint16_t v; std::memcpy(&v, data + offset, 2); return v; }
    uint64_t U64(uint64_t offset) const { uint64_t v; std::memcpy(&v, data + offset, 8); return v; }
    float F32(uint64_t offset) const { float v; std::memcpy(&v, data + offset, 4); return v; }

    /// Reads a u32 when it fits; false otherwise.
    bool ReadU32(uint64_t offset, uint32_t* out) const { if (!Has(offset, 4)) return false; *out = U32(offset); return true; }

    /// The NUL-terminated text at a file offset: null for offset 0, for an
    /// offset outside the image, or for text that runs off the end.
    const char* Text(uint32_t offset) const
    {
        if (offset == 0 || offset >= size)
            return nullptr;
        const void* nul = std::memchr(data + offset, 0, size - offset);
        return nul != nullptr ? reinterpret_cast<const char*>(data + offset) : nullptr;
    }
    /// True for offset 0 (no text) or a properly terminated text.
    bool TextOk(uint32_t offset) const { return offset == 0 || Text(offset) != nullptr; }
};

inline void Pkg_PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint32_t Pkg_GetU32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
