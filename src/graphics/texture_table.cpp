// Texture table entries and PNG decoding of texture pages.
#include "graphics/texture_table.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "core/console.h"
#include "graphics/render_device.h"
#include "graphics/render_targets.h"
#include "graphics/texture_pages.h"

namespace {

struct TextureSlot {
    DeviceTexture* device = nullptr;
    int width = 0, height = 0;
    bool used = true;
};
std::vector<TextureSlot> s_textures;

// Pages larger than this are refused rather than allocated.
constexpr uint32_t kMaxPageSide = 16384;

}  // namespace

bool TextureTable_Exists(int id) { return id >= 0 && static_cast<size_t>(id) < s_textures.size() && s_textures[id].used; }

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

int TextureTable_Create(int width, int height)
{
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxPageSide) || height > static_cast<int>(kMaxPageSide))
        return -1;
    TextureSlot slot;
    slot.width = width;
    slot.height = height;
    if (IRenderDevice* device = GR_GetDevice())
        slot.device = device->CreateTexture(width, height, nullptr);
    // Freed entries are taken again, so surfaces made every frame do not grow the table.
    for (size_t i = 0; i < s_textures.size(); ++i)
        if (!s_textures[i].used) {
            s_textures[i] = slot;
            return static_cast<int>(i);
        }
    s_textures.push_back(slot);
    return static_cast<int>(s_textures.size()) - 1;
}

void TextureTable_Free(int id)
{
    if (!TextureTable_Exists(id))
        return;
    TextureSlot& t = s_textures[id];
    D3D_ForgetRenderTarget(t.device);
    if (t.device != nullptr)
        if (IRenderDevice* device = GR_GetDevice())
            device->FreeTexture(t.device);
    t = TextureSlot();
    t.used = false;
}

void TextureTable_FreeAll()
{
    IRenderDevice* device = GR_GetDevice();
    for (TextureSlot& t : s_textures) {
        D3D_ForgetRenderTarget(t.device);
        if (t.device != nullptr && device != nullptr)
            device->FreeTexture(t.device);
    }
    s_textures.clear();
    Texture_ClearPages();
}

void TextureTable_Install()
{
    TextureTableHooks textures;
    textures.exists = TextureTable_Exists;
    textures.deviceTexture = TextureTable_Device;
    textures.createFromPage = TextureTable_CreateFromPage;
    textures.create = TextureTable_Create;
    textures.free = TextureTable_Free;
    textures.size = TextureTable_Size;
    GR_SetTextureTableHooks(textures);
}
