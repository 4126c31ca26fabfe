// PNG encoding through libpng into memory (errors jump back and fail the
// write), the save-area file write, and the in-memory 24-bit BMP encoder.
#include "graphics/images/image_write.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/console.h"
#include "core/file_sandbox.h"

namespace {

// Turns 4-byte pixels into PNG bytes and 3-byte-or-wider pixels into BMP bytes, both in memory.
// Image_WritePNGFromARGB reorders a copy of its pixels and passes it to write_png_file, which
// encodes through Image_EncodePNG and stores the result with LoadSave_WriteGameFile.
// Image_EncodePNG owns the libpng structures and the row table, while Encode makes the calls that
// may jump and the callbacks append output to the caller's vector. The BMP encoder is separate and
// writes no file.
void AppendBytes(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
void NoFlush(png_structp) {}
// libpng requires that an error handler not return, so this jumps to the setjmp in Encode.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Every libpng call that may jump runs in here; `stage` tells how far it got.
bool Encode(png_structp png, png_infop info, const uint8_t* rgba, int w, int h, std::vector<png_bytep>* rows,
            std::vector<uint8_t>* out, volatile int* stage)
{
    // A jump arrives here as a second, nonzero return. The row table and output vector belong to
    // the caller, so the jump skips no destructor, and volatile keeps the last stage readable
    // afterwards.
    if (setjmp(png_jmpbuf(png)))
        return false;
    *stage = 0;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    *stage = 1;
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    *stage = 2;
    // The row table points into the caller's pixels without copying them. With w = 3, row 2 starts
    // at byte 2 * 3 * 4 = 24.
    rows->resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        (*rows)[y] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * w * 4);
    png_write_image(png, rows->data());
    *stage = 3;
    png_write_end(png, nullptr);
    return true;
}

// Indexed by the stage Encode had reached, so the order must match its values 0 to 3.
const char* const kStageMessages[] = {
    "[write_png_file] Error during init_io\n",
    "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes",
    "[write_png_file] Error during end of write",
};

}  // namespace

bool Image_EncodePNG(const void* rgba, int width, int height, std::vector<uint8_t>* out)
{
    out->clear();
    // The width limit keeps width * 4 within a signed 32-bit int: 536870911 * 4 = 2147483644.
    if (rgba == nullptr || width <= 0 || height <= 0 || width > 0x7FFFFFFF / 4)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) {
        DebugConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        DebugConsole->Output("[write_png_file] png_create_info_struct failed\n");
        return false;
    }
    std::vector<png_bytep> rows;
    volatile int stage = 0;
    bool ok = Encode(png, info, static_cast<const uint8_t*>(rgba), width, height, &rows, out, &stage);
    // Runs after success and failure alike, because Encode frees nothing when it returns early.
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        DebugConsole->Output("%s", kStageMessages[stage]);
        // Drops bytes AppendBytes had already stored before the error, so a failed call leaves an
        // empty vector.
        out->clear();
    }
    return ok;
}

bool write_png_file(const char* name, const void* rgba, int width, int height)
{
    std::vector<uint8_t> bytes;
    if (name == nullptr || !Image_EncodePNG(rgba, width, height, &bytes))
        return false;
    return LoadSave_WriteGameFile(name, bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool Image_WritePNGFromARGB(const char* name, const uint32_t* argb, int width, int height)
{
    if (argb == nullptr || width <= 0 || height <= 0)
        return false;
    // Works on a copy, so the caller's words stay as they were. In memory 0xFF112233 lies as 33 22
    // 11 FF and becomes 11 22 33 FF.
    std::vector<uint32_t> rgba(argb, argb + static_cast<size_t>(width) * height);
    GR_SwapRedBlue(rgba.data(), width, height);
    return write_png_file(name, rgba.data(), width, height);
}

std::vector<uint8_t> GR_EncodeBmp24(const void* pixels, int width, int height, int pixelStep)
{
    std::vector<uint8_t> out;
    if (pixels == nullptr || width <= 0 || height <= 0 || pixelStep < 3)
        return out;
    // BMP rows are padded to a multiple of four bytes: width 5 gives 15 bytes, and (15 + 3) & ~3 =
    // 16.
    uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    uint32_t imageSize = rowSize * static_cast<uint32_t>(height);
    // The zero fill supplies the row padding and the header fields not set below; 54 is the
    // 14-byte file header plus the 40-byte info header.
    out.assign(54 + static_cast<size_t>(imageSize), 0);
    // memcpy is needed because offsets such as 2 and 10 are not aligned for a 32-bit store.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(out.data() + at, &v, 2); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        // A positive height means bottom row first, so with height 4 output row 0 reads source row
        // 3.
        const uint8_t* row = src + static_cast<size_t>(height - 1 - y) * width * pixelStep;
        uint8_t* dst = out.data() + 54 + static_cast<size_t>(y) * rowSize;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + x * 3, row + static_cast<size_t>(x) * pixelStep, 3);
    }
    return out;
}

void GR_SwapRedBlue(void* block, int width, int height)
{
    auto* p = static_cast<uint8_t*>(block);
    // A negative size counts as zero; converted directly to size_t it would become a huge loop
    // count.
    size_t n = static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0);
    for (size_t i = 0; i < n; ++i, p += 4) {
        uint8_t t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

void GR_SetOpaque(void* block, int width, int height)
{
    auto* p = static_cast<uint8_t*>(block);
    size_t n = static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0);
    for (size_t i = 0; i < n; ++i)
        p[i * 4 + 3] = 255;
}
