// Resolution of texture values through the live texture table and the
// loaded page entries; a made-up number is never read through.
#include "graphics/texture_value.h"

#include "graphics/render_device.h"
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

bool Texture_ResolveChoice(intptr_t value, TextureChoice* out)
{
    *out = TextureChoice{};
    if (value >= 0 && value <= 16384 && GR_Texture_Exists(static_cast<int>(value))) {
        out->texture = static_cast<int>(value);
        return true;
    }
    // A page-entry value is an address; only loaded entries are read.
    if (value <= 16384 || !Texture_IsPageEntry(reinterpret_cast<const void*>(value)))
        return false;
    out->entry = reinterpret_cast<const TexturePageEntry*>(value);
    out->texture = out->entry->texturePage;
    DeviceTexture* dt = GR_Texture_GetDevice(out->texture);
    if (dt != nullptr) {
        int w = 1, h = 1;
        Render_Device().GetTextureSize(dt, &w, &h);
        out->pageWidth = static_cast<float>(w);
        out->pageHeight = static_cast<float>(h);
    }
    return true;
}

void Texture_MapUV(const TextureChoice& choice, float* u, float* v)
{
    const TexturePageEntry* e = choice.entry;
    if (e == nullptr)
        return;
    *u = (e->targetWidth * *u + e->sourceX) / choice.pageWidth;
    *v = (e->targetHeight * *v + e->sourceY) / choice.pageHeight;
}
