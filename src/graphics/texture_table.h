// The texture table: one entry per texture made from an encoded page image
// (PNG), holding its size and, while a device exists, its device texture.
#pragma once

#include <cstdint>

struct DeviceTexture;

/// Table index of a new texture made from an encoded page image of at most
/// `maxBytes` bytes; -1 when it cannot be decoded or its size is unusable.
/// Without a device the entry only records the image size.
int TextureTable_CreateFromPage(const uint8_t* image, uint32_t maxBytes, int unused, uint32_t flags);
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
/// Points the texture-page hooks at this table.
void TextureTable_Install();
