// GIF decoding through giflib with a bounded memory reader: the first image,
// placed on the logical screen, through its local or the global colour table.
// The work is bounded by the file's size: images can only hold what their
// compressed data describes, and a logical screen larger than the data could
// fill is refused before anything is read or allocated.
#include <gif_lib.h>

#include <cstring>

#include "graphics/images/image_decode.h"

namespace {

// LZW's highest expansion: a code of 12 bits names at most 4096 pixels, so a
// byte of image data describes at most 4096 * 8 / 12 pixels.
constexpr int64_t kMaxPixelsPerByte = 4096 * 8 / 12 + 1;

struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (count <= 0)
        return 0;
    size_t n = static_cast<size_t>(count);
    if (n > src->size - src->at)
        n = src->size - src->at;
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
    return static_cast<int>(n);
}

int TransparentIndex(const SavedImage& image)
{
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& b = image.ExtensionBlocks[i];
        if (b.Function == GRAPHICS_EXT_FUNC_CODE && b.ByteCount == 4 && (b.Bytes[0] & 1) != 0)
            return b.Bytes[3];
    }
    return -1;
}

// Whether the logical screen is one the file's bytes could fill.
bool ScreenFits(const GifFileType* gif, size_t size)
{
    return gif->SWidth > 0 && gif->SHeight > 0 && Image_SizeFits(gif->SWidth, gif->SHeight) &&
           static_cast<int64_t>(gif->SWidth) * gif->SHeight <= static_cast<int64_t>(size) * kMaxPixelsPerByte;
}

bool Fill(GifFileType* gif, DecodedImage* out)
{
    if (gif->ImageCount < 1)
        return false;
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map == nullptr || image.RasterBits == nullptr)
        return false;
    int transparent = TransparentIndex(image);
    int sw = gif->SWidth, sh = gif->SHeight;
    out->width = sw;
    out->height = sh;
    // Screen pixels the first image does not cover stay fully transparent.
    out->pixels.assign(static_cast<size_t>(sw) * sh, 0);
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        int sy = d.Top + y;
        if (sy < 0 || sy >= sh)
            continue;
        for (int x = 0; x < d.Width; ++x) {
            int sx = d.Left + x;
            if (sx < 0 || sx >= sw)
                continue;
            int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
            uint32_t word = 0;
            if (index < map->ColorCount) {
                const GifColorType& c = map->Colors[index];
                word = (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
            out->pixels[static_cast<size_t>(sy) * sw + sx] = word | (index == transparent ? 0u : 0xFF000000u);
        }
    }
    return true;
}

}  // namespace

bool Image_DecodeGIF(const uint8_t* data, size_t size, DecodedImage* out)
{
    *out = DecodedImage();
    if (data == nullptr || size < 6)
        return false;
    GifSource src{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&src, ReadBytes, &error);
    if (gif == nullptr)
        return false;
    bool ok = ScreenFits(gif, size) && DGifSlurp(gif) == GIF_OK && Fill(gif, out);
    DGifCloseFile(gif, &error);
    if (!ok)
        *out = DecodedImage();
    return ok;
}
