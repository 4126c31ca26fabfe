// PVRTC decoding (2 and 4 bits per pixel): blocks addressed in Morton
// order, the two colours of each block interpolated bilinearly between the
// four blocks around a pixel, then mixed by the pixel's modulation weight.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/images/compressed_texture.h"

namespace {

struct Colour {
    int r, g, b, a;  // 5-bit colour, 4-bit alpha
};

struct Block {
    uint32_t modulation;
    uint32_t colour;
};

// Colour A: bits 1-15 of the colour word; opaque 5-5-4, else 4-4-3 with a
// 3-bit alpha. Narrow fields are widened by repeating their top bits.
Colour ColourA(uint32_t c)
{
    if (c & 0x8000u)
        return {static_cast<int>((c >> 10) & 0x1F), static_cast<int>((c >> 5) & 0x1F),
                static_cast<int>((c & 0x1E) | ((c & 0x1E) >> 4)), 0xF};
    return {static_cast<int>(((c & 0xF00) >> 7) | ((c & 0xF00) >> 11)),
            static_cast<int>(((c & 0xF0) >> 3) | ((c & 0xF0) >> 7)),
            static_cast<int>(((c & 0xE) << 1) | ((c & 0xE) >> 2)), static_cast<int>((c & 0x7000) >> 11)};
}

// Colour B: bits 16-31; opaque 5-5-5, else 4-4-4 with a 3-bit alpha.
Colour ColourB(uint32_t c)
{
    if (c & 0x80000000u)
        return {static_cast<int>((c >> 26) & 0x1F), static_cast<int>((c >> 21) & 0x1F),
                static_cast<int>((c >> 16) & 0x1F), 0xF};
    return {static_cast<int>(((c & 0xF000000) >> 23) | ((c & 0xF000000) >> 27)),
            static_cast<int>(((c & 0xF00000) >> 19) | ((c & 0xF00000) >> 23)),
            static_cast<int>(((c & 0xF0000) >> 15) | ((c & 0xF0000) >> 19)),
            static_cast<int>((c & 0x70000000) >> 27)};
}

// Block index of block (x, y): the low bits of both interleaved (y in the
// even bits) up to the smaller block count, the rest of the longer one above.
uint32_t MortonIndex(uint32_t xBlocks, uint32_t yBlocks, uint32_t x, uint32_t y)
{
    uint32_t minSide = std::min(xBlocks, yBlocks);
    uint32_t rest = yBlocks < xBlocks ? x : y;
    uint32_t out = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < minSide; bit <<= 1, ++shift) {
        if (y & bit)
            out |= 1u << (2 * shift);
        if (x & bit)
            out |= 1u << (2 * shift + 1);
    }
    return out | ((rest >> shift) << (2 * shift));
}

// The modulation values of a whole image: per pixel a weight 0..8, plus 10
// for a punch-through pixel (4-bit mode), and for the 2-bit interpolated
// modes the mode of the pixel's block.
class Modulation {
public:
    Modulation(int w, int h, bool wrap)
        : m_w(w), m_h(h), m_wrap(wrap), m_value(static_cast<size_t>(w) * h, 0), m_mode(m_value.size(), 0)
    {
    }

    void Unpack4(const Block& b, int ox, int oy)
    {
        uint32_t bits = b.modulation;
        bool punch = b.colour & 1;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x, bits >>= 2) {
                static const int kDirect[4] = {0, 3, 5, 8};
                static const int kPunch[4] = {0, 4, 14, 8};
                At(m_value, ox + x, oy + y) = punch ? kPunch[bits & 3] : kDirect[bits & 3];
            }
    }

    void Unpack2(const Block& b, int ox, int oy)
    {
        uint32_t bits = b.modulation;
        if ((b.colour & 1) == 0) {
            // One bit per pixel: weight 0 or 8.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x, bits >>= 1) {
                    At(m_value, ox + x, oy + y) = (bits & 1) ? 3 : 0;
                    At(m_mode, ox + x, oy + y) = 0;
                }
            return;
        }
        // Checkerboard of stored 2-bit values; the others are interpolated.
        // Bit 0 selects a one-direction mode, told apart by bit 20; the
        // centre stored pixel then keeps only bit 21 (doubled).
        int mode = 1;
        if (bits & 1) {
            mode = (bits & (1u << 20)) ? 3 : 2;
            if (bits & (1u << 21))
                bits |= 1u << 20;
            else
                bits &= ~(1u << 20);
        }
        if (bits & 2)
            bits |= 1;
        else
            bits &= ~1u;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                At(m_mode, ox + x, oy + y) = mode;
                if (((x ^ y) & 1) == 0) {
                    At(m_value, ox + x, oy + y) = static_cast<int>(bits & 3);
                    bits >>= 2;
                }
            }
    }

    // The weight of pixel (x, y) (2-bit mode values mapped through 0, 3, 5, 8).
    int Weight(int x, int y, bool twoBit) const
    {
        if (!twoBit)
            return Get(m_value, x, y);
        static const int kRep[4] = {0, 3, 5, 8};
        int mode = Get(m_mode, x, y);
        if (mode == 0 || ((x ^ y) & 1) == 0)
            return kRep[Get(m_value, x, y)];
        int left = kRep[Get(m_value, x - 1, y)], right = kRep[Get(m_value, x + 1, y)];
        int up = kRep[Get(m_value, x, y - 1)], down = kRep[Get(m_value, x, y + 1)];
        if (mode == 1)
            return (left + right + up + down + 2) / 4;
        if (mode == 2)
            return (left + right + 1) / 2;
        return (up + down + 1) / 2;
    }

private:
    int& At(std::vector<int>& v, int x, int y) { return v[static_cast<size_t>(Wrap(y, m_h)) * m_w + Wrap(x, m_w)]; }
    int Get(const std::vector<int>& v, int x, int y) const
    {
        return v[static_cast<size_t>(Edge(y, m_h)) * m_w + Edge(x, m_w)];
    }
    static int Wrap(int v, int n) { return ((v % n) + n) % n; }
    // A neighbour past the image's edge: the other side, or the edge itself.
    int Edge(int v, int n) const { return m_wrap ? Wrap(v, n) : std::clamp(v, 0, n - 1); }

    int m_w, m_h;
    bool m_wrap;
    std::vector<int> m_value, m_mode;
};

}  // namespace

size_t DecodePvrtcImage(const uint8_t* data, size_t size, bool twoBit, int width, int height, uint8_t* out)
{
    return DecodePvrtcImage(data, size, twoBit, width, height, out, true);
}

size_t DecodePvrtcImage(const uint8_t* data, size_t size, bool twoBit, int width, int height, uint8_t* out, bool wrap)
{
    if (data == nullptr || out == nullptr || width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return 0;
    const int bw = twoBit ? 8 : 4, bh = 4;
    const int xBlocks = std::max((width + bw - 1) / bw, 2), yBlocks = std::max((height + bh - 1) / bh, 2);
    const size_t count = static_cast<size_t>(xBlocks) * yBlocks;
    if (size / 8 < count)
        return 0;
    std::vector<Block> blocks(count);
    for (int y = 0; y < yBlocks; ++y)
        for (int x = 0; x < xBlocks; ++x) {
            size_t at = static_cast<size_t>(MortonIndex(xBlocks, yBlocks, x, y)) * 8;
            if (at + 8 > size)
                return 0;
            Block& b = blocks[static_cast<size_t>(y) * xBlocks + x];
            std::memcpy(&b.modulation, data + at, 4);
            std::memcpy(&b.colour, data + at + 4, 4);
        }
    // Every block's modulation over the whole (block-rounded) image.
    const int fullW = xBlocks * bw, fullH = yBlocks * bh;
    Modulation mod(fullW, fullH, wrap);
    for (int y = 0; y < yBlocks; ++y)
        for (int x = 0; x < xBlocks; ++x) {
            const Block& b = blocks[static_cast<size_t>(y) * xBlocks + x];
            if (twoBit)
                mod.Unpack2(b, x * bw, y * bh);
            else
                mod.Unpack4(b, x * bw, y * bh);
        }
    auto block = [&](int x, int y) -> const Block& {
        if (wrap) {
            x = ((x % xBlocks) + xBlocks) % xBlocks;
            y = ((y % yBlocks) + yBlocks) % yBlocks;
        } else {
            x = std::clamp(x, 0, xBlocks - 1);
            y = std::clamp(y, 0, yBlocks - 1);
        }
        return blocks[static_cast<size_t>(y) * xBlocks + x];
    };
    // Colours are interpolated between block centres: pixel (px, py) lies in
    // the cell whose top-left block P has its centre above-left of it.
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            int cx = px - bw / 2, cy = py - bh / 2;
            int bx = cx >= 0 ? cx / bw : -1, by = cy >= 0 ? cy / bh : -1;
            int fx = cx - bx * bw, fy = cy - by * bh;
            const Block* q[4] = {&block(bx, by), &block(bx + 1, by), &block(bx, by + 1), &block(bx + 1, by + 1)};
            const int wq[4] = {(bw - fx) * (bh - fy), fx * (bh - fy), (bw - fx) * fy, fx * fy};
            int sa[4] = {0, 0, 0, 0}, sb[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                Colour a = ColourA(q[k]->colour), b = ColourB(q[k]->colour);
                const int av[4] = {a.r, a.g, a.b, a.a}, bv[4] = {b.r, b.g, b.b, b.a};
                for (int c = 0; c < 4; ++c) {
                    sa[c] += av[c] * wq[k];
                    sb[c] += bv[c] * wq[k];
                }
            }
            // Sums carry 16 (4-bit mode) or 32 (2-bit mode) times the
            // value; widen 5-bit colour and 4-bit alpha to 8 bits by
            // repeating their top bits.
            auto widen = [twoBit](int v, bool alpha) {
                if (twoBit)
                    return alpha ? (v >> 5) + (v >> 1) : (v >> 7) + (v >> 2);
                return alpha ? (v >> 4) + v : (v >> 6) + (v >> 1);
            };
            int w = mod.Weight(px, py, twoBit);
            bool punch = w > 10;
            if (punch)
                w -= 10;
            uint8_t* o = out + (static_cast<size_t>(py) * width + px) * 4;
            for (int c = 0; c < 4; ++c) {
                int av = widen(sa[c], c == 3), bv = widen(sb[c], c == 3);
                o[c] = static_cast<uint8_t>(std::clamp((av * (8 - w) + bv * w) / 8, 0, 255));
            }
            if (punch)
                o[3] = 0;
        }
    return static_cast<size_t>(width) * 4;
}
