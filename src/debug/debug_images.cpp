// Debugger command 18: texture page and surface pixels read back, within a size limit.
#include "debug/debug_images.h"

#include <cstdlib>

#include "graphics/surfaces.h"
#include "graphics/texture_pages.h"
#include "graphics/transforms.h"

namespace {

// One image: texture index, surface id, sizes and pixels, or -1 when the
// texture, the surface or the device is missing or the read fails.
void WriteImage(DebugWriter& out, uint32_t id, bool texturePage)
{
    int32_t index = static_cast<int32_t>(id);
    int width = 0, height = 0;
    int32_t texture = -1, surface = -1;
    if (texturePage) {
        if (!GR_Texture_GetSize(index, &width, &height))
            width = height = 0;
        texture = index;
    } else if (const Surface* s = GR_Surface_Get(index); s != nullptr) {
        width = s->width;
        height = s->height;
        texture = s->texture;
        surface = index;
    }
    uint32_t* pixels = nullptr;
    if (width > 0 && height > 0 && int64_t(width) * height <= DEBUG_IMAGE_MAX_PIXELS)
        pixels = texturePage ? Render_ReadTexture(GR_Texture_GetDevice(index), 0, 0, width, height)
                             : GR_Surface_ReadPixels(index, 0, 0, width, height);
    if (pixels == nullptr) {
        out.S32(-1);
        return;
    }
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    out.S32(texture);
    out.S32(surface);
    out.U32(static_cast<uint32_t>(width));
    out.U32(static_cast<uint32_t>(height));
    out.U32(static_cast<uint32_t>(bytes));
    out.Put(pixels, bytes);
    std::free(pixels);
}

}  // namespace

DebugReadResult Debug_Images(DebugReader& args, DebugWriter& out)
{
    int32_t n = 0;
    if (!args.S32(&n) || n < 0 || !args.Fits(static_cast<uint32_t>(n), 8))
        return DebugReadResult::Short;
    out.U32(static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        uint32_t id = 0, texturePage = 0;
        args.U32(&id);
        args.U32(&texturePage);
        WriteImage(out, id, texturePage != 0);
    }
    return DebugReadResult::Done;
}
