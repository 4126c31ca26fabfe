// Kind detection, the decoders' size bound and decoding by signature, and the
// fixed-point halving and nearest-neighbour resampling of 32-bit pixels.
#include <cstring>

#include "graphics/images/image_decode.h"

// Picks a decoder by the leading signature bytes, bounds image sizes for the decoders, and scales
// 32-bit pixels. Both scalers step through the source in 16.16 fixed point, where the upper bits
// of the position are the source column or row, and write the destination rows without gaps.
ImageKind Image_Sniff(const uint8_t* data, size_t size)
{
    if (data == nullptr)
        return ImageKind::Unknown;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageKind::PNG;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageKind::JPEG;
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
        return ImageKind::GIF;
    return ImageKind::Unknown;
}

bool Image_SizeFits(int64_t width, int64_t height)
{
    constexpr auto most = static_cast<int64_t>(kImageMaxPixels);
    // Each side is bounded before multiplying, so the product is at most 2^56 and cannot overflow.
    return width > 0 && height > 0 && width <= most && height <= most && width * height <= most;
}

bool Image_Decode(const uint8_t* data, size_t size, DecodedImage* out)
{
    switch (Image_Sniff(data, size)) {
    case ImageKind::PNG: return Image_DecodePNG(data, size, out);
    case ImageKind::JPEG: return Image_DecodeJPEG(data, size, out);
    case ImageKind::GIF: return Image_DecodeGIF(data, size, out);
    // Here `out` is left as it was, whereas the GIF, JPEG and PNG decoders clear it on failure.
    default: return false;
    }
}

void Image_HalveRGBA(int dw, int dh, uint32_t* dst, int sw, int sh, const uint32_t* src)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    uint32_t stepX = static_cast<uint32_t>((static_cast<uint64_t>(sw) << 16) / dw);
    uint32_t stepY = static_cast<uint32_t>((static_cast<uint64_t>(sh) << 16) / dh);
    size_t o = 0;
    uint64_t fy = 0;
    for (int y = 0; y < dh; ++y, fy += stepY) {
        int y0 = static_cast<int>(fy >> 16);
        // On the last source row, or the last column below, the pixel is paired with itself
        // instead of reading past the edge.
        int y1 = y0 + 1 < sh ? y0 + 1 : y0;
        uint64_t fx = 0;
        for (int x = 0; x < dw; ++x, fx += stepX) {
            int x0 = static_cast<int>(fx >> 16);
            int x1 = x0 + 1 < sw ? x0 + 1 : x0;
            uint32_t p[4] = {src[static_cast<size_t>(y0) * sw + x0], src[static_cast<size_t>(y0) * sw + x1],
                             src[static_cast<size_t>(y1) * sw + x0], src[static_cast<size_t>(y1) * sw + x1]};
            uint32_t word = 0;
            // Each channel is summed apart, so no carry reaches its neighbour. The mean rounds
            // down: 255, 255, 255 and 254 give 254.
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (uint32_t v : p)
                    sum += (v >> shift) & 0xFF;
                word |= (sum >> 2) << shift;
            }
            // The four sources are already in p, so when halving in place this write reaches no
            // pixel still to be read.
            dst[o++] = word;
        }
    }
}

void Image_ResampleNearest(int dw, int dh, uint32_t* dst, int sw, int sh, const uint32_t* src)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Rounding the step down keeps the last position inside the source. From 2 to 3 columns the
    // step is 43690, which picks columns 0, 0 and 1.
    uint64_t stepX = (static_cast<uint64_t>(sw) << 16) / dw;
    uint64_t stepY = (static_cast<uint64_t>(sh) << 16) / dh;
    size_t o = 0;
    uint64_t fy = 0;
    for (int y = 0; y < dh; ++y, fy += stepY) {
        const uint32_t* row = src + static_cast<size_t>(fy >> 16) * sw;
        uint64_t fx = 0;
        for (int x = 0; x < dw; ++x, fx += stepX)
            dst[o++] = row[fx >> 16];
    }
}
