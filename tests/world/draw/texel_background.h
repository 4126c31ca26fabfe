// A background for drawing tests whose whole image is one texture page
// filled from given texels.
#pragma once

#include <cstdint>

#include "graphics/transforms.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "resources/background.h"

/// Resets the backgrounds and adds one showing `texels` (w x h, 0xAARRGGBB)
/// through `entry`, which must outlive it. Returns its index; the texture's
/// index goes to `texture` when given.
inline int32_t TexelBackground_Make(const uint32_t* texels, int w, int h, TexturePageEntry& entry, int* texture = nullptr)
{
    TextureTable_Install();
    int made = TextureTable_Create(w, h);
    Render_WriteTexture(texels, GR_Texture_GetDevice(made), 0, 0, w, h);
    const auto side = [](int v) { return static_cast<int16_t>(v); };
    entry = TexturePageEntry{0, 0, side(w), side(h), 0, 0, side(w), side(h), side(w), side(h), static_cast<int16_t>(made)};
    Background_Init();
    int32_t index = Background_AddNew();
    CBackground* b = Background_Get(index);
    b->pageEntry = &entry;
    b->width = w;
    b->height = h;
    if (texture != nullptr)
        *texture = made;
    return index;
}
