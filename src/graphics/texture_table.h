// The texture table: one entry per texture (a page image of the package or
// pixels made at run time), holding its size and, while a device exists,
// its device texture. Freed entries are reused, lowest id first.
#pragma once

#include <cstdint>

struct DeviceTexture;

/// Table index of a new texture made from an encoded page image of at most
/// `maxBytes` bytes; -1 when it cannot be decoded or its size is unusable.
/// Without a device the entry only records the image size.
int TextureTable_CreateFromPage(const uint8_t* image, uint32_t maxBytes, int unused, uint32_t flags);
/// Table index of a new width x height texture from 0xAARRGGBB pixels (null
/// pixels: transparent); -1 when a side is not in 1..kTextureMaxSide.
/// Without a device the entry only records the size.
int TextureTable_CreateFromPixels(int width, int height, const uint32_t* pixels);
/// Rewrites a rectangle of an entry's device texture from `pixels` (row
/// length w); the rectangle is clipped to the texture.
void TextureTable_WritePixels(int id, int x, int y, int w, int h, const uint32_t* pixels);
/// Frees a run-time or page texture; nothing for an id that is not live.
/// The id may be given to a later texture.
void TextureTable_Free(int id);
/// Largest texture side (what the packed size word of a texture holds).
constexpr int kTextureMaxSide = 8192;
bool TextureTable_Exists(int id);
/// The entry's device texture; null without one.
DeviceTexture* TextureTable_Device(int id);
/// Width and height of an entry; false when there is none.
bool TextureTable_Size(int id, int* width, int* height);
/// An empty texture of width x height (a render target); -1 for a size
/// outside 1..16384. Freed entries are reused.
int TextureTable_Create(int width, int height);
/// Frees an entry and its device texture; the id stops existing.
void TextureTable_Free(int id);
/// Frees every entry (and its device texture) and forgets the pages.
void TextureTable_FreeAll();
/// Changes with every TextureTable_FreeAll: an id kept from another
/// generation names nothing of its owner's any more.
uint32_t TextureTable_Generation();
/// Points the texture-page hooks at this table.
void TextureTable_Install();
