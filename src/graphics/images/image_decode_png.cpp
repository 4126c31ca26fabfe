// PNG decoding through libpng with a bounded memory reader; library errors
// jump back here and fail the decode.
#include "graphics/images/image_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/console.h"

namespace {

// Reads PNG data from memory through libpng, either the whole image as 32-bit pixels or just its
// size. Both entry points check the signature, build a PngReader that owns the libpng structures
// and the read cursor, and then run the library calls in a helper that sets the jump target. A
// library error lands back in that helper, which answers false, and the reader is destroyed as the
// entry point returns.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with the bytes left cannot overflow, since the cursor never passes the size. The
    // callback cannot report a short read, so it has to raise an error.
    if (count > src->size - src->at)
        png_error(png, "read past the end of the data");
    std::memcpy(out, src->data + src->at, count);
    src->at += count;
}

// An error handler must not return to libpng; this jumps to the setjmp of whichever helper is
// running.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// One read structure with its info; both destroyed on scope exit.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource src{};
    explicit PngReader(const uint8_t* data, size_t size)
    {
        // The cursor starts after the 8 signature bytes already checked, which is why both helpers
        // also call png_set_sig_bytes with 8.
        src = {data, size, 8};
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (png != nullptr)
            info = png_create_info_struct(png);
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    bool Ready() const { return png != nullptr && info != nullptr; }
};

bool HasSignature(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        DebugConsole->Output("Not a PNG\n");
        return false;
    }
    return true;
}

// Everything that can longjmp runs in here, with no C++ objects whose
// destructors would be skipped.
bool ReadInto(PngReader& r, DecodedImage* out, std::vector<png_bytep>* rows)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &r.src, ReadBytes);
    png_set_sig_bytes(r.png, 8);
    png_read_info(r.png, r.info);
    png_uint_32 w = png_get_image_width(r.png, r.info);
    png_uint_32 h = png_get_image_height(r.png, r.info);
    // Checked before the pixels are allocated, so a huge claimed size costs no memory.
    if (!Image_SizeFits(w, h))
        return false;
    int type = png_get_color_type(r.png, r.info);
    png_set_strip_16(r.png);
    png_set_packing(r.png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(r.png);
    if (type == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(r.png);
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(r.png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r.png);
    // Adds opaque alpha where the image has none; with the BGR order the bytes become blue, green,
    // red, alpha.
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(r.png);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    // The rows point straight into the pixel vector, so any row size other than four bytes per
    // pixel would write outside its row.
    if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(w) * 4)
        return false;
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->pixels.assign(static_cast<size_t>(w) * h, 0);
    // The vector belongs to the caller, so a jump skips no destructor. The pixels must not be
    // resized once these pointers are taken.
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        (*rows)[y] = reinterpret_cast<png_bytep>(out->pixels.data() + static_cast<size_t>(y) * w);
    png_read_image(r.png, rows->data());
    return true;
}

}  // namespace

bool Image_DecodePNG(const uint8_t* data, size_t size, DecodedImage* out)
{
    *out = DecodedImage();
    if (!HasSignature(data, size))
        return false;
    PngReader reader(data, size);
    std::vector<png_bytep> rows;
    // Ready must be tested first, because setjmp needs a live read structure. A failure midway may
    // leave partly filled pixels, hence the reset below.
    if (!reader.Ready() || !ReadInto(reader, out, &rows)) {
        DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        *out = DecodedImage();
        return false;
    }
    return true;
}

namespace {

bool ReadHeader(PngReader& r, png_uint_32* w, png_uint_32* h)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &r.src, ReadBytes);
    png_set_sig_bytes(r.png, 8);
    // Reads the chunks before the image data, so damage there fails the size query too, while
    // damaged pixel data goes unnoticed.
    png_read_info(r.png, r.info);
    *w = png_get_image_width(r.png, r.info);
    *h = png_get_image_height(r.png, r.info);
    return true;
}

}  // namespace

bool Image_ReadPNGSize(const uint8_t* data, size_t size, int* width, int* height)
{
    *width = *height = -1;
    if (!HasSignature(data, size))
        return false;
    PngReader reader(data, size);
    png_uint_32 w = 0, h = 0;
    if (!reader.Ready() || !ReadHeader(reader, &w, &h) || !Image_SizeFits(w, h)) {
        DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}
