// Texture table entries and PNG decoding of texture pages.
#include "graphics/texture_table.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "core/console.h"
#include "graphics/render_device.h"
#include "graphics/texture_pages.h"

namespace {

struct TextureSlot {
    DeviceTexture* device = nullptr;
    int width = 0, height = 0;
    bool freed = false;
};
std::vector<TextureSlot> s_textures;
uint32_t s_generation = 0;

// Pages larger than this are refused rather than allocated.
constexpr uint32_t kMaxPageSide = 16384;

}  // namespace

bool TextureTable_Exists(int id)
{
    return id >= 0 && static_cast<size_t>(id) < s_textures.size() && !s_textures[id].freed;
}

int TextureTable_CreateFromPixels(int width, int height, const uint32_t* pixels)
{
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxPageSide) || height > static_cast<int>(kMaxPageSide))
        return -1;
    TextureSlot slot;
    slot.width = width;
    slot.height = height;
    if (IRenderDevice* device = GR_GetDevice())
        slot.device = device->CreateTexture(width, height, pixels);
    s_textures.push_back(slot);
    return static_cast<int>(s_textures.size()) - 1;
}

void TextureTable_WritePixels(int id, int x, int y, int w, int h, const uint32_t* pixels)
{
    IRenderDevice* device = GR_GetDevice();
    if (!TextureTable_Exists(id) || device == nullptr || s_textures[id].device == nullptr)
        return;
    const TextureSlot& t = s_textures[id];
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x + w > t.width ? t.width : x + w, y1 = y + h > t.height ? t.height : y + h;
    if (x1 <= x0 || y1 <= y0)
        return;
    std::vector<uint32_t> part(static_cast<size_t>(x1 - x0) * (y1 - y0));
    for (int row = y0; row < y1; ++row)
        std::memcpy(&part[static_cast<size_t>(row - y0) * (x1 - x0)], pixels + static_cast<size_t>(row - y) * w + (x0 - x),
                    static_cast<size_t>(x1 - x0) * 4);
    device->WriteTexture(t.device, x0, y0, x1 - x0, y1 - y0, part.data());
}

void TextureTable_Free(int id)
{
    if (!TextureTable_Exists(id))
        return;
    TextureSlot& t = s_textures[id];
    if (t.device != nullptr)
        if (IRenderDevice* device = GR_GetDevice())
            device->FreeTexture(t.device);
    t.device = nullptr;
    t.freed = true;
}

DeviceTexture* TextureTable_Device(int id) { return TextureTable_Exists(id) ? s_textures[id].device : nullptr; }

int TextureTable_CreateFromPage(const uint8_t* image, uint32_t maxBytes, int, uint32_t)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (image == nullptr || !png_image_begin_read_from_memory(&png, image, maxBytes)) {
        DebugConsole->Output("Texture page image cannot be decoded\n");
        return -1;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxPageSide || png.height > kMaxPageSide) {
        png_image_free(&png);
        DebugConsole->Output("Texture page image has an unusable size\n");
        return -1;
    }
    TextureSlot slot;
    slot.width = static_cast<int>(png.width);
    slot.height = static_cast<int>(png.height);
    if (IRenderDevice* device = GR_GetDevice()) {
        png.format = PNG_FORMAT_BGRA;
        std::vector<uint32_t> pixels(static_cast<size_t>(png.width) * png.height);
        if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
            png_image_free(&png);
            DebugConsole->Output("Texture page image cannot be decoded\n");
            return -1;
        }
        slot.device = device->CreateTexture(slot.width, slot.height, pixels.data());
    } else {
        png_image_free(&png);
    }
    s_textures.push_back(slot);
    return static_cast<int>(s_textures.size()) - 1;
}

bool TextureTable_Size(int id, int* width, int* height)
{
    if (!TextureTable_Exists(id))
        return false;
    *width = s_textures[id].width;
    *height = s_textures[id].height;
    return true;
}

void TextureTable_FreeAll()
{
    IRenderDevice* device = GR_GetDevice();
    for (TextureSlot& t : s_textures)
        if (t.device != nullptr && device != nullptr)
            device->FreeTexture(t.device);
    s_textures.clear();
    ++s_generation;
    Texture_ClearPages();
}

uint32_t TextureTable_Generation()
{
    return s_generation;
}

void TextureTable_Install()
{
    TextureTableHooks textures;
    textures.exists = TextureTable_Exists;
    textures.deviceTexture = TextureTable_Device;
    textures.createFromPage = TextureTable_CreateFromPage;
    GR_SetTextureTableHooks(textures);
}
