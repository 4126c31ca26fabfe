// TPAG and TXTR readers: texture pages become textures and every page entry
// is rewritten in place to name its texture.
#include "graphics/texture_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_view.h"
#include "core/console.h"

namespace {

TextureTableHooks s_hooks;
std::vector<TexturePageEntry*> s_entries;  // sorted by address after loading
std::vector<int> s_pages;

}  // namespace

TextureTableHooks& GR_TextureTableHooks() { return s_hooks; }

bool GR_Texture_Exists(int id)
{
    return s_hooks.exists(id);
}

DeviceTexture* GR_Texture_GetDevice(int id)
{
    return GR_Texture_Exists(id) ? s_hooks.deviceTexture(id) : nullptr;
}

int GR_Texture_CreateTarget(int width, int height)
{
    return s_hooks.create(width, height);
}

void GR_Texture_Free(int id)
{
    s_hooks.free(id);
}

bool GR_Texture_GetSize(int id, int* width, int* height)
{
    return GR_Texture_Exists(id) && s_hooks.size(id, width, height);
}

void Texture_ClearPages()
{
    s_entries.clear();
    s_pages.clear();
}

bool Texture_LoadEntries(const uint8_t* payload, uint64_t length, uint8_t* image, uint64_t imageSize)
{
    s_entries.clear();
    if (length < 4)
        return false;
    ByteView list{payload, length};
    uint32_t count = list.U32(0);
    if (count > (length - 4) / 4)
        return false;
    s_entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = list.U32(4 + 4ull * i);
        if (offset == 0 || offset > imageSize || imageSize - offset < sizeof(TexturePageEntry))
            continue;
        s_entries.push_back(reinterpret_cast<TexturePageEntry*>(image + offset));
    }
    std::sort(s_entries.begin(), s_entries.end());
    return true;
}

bool Texture_LoadPages(const uint8_t* payload, uint64_t length, uint8_t* image, uint64_t imageSize)
{
    s_pages.clear();
    if (length < 4)
        return false;
    ByteView list{payload, length};
    ByteView view{image, imageSize};
    uint32_t count = list.U32(0);
    if (count > (length - 4) / 4)
        return false;
    s_pages.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t record = list.U32(4 + 4ull * i);
        if (record == 0 || !view.Has(record, 8))
            continue;
        uint32_t flags = view.U32(record);
        uint32_t imageOffset = view.U32(record + 4ull);
        if (imageOffset == 0 || imageOffset >= imageSize)
            continue;
        // The page image cannot extend past the package.
        uint64_t bound = std::min<uint64_t>({imageSize - imageOffset, length, UINT32_MAX});
        s_pages[i] = s_hooks.createFromPage(image + imageOffset, static_cast<uint32_t>(bound), 0, flags & 1);
    }
    for (TexturePageEntry* e : s_entries) {
        int16_t page;
        std::memcpy(&page, &e->texturePage, 2);
        if (page >= 0 && static_cast<uint32_t>(page) < count) {
            int16_t id = static_cast<int16_t>(s_pages[page] & 0xFFFF);
            std::memcpy(&e->texturePage, &id, 2);
        } else {
            DebugConsole->Output("what!!!!\n");
        }
    }
    return true;
}

int Texture_PageTexture(int page)
{
    return page >= 0 && page < static_cast<int>(s_pages.size()) ? s_pages[page] : -1;
}

int Texture_PageCount()
{
    return static_cast<int>(s_pages.size());
}

bool Texture_IsPageEntry(const void* p)
{
    auto* e = static_cast<TexturePageEntry*>(const_cast<void*>(p));
    return std::binary_search(s_entries.begin(), s_entries.end(), e);
}
