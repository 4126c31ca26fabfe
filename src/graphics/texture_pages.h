// Texture pages of the game package (TPAG entries placed on TXTR pages) and
// the texture-table services the 2D code needs from the texture table.
#pragma once

#include <cstdint>

struct DeviceTexture;

/// Largest frame side a page entry describes: its sizes are 16-bit, which
/// also keeps a frame's pixel count within 32-bit index arithmetic.
constexpr int kPageEntryMaxSide = 32767;
inline bool PageEntry_SidesFit(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kPageEntryMaxSide && height <= kPageEntryMaxSide;
}

/// One texture-page entry, 22 bytes in the package, read in place.
#pragma pack(push, 1)
struct TexturePageEntry {
    int16_t sourceX, sourceY, sourceWidth, sourceHeight;
    int16_t targetX, targetY, targetWidth, targetHeight;
    int16_t frameWidth, frameHeight;
    int16_t texturePage;  // page index in the file, texture id after loading
};
#pragma pack(pop)
static_assert(sizeof(TexturePageEntry) == 22, "package layout");

/// The texture table, installed by its owner. In its null row no texture id
/// is valid and pages create no textures.
struct TextureTableHooks {
    static constexpr const char* kName = "texture table";
    bool (*exists)(int id) = [](int) { return false; };
    DeviceTexture* (*deviceTexture)(int id) = [](int) -> DeviceTexture* { return nullptr; };
    /// Creates a texture from an encoded page image; returns its id or -1.
    int (*createFromPage)(const uint8_t* image, uint32_t maxBytes, int unused, uint32_t flags) =
        [](const uint8_t*, uint32_t, int, uint32_t) { return -1; };
    /// An empty render-target texture; its id or -1.
    int (*create)(int width, int height) = [](int, int) { return -1; };
    void (*free)(int id) = [](int) {};
    bool (*size)(int id, int* width, int* height) = [](int, int*, int*) { return false; };
};
/// The table the texture functions read.
TextureTableHooks& GR_TextureTableHooks();
bool GR_Texture_Exists(int id);
DeviceTexture* GR_Texture_GetDevice(int id);
/// A render-target texture of width x height; -1 when refused.
int GR_Texture_CreateTarget(int width, int height);
void GR_Texture_Free(int id);
/// Size of a table entry; false when there is none.
bool GR_Texture_GetSize(int id, int* width, int* height);

/// TPAG reader: remembers the entry list (payload of `length` bytes inside
/// the package `image` of `imageSize` bytes). Entries outside the image are
/// dropped. Returns false for a malformed list.
bool Texture_LoadEntries(const uint8_t* payload, uint64_t length, uint8_t* image, uint64_t imageSize);
/// TXTR reader: creates each page's texture and rewrites the page id of
/// every remembered entry. Returns false for a malformed page list.
bool Texture_LoadPages(const uint8_t* payload, uint64_t length, uint8_t* image, uint64_t imageSize);
/// Texture id of page n, -1 when none.
int Texture_PageTexture(int page);
int Texture_PageCount();
/// True when `p` is the address of a loaded texture-page entry; script
/// texture values are checked with it before use.
bool Texture_IsPageEntry(const void* p);
/// Forgets the entries and pages (a new package load).
void Texture_ClearPages();
