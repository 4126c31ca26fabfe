// Texture table entries: page images decoded from the package and textures
// made from pixels at run time.
#include "graphics/texture_table.h"

#include <cstring>
#include <vector>

#include "core/console.h"
#include "core/hook_table.h"
#include "graphics/images/image_decode.h"
#include "graphics/batch.h"
#include "graphics/render_device.h"
#include "graphics/render_targets.h"
#include "graphics/texture_pages.h"
#include "graphics/tile_images.h"

namespace {

struct TextureSlot {
    DeviceTexture* device = nullptr;
    int width = 0, height = 0;        // the image's size, as asked
    int texWidth = 0, texHeight = 0;  // the sides the texture was made at
    bool valid = false;
};
// Never destroyed at exit: sprites, backgrounds and fonts that outlive the
// run free their textures through it. TextureTable_FreeAll empties it.
std::vector<TextureSlot>& s_textures = *new std::vector<TextureSlot>();
uint32_t s_generation = 0;

int Store(const TextureSlot& slot)
{
    for (size_t i = 0; i < s_textures.size(); ++i)
        if (!s_textures[i].valid) {
            s_textures[i] = slot;
            return static_cast<int>(i);
        }
    s_textures.push_back(slot);
    return static_cast<int>(s_textures.size()) - 1;
}

}  // namespace

int TextureTable_MaxSide()
{
    int side = Render_Device().MaxTextureSide();
    return side > 0 ? side : kTextureFallbackSide;
}

bool TextureTable_SidesFit(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    if (width <= kTextureFallbackSide && height <= kTextureFallbackSide)
        return true;
    int64_t side = TextureTable_MaxSide();
    return width <= side && height <= side;
}

int TextureTable_FitSide(int side)
{
    if (side <= kTextureFallbackSide)
        return side;
    int most = TextureTable_MaxSide();
    return side < most ? side : most;
}

bool TextureTable_Exists(int id)
{
    return id >= 0 && static_cast<size_t>(id) < s_textures.size() && s_textures[id].valid;
}

DeviceTexture* TextureTable_Device(int id) { return TextureTable_Exists(id) ? s_textures[id].device : nullptr; }

int TextureTable_CreateFromPage(const uint8_t* image, uint32_t maxBytes, int, uint32_t)
{
    int w = -1, h = -1;
    if (image == nullptr || !Image_ReadPNGSize(image, maxBytes, &w, &h)) {
        DebugConsole->Output("Texture page image cannot be decoded\n");
        return -1;
    }
    if (!TextureTable_SidesFit(w, h)) {
        DebugConsole->Output("Texture page image has an unusable size\n");
        return -1;
    }
    TextureSlot slot{nullptr, w, h, w, h, true};
    DecodedImage decoded;
    if (!Image_DecodePNG(image, maxBytes, &decoded)) {
        DebugConsole->Output("Texture page image cannot be decoded\n");
        return -1;
    }
    slot.device = Render_Device().CreateTexture(slot.width, slot.height, decoded.pixels.data());
    return Store(slot);
}

int TextureTable_CreateFromPixels(int width, int height, const uint32_t* pixels)
{
    if (width <= 0 || height <= 0)
        return -1;
    // A side past the device's largest is cut to it: the texture holds the
    // image's top-left part, and drawing steps through it by the texture's
    // own texel size, so the image keeps its size.
    TextureSlot slot{nullptr, width, height, TextureTable_FitSide(width), TextureTable_FitSide(height), true};
    std::vector<uint32_t> part;
    if (pixels != nullptr && slot.texWidth < width) {
        part.resize(static_cast<size_t>(slot.texWidth) * slot.texHeight);
        for (int row = 0; row < slot.texHeight; ++row)
            std::memcpy(&part[static_cast<size_t>(row) * slot.texWidth], pixels + static_cast<size_t>(row) * width,
                        static_cast<size_t>(slot.texWidth) * 4);
        pixels = part.data();
    }
    slot.device = Render_Device().CreateTexture(slot.texWidth, slot.texHeight, pixels);
    return Store(slot);
}

void TextureTable_WritePixels(int id, int x, int y, int w, int h, const uint32_t* pixels)
{
    if (!TextureTable_Exists(id) || s_textures[id].device == nullptr)
        return;
    const TextureSlot& t = s_textures[id];
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x + w > t.texWidth ? t.texWidth : x + w, y1 = y + h > t.texHeight ? t.texHeight : y + h;
    if (x1 <= x0 || y1 <= y0)
        return;
    TileImages_Forget(t.device);
    std::vector<uint32_t> part(static_cast<size_t>(x1 - x0) * (y1 - y0));
    for (int row = y0; row < y1; ++row)
        std::memcpy(&part[static_cast<size_t>(row - y0) * (x1 - x0)], pixels + static_cast<size_t>(row - y) * w + (x0 - x),
                    static_cast<size_t>(x1 - x0) * 4);
    Render_Device().WriteTexture(t.device, x0, y0, x1 - x0, y1 - y0, part.data());
}

void TextureTable_Free(int id)
{
    if (!TextureTable_Exists(id))
        return;
    TextureSlot& t = s_textures[id];
    // Quads still waiting in the batch may sample this texture.
    if (t.device != nullptr)
        FlushBatch();
    Render_ForgetRenderTarget(t.device);
    if (t.device != nullptr) {
        TileImages_Forget(t.device);
        Render_Device().FreeTexture(t.device);
    }
    t = TextureSlot();
}

bool TextureTable_Size(int id, int* width, int* height)
{
    if (!TextureTable_Exists(id))
        return false;
    *width = s_textures[id].width;
    *height = s_textures[id].height;
    return true;
}

bool TextureTable_TextureSize(int id, int* width, int* height)
{
    if (!TextureTable_Exists(id))
        return false;
    *width = s_textures[id].texWidth;
    *height = s_textures[id].texHeight;
    return true;
}

bool TextureTable_TexelSize(int id, float* u, float* v)
{
    int w = 0, h = 0;
    if (!TextureTable_TextureSize(id, &w, &h))
        return false;
    *u = 1.0f / static_cast<float>(w);
    *v = 1.0f / static_cast<float>(h);
    return true;
}

int TextureTable_Create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return -1;
    // A render target is made at its exact size; one no device texture can
    // hold keeps its entry without one, and so cannot be drawn into.
    TextureSlot slot{nullptr, width, height, width, height, true};
    if (TextureTable_SidesFit(width, height))
        slot.device = Render_Device().CreateTexture(width, height, nullptr);
    return Store(slot);
}

void TextureTable_FreeAll()
{
    FlushBatch();
    TileImages_Clear();
    IRenderDevice& device = Render_Device();
    for (TextureSlot& t : s_textures) {
        Render_ForgetRenderTarget(t.device);
        if (t.device != nullptr)
            device.FreeTexture(t.device);
    }
    s_textures.clear();
    Texture_ClearPages();
    ++s_generation;
}

uint32_t TextureTable_Generation() { return s_generation; }

void TextureTable_Install()
{
    TextureTableHooks textures;
    textures.exists = TextureTable_Exists;
    textures.deviceTexture = TextureTable_Device;
    textures.createFromPage = TextureTable_CreateFromPage;
    textures.create = TextureTable_Create;
    textures.free = TextureTable_Free;
    textures.size = TextureTable_Size;
    Hooks_Install(GR_TextureTableHooks(), textures, "graphics");
}
