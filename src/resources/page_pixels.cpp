// A texture-page entry's whole frame read back as 0xAARRGGBB pixels.
#include "resources/page_pixels.h"

#include <cstring>

#include "graphics/render_device.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"

bool PageEntry_ReadPixels(const TexturePageEntry* entry, std::vector<uint32_t>* out)
{
    out->clear();
    if (entry == nullptr)
        return false;
    TexturePageEntry e;  // package entries may sit unaligned
    std::memcpy(&e, entry, sizeof e);
    // Only what the device texture holds is read (a texture may be cut to
    // the device's largest side).
    int pw = 0, ph = 0;
    if (!TextureTable_TextureSize(e.texturePage, &pw, &ph))
        return false;
    DeviceTexture* t = TextureTable_Device(e.texturePage);
    int sw = e.sourceWidth, sh = e.sourceHeight, fw = e.frameWidth, fh = e.frameHeight;
    if (t == nullptr || sw <= 0 || sh <= 0 || fw <= 0 || fh <= 0 || e.sourceX < 0 || e.sourceY < 0 ||
        e.sourceX + sw > pw || e.sourceY + sh > ph)
        return false;
    std::vector<uint32_t> part(static_cast<size_t>(sw) * sh);
    if (!Render_Device().ReadTexture(t, e.sourceX, e.sourceY, sw, sh, part.data()))
        return false;
    // The stored rectangle sits at its trimmed offset inside the whole frame.
    out->assign(static_cast<size_t>(fw) * fh, 0);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            int tx = e.targetX + x, ty = e.targetY + y;
            if (tx >= 0 && ty >= 0 && tx < fw && ty < fh)
                (*out)[static_cast<size_t>(ty) * fw + tx] = part[static_cast<size_t>(y) * sw + x];
        }
    return true;
}
