// Software decoding of PVRTC and ETC1 block-compressed textures and the helpers of
// block layouts (power-of-two test, Morton-ordered copies, the legacy
// 52-byte PVR texture header). A stand-alone converter library: the
// renderer itself takes decoded RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Decodes an ETC1 image of width x height into `out` (bytes red, green,
/// blue, alpha; rows top first). `size` bounds the block data read: blocks
/// beyond it decode as nothing and the pixels stay as they were. Answers
/// the number of compressed bytes used, 0 for unusable sizes.
size_t DecodeEtc1Image(const uint8_t* blocks, size_t size, int width, int height, uint8_t* out);

/// Decodes a PVRTC image (4 bits per pixel, or 2 with `twoBit`) of width x
/// height into `out` (bytes red, green, blue, alpha; rows top first). Blocks
/// are 4 x 4 (8 x 4 in 2-bit mode) in Morton order, at least 2 across and 2
/// down; neighbours wrap around the edges. Answers the bytes of one output
/// row, or 0 (nothing written) when `size` does not hold every block or the
/// sizes are unusable.
size_t DecodePvrtcImage(const uint8_t* data, size_t size, bool twoBit, int width, int height, uint8_t* out);
/// The same with the neighbours of edge blocks and pixels chosen by `wrap`:
/// the other side of the image (set), or the edge itself (clear).
size_t DecodePvrtcImage(const uint8_t* data, size_t size, bool twoBit, int width, int height, uint8_t* out, bool wrap);

bool IsPowerOfTwo(uint32_t n);

/// A 52-byte legacy PVR header followed by room for the texture data;
/// empty when the sizes are unusable.
std::vector<uint8_t> AllocPvrHeader(uint32_t width, uint32_t height, uint32_t minWidth, uint32_t minHeight,
                                    uint32_t bitsPerPixel, bool mipMaps);

/// Fills width x height elements of `elementSize` bytes, element i taken
/// from the source element at (x mod sourceWidth, y mod sourceHeight); in
/// Morton order x and y come from the odd and even bits of i and index the
/// source in Morton order too, else i is row-major.
void CopyBlocksMorton(uint8_t* dst, int width, int height, const uint8_t* src, int sourceWidth, int sourceHeight,
                      int elementSize, bool morton);
