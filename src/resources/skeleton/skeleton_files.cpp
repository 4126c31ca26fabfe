// The host side of the kit's file and page-texture hooks: files come through
// the file sandbox, page images become textures of the texture table.
#include <cstring>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "graphics/texture_table.h"
#include "resources/skeleton/skeleton_kit.h"

namespace {

// Supplies the kit with file bytes and gives atlas pages their textures. A page image comes either
// from memory, announced beforehand through the shared pending record, or from a file on disk. The
// record holds a bare pointer and is not reset after use, so the image must stay alive until the
// record is replaced, and a null image brings the disk path back.
struct SkeletonPendingPage {
    const uint8_t* image = nullptr;
    uint32_t length = 0;
    int32_t width = 0, height = 0;
};
SkeletonPendingPage s_pendingPage;

}  // namespace

void Skeleton_SetPendingPage(const uint8_t* image, uint32_t length, int32_t width, int32_t height)
{
    s_pendingPage = {image, length, width, height};
}

bool Skeleton_ReadFile(const char* path, std::vector<uint8_t>* out)
{
    out->clear();
    if (path == nullptr)
        return false;
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadExistingFile(path, &size);
    if (data == nullptr)
        return false;
    // The bytes are copied so the loaded buffer can be freed at once. An existing but empty file
    // still returns true, with no bytes.
    out->assign(data, data + (size > 0 ? size : 0));
    MemoryManager_Free(data);
    return true;
}

void Skeleton_CreateAtlasPageTexture(SkeletonKitAtlasPage* page, const char* imagePath)
{
    if (page == nullptr)
        return;
    // Set first, so each early return below leaves the page without a texture.
    page->rendererObject = -1;
    if (s_pendingPage.image != nullptr) {
        if (s_pendingPage.length == 0)
            return;
        page->rendererObject = TextureTable_CreateFromPage(s_pendingPage.image, s_pendingPage.length, 0, 0);
        page->width = s_pendingPage.width;
        page->height = s_pendingPage.height;
        return;
    }
    std::vector<uint8_t> bytes;
    if (!Skeleton_ReadFile(imagePath, &bytes) || bytes.empty())
        return;
    const int id = TextureTable_CreateFromPage(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0);
    int width = 0, height = 0;
    if (id < 0 || !TextureTable_Size(id, &width, &height))
        return;
    page->rendererObject = id;
    page->width = width;
    page->height = height;
}

void Skeleton_DisposeAtlasPageTexture(SkeletonKitAtlasPage*) {}
