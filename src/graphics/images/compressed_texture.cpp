// ETC1 (OES_compressed_ETC1_RGB8_texture) block decoding and the block
// layout helpers.
#include "graphics/images/compressed_texture.h"

#include <algorithm>
#include <cstring>

namespace {

// Decodes ETC1 images block by block into RGBA bytes, and offers separate helpers that size a PVR
// header and copy elements in linear or Morton order. An image is walked in 4 x 4 blocks; each is
// expanded into a local pixel array and then clipped to the image. In this table a block picks one
// row for each of its halves, and each pixel's two-bit index picks the column.
const int kModifiers[8][4] = {{2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
                              {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// One 8-byte block into 4 x 4 pixels of bytes red, green, blue, alpha.
void DecodeBlock(const uint8_t* b, uint8_t (*px)[4][4])
{
    int base[2][3];
    // Differential mode: five bits of base colour and a signed three-bit step to the second base.
    // For byte 0x87, v is 16 and d is 7, read as -1, so v2 is 15; repeating the top bits widens
    // them to 132 and 123.
    if ((b[3] & 2) != 0) {
        for (int c = 0; c < 3; ++c) {
            int v = b[c] >> 3, d = b[c] & 7;
            if (d >= 4)
                d -= 8;
            int v2 = (v + d) & 31;
            base[0][c] = (v << 3) | (v >> 2);
            base[1][c] = (v2 << 3) | (v2 >> 2);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            // Individual mode holds two four-bit colours in a byte; times 17 repeats the nibble,
            // so 8 becomes 136 and 15 becomes 255.
            base[0][c] = (b[c] >> 4) * 17;
            base[1][c] = (b[c] & 15) * 17;
        }
    }
    const int table[2] = {(b[3] >> 5) & 7, (b[3] >> 2) & 7};
    bool flip = (b[3] & 1) != 0;
    uint32_t bits = (uint32_t(b[4]) << 24) | (uint32_t(b[5]) << 16) | (uint32_t(b[6]) << 8) | b[7];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            // Pixels are numbered down the columns, and the two index bits lie 16 apart: x = 1, y
            // = 2 is pixel 6, with its high bit at 22 and low bit at 6.
            int i = x * 4 + y;
            int index = (((bits >> (i + 16)) & 1) << 1) | ((bits >> i) & 1);
            // With flip set the halves are the top and bottom two rows, otherwise the left and
            // right two columns.
            int sub = flip ? (y >= 2) : (x >= 2);
            int m = kModifiers[table[sub]][index];
            uint8_t* p = px[y][x];
            for (int c = 0; c < 3; ++c)
                p[c] = Clamp(base[sub][c] + m);
            p[3] = 0xFF;
        }
}

// Puts the bits of y at even places and those of x at odd ones, matching the split in
// CopyBlocksMorton: x = 3, y = 1 gives 11.
uint32_t Interleave(uint32_t x, uint32_t y)
{
    uint32_t out = 0;
    for (int bit = 0; bit < 16; ++bit) {
        out |= ((y >> bit) & 1u) << (2 * bit);
        out |= ((x >> bit) & 1u) << (2 * bit + 1);
    }
    return out;
}

}  // namespace

size_t DecodeEtc1Image(const uint8_t* blocks, size_t size, int width, int height, uint8_t* out)
{
    if (blocks == nullptr || out == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return 0;
    int bw = (width + 3) / 4, bh = (height + 3) / 4;
    size_t used = 0;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            size_t at = (static_cast<size_t>(by) * bw + bx) * 8;
            // Only whole blocks are decoded, so a short input ends the image here with the bytes
            // used so far.
            if (at + 8 > size)
                return used;
            uint8_t px[4][4][4];
            DecodeBlock(blocks + at, px);
            used = at + 8;
            // Edge blocks may hang over the image: at width 5 the second block writes only its
            // first column.
            for (int y = 0; y < 4 && by * 4 + y < height; ++y)
                for (int x = 0; x < 4 && bx * 4 + x < width; ++x)
                    std::memcpy(out + (static_cast<size_t>(by * 4 + y) * width + bx * 4 + x) * 4, px[y][x], 4);
        }
    return used;
}

bool IsPowerOfTwo(uint32_t n) { return n > 0 && (n & (n - 1)) == 0; }

std::vector<uint8_t> AllocPvrHeader(uint32_t width, uint32_t height, uint32_t minWidth, uint32_t minHeight,
                                    uint32_t bitsPerPixel, bool mipMaps)
{
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || bitsPerPixel > 64)
        return {};
    uint64_t texels = 0;
    uint32_t w = width, h = height;
    for (;;) {
        // Each level counts at least the minimum sides, though the halving goes on from the true
        // ones. A 4 x 2 image with minimums of 1 and mipmaps adds 8 + 2 + 1 = 11 texels.
        texels += static_cast<uint64_t>(std::max(w, minWidth)) * std::max(h, minHeight);
        if (!mipMaps || (w == 1 && h == 1))
            break;
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    uint64_t dataSize = bitsPerPixel * texels / 8;
    std::vector<uint8_t> out(52 + dataSize, 0);
    // Height goes before width, and the data size leaves out the 52 header bytes.
    const uint32_t fields[13] = {52, height, width, 0, 0, static_cast<uint32_t>(dataSize), bitsPerPixel, 0, 0, 0, 0, 0, 1};
    std::memcpy(out.data(), fields, sizeof fields);
    return out;
}

void CopyBlocksMorton(uint8_t* dst, int width, int height, const uint8_t* src, int sourceWidth, int sourceHeight,
                      int elementSize, bool morton)
{
    if (dst == nullptr || src == nullptr || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
        elementSize <= 0)
        return;
    size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        uint32_t x, y;
        if (morton) {
            x = y = 0;
            for (int bit = 0; bit < 16; ++bit) {
                y |= ((i >> (2 * bit)) & 1u) << bit;
                x |= ((i >> (2 * bit + 1)) & 1u) << bit;
            }
        } else {
            x = static_cast<uint32_t>(i % width);
            y = static_cast<uint32_t>(i / width);
        }
        uint32_t sx = x % sourceWidth, sy = y % sourceHeight;
        size_t from = morton ? Interleave(sx, sy) : sx + static_cast<size_t>(sourceWidth) * sy;
        // In a 4 x 2 source, x = 2, y = 0 interleaves to 8, past its 8 elements, so that
        // destination element keeps its old bytes.
        if (from >= static_cast<size_t>(sourceWidth) * sourceHeight)
            continue;  // a Morton index past a non-square source
        std::memcpy(dst + i * elementSize, src + from * elementSize, static_cast<size_t>(elementSize));
    }
}
