// Table-driven CRC-32 without final inversion, and MurmurHash3 x86_32.
#include "core/checksum.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t TableEntry(uint32_t n)
{
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    return c;
}

// entry: the byte table; slice[k]: the CRC of a byte followed by k zero
// bytes, so that eight bytes are folded in at once.
struct CrcTable {
    uint32_t entry[256];
    uint32_t slice[8][256];
};

constexpr CrcTable MakeTable()
{
    CrcTable t{};
    for (uint32_t n = 0; n < 256; ++n)
        t.entry[n] = t.slice[0][n] = TableEntry(n);
    for (int k = 1; k < 8; ++k)
        for (uint32_t n = 0; n < 256; ++n)
            t.slice[k][n] = (t.slice[k - 1][n] >> 8) ^ t.entry[t.slice[k - 1][n] & 0xFF];
    return t;
}

// Built at compile time, so hashing works before start-up and from any thread.
constexpr CrcTable s_crcTable = MakeTable();

}  // namespace

void CRC32_InitTable()
{
    // The table is a compile-time constant; nothing is left to build.
}

bool CRC32_CheckTable()
{
    for (uint32_t n = 0; n < 256; ++n) {
        volatile uint32_t fresh = n;  // computed at run time, not folded
        if (s_crcTable.entry[n] != TableEntry(fresh))
            return false;
    }
    return true;
}

uint32_t CRC32_Update(const void* bytes, size_t length, uint32_t crc)
{
    const uint32_t* table = s_crcTable.entry;
    const auto& s = s_crcTable.slice;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint32_t one, two;
        std::memcpy(&one, p + i, 4);  // little-endian host
        std::memcpy(&two, p + i + 4, 4);
        one ^= crc;
        crc = s[7][one & 0xFF] ^ s[6][(one >> 8) & 0xFF] ^ s[5][(one >> 16) & 0xFF] ^ s[4][one >> 24] ^
              s[3][two & 0xFF] ^ s[2][(two >> 8) & 0xFF] ^ s[1][(two >> 16) & 0xFF] ^ s[0][two >> 24];
    }
    for (; i < length; ++i)
        crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
    return crc;
}

uint32_t CRC32_UpdateString(const char* text, uint32_t crc)
{
    return CRC32_Update(text, std::strlen(text), crc);
}

uint32_t CRC32_StringNonNull(const char* text)
{
    return CRC32_UpdateString(text, 0xFFFFFFFFu);
}

uint32_t CRC32_String(const char* text)
{
    return text == nullptr ? 0xFFFFFFFFu : CRC32_StringNonNull(text);
}

uint32_t CRC32_Block(const void* bytes, size_t length)
{
    return bytes == nullptr ? 0xFFFFFFFFu : CRC32_Update(bytes, length, 0xFFFFFFFFu);
}

uint32_t MurmurHash3(const void* bytes, size_t length, uint32_t seed)
{
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    const uint32_t c1 = 0xcc9e2d51u;
    const uint32_t c2 = 0x1b873593u;
    uint32_t h = seed;
    size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, data + i * 4, 4);  // little-endian host
        k *= c1;
        k = std::rotl(k, 15);
        k *= c2;
        h ^= k;
        h = std::rotl(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const unsigned char* tail = data + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
    case 3:
        k ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = std::rotl(k, 15);
        k *= c2;
        h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint32_t MurmurHash3_String(const char* text)
{
    return text == nullptr ? 0u : MurmurHash3(text, std::strlen(text), 0);
}
