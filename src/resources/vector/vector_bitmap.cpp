// Bitmap items of vector data: JPEG (with or without the shared tables and
// with a zlib alpha plane), PNG, GIF, palette and raw RGBA pixels. Sizes and
// palette indices are checked against the bytes given.
#include <zlib.h>

#include <cstring>

#include "graphics/images/image_decode.h"
#include "resources/vector/vector_data.h"

namespace {

uint32_t RgbaToArgb(const uint8_t* p) { return (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

// Inflates a zlib stream into exactly `out->size()` bytes at most; the bytes
// not reached keep their value. False on a stream error.
bool InflateInto(const uint8_t* data, uint32_t length, std::vector<uint8_t>* out, size_t* produced)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = length;
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(out->size());
    int rc = inflate(&z, Z_FINISH);
    *produced = out->size() - z.avail_out;
    inflateEnd(&z);
    return rc == Z_STREAM_END || rc == Z_BUF_ERROR || rc == Z_OK;
}

bool DecodeJpeg(const uint8_t* tables, uint32_t tablesLength, const uint8_t* a, uint32_t lengthA, DecodedImage* image)
{
    if (a == nullptr)
        return false;
    if (tables == nullptr || tablesLength == 0)
        return Image_DecodeJPEG(a, lengthA, image);
    std::vector<uint8_t> joined(tables, tables + tablesLength);
    joined.insert(joined.end(), a, a + lengthA);
    return Image_DecodeJPEG(joined.data(), joined.size(), image);
}

bool DecodeImage(int32_t kind, const uint8_t* a, uint32_t lengthA, const uint8_t* b, uint32_t lengthB,
                 const uint8_t* tables, uint32_t tablesLength, DecodedImage* image)
{
    switch (kind) {
    case 0:
        return DecodeJpeg(tables, tablesLength, a, lengthA, image);
    case 1:
        return DecodeJpeg(nullptr, 0, a, lengthA, image);
    case 2: {
        if (!DecodeJpeg(nullptr, 0, a, lengthA, image))
            return false;
        if (b == nullptr)
            return true;
        // The inflated alpha replaces the decoded alpha pixel by pixel; a
        // plane shorter than the image leaves the rest opaque.
        std::vector<uint8_t> alpha(image->pixels.size(), 0xFF);
        size_t produced = 0;
        if (!InflateInto(b, lengthB, &alpha, &produced))
            return false;
        for (size_t i = 0; i < image->pixels.size(); ++i)
            image->pixels[i] = (image->pixels[i] & 0x00FFFFFFu) | (uint32_t{alpha[i]} << 24);
        return true;
    }
    case 3:
        return a != nullptr && Image_DecodePNG(a, lengthA, image);
    case 4:
        return a != nullptr && Image_DecodeGIF(a, lengthA, image);
    default:
        return false;
    }
}

}  // namespace

bool VectorBitmap_Decode(int32_t kind, int32_t width, int32_t height, const uint8_t* a, uint32_t lengthA,
                         const uint8_t* b, uint32_t lengthB, const uint8_t* c, uint32_t lengthC,
                         const uint8_t* tables, uint32_t tablesLength, VectorItem* item)
{
    item->pixels.clear();
    item->textureId = -1;
    if (kind >= 0 && kind <= 4) {
        DecodedImage image;
        if (!DecodeImage(kind, a, lengthA, b, lengthB, tables, tablesLength, &image))
            return false;
        item->width = image.width;
        item->height = image.height;
        item->pixels = std::move(image.pixels);
        return true;
    }
    if (kind < 5 || kind > 9 || !Image_SizeFits(width, height) || a == nullptr)
        return false;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (kind == 5 || kind == 8) {
        // One palette index per pixel, rows padded to 4 bytes; indices past
        // the palette give transparent black.
        size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
        if (stride * (static_cast<size_t>(height) - 1) + static_cast<size_t>(width) > lengthA)
            return false;
        size_t entries = c != nullptr ? lengthC / 4 : 0;
        item->pixels.resize(count);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint8_t index = a[stride * y + x];
                item->pixels[static_cast<size_t>(y) * width + x] = index < entries ? RgbaToArgb(c + 4 * index) : 0;
            }
        }
    } else {
        // Raw R, G, B, A pixels: as many as A holds, up to the item's size.
        if (lengthA / 4 < count)
            return false;
        item->pixels.resize(count);
        for (size_t i = 0; i < count; ++i)
            item->pixels[i] = RgbaToArgb(a + 4 * i);
    }
    (void)lengthB;
    item->width = width;
    item->height = height;
    return true;
}
