// Image writers: PNG files in the save area (written whole and renamed into
// place, so a failed write leaves no partial file) and 24-bit BMP images in
// memory, with the pixel byte-order helpers they use.
#pragma once

#include <cstdint>
#include <vector>

/// PNG bytes of width x height pixels whose bytes are red, green, blue,
/// alpha in memory (8 bits, RGBA, no interlace). False on any failure.
bool Image_EncodePNG(const void* rgba, int width, int height, std::vector<uint8_t>* out);
/// Writes the pixels (bytes red, green, blue, alpha) as a PNG under the save
/// mapping of `name`, creating its folders. False, and no file, on failure.
bool write_png_file(const char* name, const void* rgba, int width, int height);
/// The same for 0xAARRGGBB words (bytes blue, green, red, alpha).
bool Image_WritePNGFromARGB(const char* name, const uint32_t* argb, int width, int height);

/// A 24-bit bottom-up BMP file of width x height pixels that lie `pixelStep`
/// bytes apart (bytes 0, 1, 2 of each go out in that order).
std::vector<uint8_t> GR_EncodeBmp24(const void* pixels, int width, int height, int pixelStep);

/// Swaps bytes 0 and 2 of every 4-byte pixel.
void GR_SwapRedBlue(void* block, int width, int height);
/// Sets byte 3 of every 4-byte pixel to 255.
void GR_SetOpaque(void* block, int width, int height);
