// Decoders of encoded images held in memory (PNG, JPEG, GIF) into 32-bit
// pixels. Every decoder reads only the bytes it is given: a truncated or
// malformed image gives no image, never a read past the data or an exit
// from inside the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Decoded pixels: width x height words 0xAARRGGBB (bytes blue, green, red,
/// alpha in memory), rows top first, no padding.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

/// Largest pixel count a decoder accepts (1 GiB of decoded pixels): a bound
/// on memory, not on either side, which textures clamp as they are made.
/// Larger claims are refused before any pixel memory is taken.
constexpr uint64_t kImageMaxPixels = 256ull * 1024 * 1024;
/// True when a width x height image may be decoded: both sides positive and
/// at most kImageMaxPixels pixels.
bool Image_SizeFits(int64_t width, int64_t height);

/// PNG of any colour type: palette, grey and transparent-index forms become
/// RGBA, 16-bit samples are reduced to 8, missing alpha is opaque.
bool Image_DecodePNG(const uint8_t* data, size_t size, DecodedImage* out);
/// Width and height from the PNG header alone; -1, -1 and false on failure.
bool Image_ReadPNGSize(const uint8_t* data, size_t size, int* width, int* height);
/// Baseline or progressive JPEG, grey, colour or four-component.
bool Image_DecodeJPEG(const uint8_t* data, size_t size, DecodedImage* out);
/// The first image of a GIF placed on its logical screen; the transparent
/// index of its graphic control block gets alpha 0.
bool Image_DecodeGIF(const uint8_t* data, size_t size, DecodedImage* out);

enum class ImageKind { Unknown, PNG, JPEG, GIF };
/// The kind named by the signature at the start of the data.
ImageKind Image_Sniff(const uint8_t* data, size_t size);
/// The image decoded by the decoder its signature names; false for an
/// unknown signature or a failed decode.
bool Image_Decode(const uint8_t* data, size_t size, DecodedImage* out);

/// 2 x 2 box-filter reduction of 32-bit pixels (16.16 steps); the
/// destination may be the source. At most dw x dh pixels are written.
void Image_HalveRGBA(int dw, int dh, uint32_t* dst, int sw, int sh, const uint32_t* src);
/// Nearest-neighbour copy of 32-bit pixels with 16.16 steps.
void Image_ResampleNearest(int dw, int dh, uint32_t* dst, int sw, int sh, const uint32_t* src);
