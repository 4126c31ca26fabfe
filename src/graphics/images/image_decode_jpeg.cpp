// JPEG decoding through libjpeg with the library's bounded memory source.
// Fatal errors and a premature end of data jump back here instead of ending
// the process, and give no image.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

#include "graphics/images/image_decode.h"

namespace {

struct JpegError {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void OnFatal(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Warnings are silent, except that data ending early is a failure: the
// library would otherwise pad the rest of the image with grey.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void Convert(const JSAMPLE* row, int components, int width, uint32_t* out)
{
    for (int x = 0; x < width; ++x) {
        const JSAMPLE* p = row + static_cast<size_t>(x) * components;
        uint32_t word = 0;
        if (components == 1)
            word = 0xFF000000u | p[0] * 0x010101u;
        else if (components == 3)
            word = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        else if (components == 4)
            word = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        out[x] = word;
    }
}

// All library calls that may jump happen here; the caller's objects are
// only touched through pointers.
bool Decode(jpeg_decompress_struct* cinfo, JpegError* err, const uint8_t* data, size_t size, DecodedImage* out,
            std::vector<JSAMPLE>* row)
{
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!Image_SizeFits(cinfo->image_width, cinfo->image_height))
        return false;
    jpeg_start_decompress(cinfo);
    int w = static_cast<int>(cinfo->output_width);
    int h = static_cast<int>(cinfo->output_height);
    int components = cinfo->output_components;
    out->width = w;
    out->height = h;
    out->pixels.assign(static_cast<size_t>(w) * h, 0);
    row->assign(static_cast<size_t>(w) * components, 0);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[1] = {row->data()};
        int y = static_cast<int>(cinfo->output_scanline);
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1)
            return false;
        Convert(row->data(), components, w, out->pixels.data() + static_cast<size_t>(y) * w);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

bool Image_DecodeJPEG(const uint8_t* data, size_t size, DecodedImage* out)
{
    *out = DecodedImage();
    if (data == nullptr || size < 3)
        return false;
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnFatal;
    err.base.emit_message = OnMessage;
    std::vector<JSAMPLE> row;
    bool ok = Decode(&cinfo, &err, data, size, out, &row);
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        *out = DecodedImage();
    return ok;
}
