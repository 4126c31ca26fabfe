// Resolution of texture values through the live texture table and the
// loaded page entries; a made-up number is never read through.
#include "graphics/texture_value.h"

#include "graphics/texture_pages.h"

bool Texture_ResolveValue(intptr_t value, DeviceTexture** out)
{
    *out = nullptr;
    if (value >= 0 && value <= 16384) {
        if (GR_Texture_Exists(static_cast<int>(value)))
            *out = GR_Texture_GetDevice(static_cast<int>(value));
        return true;
    }
    if (value > 16384 && Texture_IsPageEntry(reinterpret_cast<const void*>(value))) {
        const int page = reinterpret_cast<const TexturePageEntry*>(value)->texturePage;
        if (!GR_Texture_Exists(page))
            return false;
        *out = GR_Texture_GetDevice(page);
    }
    return true;
}
