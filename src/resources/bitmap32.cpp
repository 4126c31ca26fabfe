// CBitmap32 construction, the load options and the size and alpha edits.
#include "resources/bitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/memory_stream.h"

namespace {

// Largest side accepted from a stream, the same bound as decoded images.
constexpr int kMaxSide = 16384;

// Builds and edits images stored row by row in one array of 32-bit pixels, with alpha in the top
// byte. Colour arguments have red in the lowest byte, and Opaque swaps red and blue and sets full
// alpha, so 0xFF0000 becomes 0xFF0000FF, blue. Reset marks a bitmap valid and sizes the array,
// FreePixels undoes both, and an Init method that rejects its input leaves the bitmap invalid.
// RemoveBackground must run before SmoothEdges, which works from the transparent pixels it finds.
uint32_t Opaque(uint32_t colour)
{
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace

void CBitmap32::Reset(int width, int height)
{
    m_valid = true;
    m_width = width;
    m_height = height;
    // The cast widens the product: 50000 x 50000 would overflow an int. Callers pass no negative
    // side, which would turn into a huge size here.
    m_pixels.assign(static_cast<size_t>(width) * height, 0);
}

void CBitmap32::InitFromPixels(const uint32_t* argb, int width, int height, bool removeBackground, bool smooth,
                               bool keepAlpha)
{
    // The old content goes first, so a rejected call leaves an empty bitmap, and `argb` must not
    // point into this bitmap's own pixels.
    FreePixels();
    if (argb == nullptr || width <= 0 || height <= 0)
        return;
    Reset(width, height);
    for (size_t i = 0; i < m_pixels.size(); ++i)
        m_pixels[i] = keepAlpha ? argb[i] : (argb[i] | 0xFF000000u);
    if (removeBackground) {
        // Smoothing fades pixels that touch transparent ones, so the background has to be cut out
        // first.
        RemoveBackground();
        if (smooth)
            SmoothEdges();
    }
}

void CBitmap32::InitCopy(const CBitmap32& source)
{
    if (&source == this)
        return;
    m_valid = source.m_valid;
    m_width = source.m_width;
    m_height = source.m_height;
    m_pixels = source.m_pixels;
}

void CBitmap32::InitPart(const CBitmap32& source, int x, int y, int width, int height)
{
    // The source must be a different bitmap: used on itself, this would empty the source too. The
    // bounds test subtracts instead of adding, so a large x cannot overflow; from a 10 wide source
    // a 4 wide part may start at 6 at most.
    FreePixels();
    if (!source.m_valid || x < 0 || y < 0 || width <= 0 || height <= 0 || x > source.m_width - width ||
        y > source.m_height - height)
        return;
    Reset(width, height);
    for (int row = 0; row < height; ++row)
        std::memcpy(&m_pixels[static_cast<size_t>(row) * width], &source.m_pixels[static_cast<size_t>(y + row) * source.m_width + x],
                    static_cast<size_t>(width) * 4);
}

void CBitmap32::InitSolid(int width, int height, uint32_t colour)
{
    Reset(width > 0 ? width : 1, height > 0 ? height : 1);
    std::fill(m_pixels.begin(), m_pixels.end(), Opaque(colour));
}

void CBitmap32::InitGradient(int width, int height, uint32_t c1, uint32_t c2, int kind)
{
    int w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    Reset(w, h);
    // Blends the two colours channel by channel, t = 0 giving c1 and t = 1 giving c2: channels 0
    // and 200 at t = 0.25 give 50. The result is still in argument order, so Opaque converts it
    // last.
    auto mix = [&](double t) {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
            out |= static_cast<uint32_t>(std::lround(a * (1 - t) + b * t)) << shift;
        }
        return Opaque(out);
    };
    // Half the shorter side: the divisor for kind 2 and the number of rings for kind 3.
    double f = std::min(w, h) * 0.5;
    auto set = [&](int x, int y, uint32_t v) { m_pixels[static_cast<size_t>(y) * w + x] = v; };
    // Kind 3 starts from plain c1, which remains visible in the corners that no ellipse covers.
    if (kind == 3)
        std::fill(m_pixels.begin(), m_pixels.end(), mix(0.0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            switch (kind) {
            // Dividing by w means the last column stops short of c2: with w = 4 the steps are 0,
            // 0.25, 0.5 and 0.75.
            case 0: set(x, y, mix(static_cast<double>(x) / w)); break;
            case 1: set(x, y, mix(static_cast<double>(y) / h)); break;
            case 2: set(x, y, mix(std::min({x, w - 1 - x, y, h - 1 - y}) / f)); break;
            case 4: set(x, y, mix(std::min(x, w - 1 - x) / (w * 0.5))); break;
            case 5: set(x, y, mix(std::min(y, h - 1 - y) / (h * 0.5))); break;
            case 3: break;
            default: set(x, y, 0xFF000000u); break;  // no gradient: opaque black
            }
        }
    if (kind != 3)
        return;
    // Ellipses are painted from the largest inwards, each over the last. A 10 x 6 image has f = 3
    // and gets radii 5 x 3, 4 x 2 and 3 x 1 at t = 0, 1/3 and 2/3. As i stays below f, neither
    // radius reaches zero.
    for (int i = 0; i < f; ++i) {
        double rx = (w - 2.0 * i) / 2, ry = (h - 2.0 * i) / 2, cx = w / 2.0, cy = h / 2.0;
        uint32_t c = mix(i / f);
        for (int y = i; y < h - i; ++y)
            for (int x = i; x < w - i; ++x) {
                double dx = (x - cx) / rx, dy = (y - cy) / ry;
                if (dx * dx + dy * dy <= 1)
                    set(x, y, c);
            }
    }
}

void CBitmap32::InitFromStream(CStream* stream)
{
    FreePixels();
    if (stream == nullptr)
        return;
    int32_t tag = stream->ReadInteger();
    CStream* block = nullptr;
    int32_t w = 0, h = 0;
    // Both forms give the size before the pixels, but 540, the one WriteToStream uses, has a
    // validity flag ahead of it and compresses the block, while 800 holds it uncompressed.
    if (tag == 540) {
        if (stream->ReadInteger() == 0)
            return;
        w = stream->ReadInteger();
        h = stream->ReadInteger();
        block = stream->ZDecompressStream();
    } else if (tag == 800) {
        w = stream->ReadInteger();
        h = stream->ReadInteger();
        block = stream->ReadStream();
    } else {
        return;
    }
    // The block must hold every pixel the size claims.
    if (block != nullptr && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
        block->GetSize() >= static_cast<int64_t>(w) * h * 4) {
        Reset(w, h);
        std::memcpy(m_pixels.data(), block->GetData(), m_pixels.size() * 4);
    }
    // The block belongs to this method, whether its pixels were taken or refused; deleting null
    // does nothing.
    delete block;
}

void CBitmap32::WriteToStream(CStream* stream) const
{
    stream->WriteInteger(540);
    // An invalid bitmap is written as just the tag and a 0, which InitFromStream reads back as an
    // empty one.
    stream->WriteInteger(m_valid ? 1 : 0);
    if (!m_valid)
        return;
    stream->WriteInteger(m_width);
    stream->WriteInteger(m_height);
    CStream pixels;
    pixels.WriteBytes(m_pixels.data(), static_cast<int64_t>(m_pixels.size()) * 4);
    stream->ZCompressStream(&pixels);
}

void CBitmap32::RemoveBackground()
{
    if (!m_valid || m_width == 0 || m_height == 0)
        return;
    // The bottom-left pixel names the background colour. Every pixel of that colour loses its
    // alpha, including areas enclosed by the picture, and the pixels' own alpha plays no part in
    // the comparison.
    uint32_t key = At(0, m_height - 1) & 0xFFFFFFu;
    for (uint32_t& p : m_pixels)
        if ((p & 0xFFFFFFu) == key)
            p &= 0xFFFFFFu;
    BleedTransparentColour();
}

// Gives each fully transparent pixel the colour of its first visible neighbour, tried left, right,
// above, below, so filtering at an edge does not mix in the removed colour. Alpha stays 0, so a
// recoloured pixel never serves as a source itself and the colour spreads by one pixel only.
void CBitmap32::BleedTransparentColour()
{
    if (!m_valid)
        return;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            uint32_t& p = m_pixels[static_cast<size_t>(y) * m_width + x];
            if ((p >> 24) != 0)
                continue;
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= m_width || ny[k] >= m_height)
                    continue;
                uint32_t n = At(nx[k], ny[k]);
                if ((n >> 24) != 0) {
                    p = n & 0xFFFFFFu;
                    break;
                }
            }
        }
}

// Each transparent pixel takes 32 of alpha from every neighbour around it, diagonals included. An
// opaque pixel along a straight edge touches three of them and goes from 255 to 159.
void CBitmap32::SmoothEdges()
{
    if (!m_valid)
        return;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            if ((At(x, y) >> 24) != 0)
                continue;
            for (int yy = std::max(0, y - 1); yy <= std::min(m_height - 1, y + 1); ++yy)
                for (int xx = std::max(0, x - 1); xx <= std::min(m_width - 1, x + 1); ++xx) {
                    uint32_t& q = m_pixels[static_cast<size_t>(yy) * m_width + xx];
                    // Alpha of 31 or less is left alone, as the subtraction would wrap around.
                    // Since the edit is in place, a pixel that drops from 32 to 0 counts as
                    // transparent when the scan reaches it later.
                    if ((q >> 24) > 31)
                        q -= 0x20000000u;
                }
        }
}

void CBitmap32::SetAlpha(uint8_t alpha)
{
    for (uint32_t& p : m_pixels)
        p = (p & 0xFFFFFFu) | (uint32_t(alpha) << 24);
}

void CBitmap32::SetAlphaFromBitmap(const CBitmap32* other)
{
    if (!m_valid || other == nullptr || !other->m_valid)
        return;
    // Only the area both images cover is changed; pixels beyond the other bitmap keep their alpha.
    int w = std::min(m_width, other->m_width), h = std::min(m_height, other->m_height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t o = other->At(x, y);
            uint32_t g = ((((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF)) / 3) << 24;
            uint32_t& p = m_pixels[static_cast<size_t>(y) * m_width + x];
            // Alpha is only ever lowered: a mask pixel of 90, 60, 30 averages 60 and cuts 255 to
            // 60, while a pixel already at 40 stays.
            if (g < (p & 0xFF000000u))
                p = (p & 0xFFFFFFu) | g;
        }
}

void CBitmap32::Stretch(int width, int height)
{
    if (!m_valid || width <= 0 || height <= 0 || (width == m_width && height == m_height))
        return;
    std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Picks the nearest source pixel, rounding down: from 4 to 8 wide, column 5 reads
            // column 2. The 64-bit product keeps large sides from overflowing.
            int sx = static_cast<int>(static_cast<int64_t>(x) * m_width / width);
            int sy = static_cast<int>(static_cast<int64_t>(y) * m_height / height);
            out[static_cast<size_t>(y) * width + x] = At(sx, sy);
        }
    m_pixels.swap(out);
    m_width = width;
    m_height = height;
}

BitmapRect CBitmap32::GetOpaqueBounds() const
{
    BitmapRect r;
    if (!m_valid || m_width == 0 || m_height == 0)
        return r;
    // Starts inside out so the first visible pixel sets all four sides. The bounds are inclusive,
    // and an image with no visible pixel returns these starting values, where left exceeds right
    // if it is wider than 1.
    r = {m_width - 1, m_height - 1, 0, 0};
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (At(x, y) > 0xFFFFFFu) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}

void CBitmap32::FreePixels()
{
    m_valid = false;
    m_width = m_height = 0;
    m_pixels.clear();
}
