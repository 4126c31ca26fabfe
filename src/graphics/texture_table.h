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
/// pixels: transparent); -1 for a side below 1. The entry keeps the size
/// asked; a side past the device's largest is cut to it in the device
/// texture, which holds the image's top-left part (TextureTable_TexelSize).
/// Without a device the entry only records the size.
int TextureTable_CreateFromPixels(int width, int height, const uint32_t* pixels);
/// Rewrites a rectangle of an entry's device texture from `pixels` (row
/// length w); the rectangle is clipped to the texture.
void TextureTable_WritePixels(int id, int x, int y, int w, int h, const uint32_t* pixels);
/// Frees a run-time or page texture; nothing for an id that is not live.
/// The id may be given to a later texture.
void TextureTable_Free(int id);
/// Largest texture side when the device reports none.
constexpr int kTextureFallbackSide = 8192;
/// Largest texture side: the device's own limit, else kTextureFallbackSide.
/// Asking makes a deferred device.
int TextureTable_MaxSide();
/// True when both sides are in 1..TextureTable_MaxSide(): a device texture
/// can be made at exactly that size. Sides up to
/// kTextureFallbackSide (which GL devices of the last decade all allow) are
/// taken without asking, so a game that never draws still makes no device.
bool TextureTable_SidesFit(int64_t width, int64_t height);
/// `side` cut to the largest texture side (asked only when above
/// kTextureFallbackSide).
int TextureTable_FitSide(int side);
bool TextureTable_Exists(int id);
/// The entry's device texture; null without one.
DeviceTexture* TextureTable_Device(int id);
/// Width and height of an entry (the image's, as asked); false when there is
/// none.
bool TextureTable_Size(int id, int* width, int* height);
/// The sides the device texture was made at: the image's own unless a side
/// was cut to the device's largest; false when there is no entry.
bool TextureTable_TextureSize(int id, int* width, int* height);
/// Texture coordinate step of one image pixel: 1 / TextureTable_TextureSize.
bool TextureTable_TexelSize(int id, float* u, float* v);
/// An empty texture of width x height (a render target) at exactly that
/// size; -1 for a side below 1. Sides no device texture can hold leave the
/// entry without a device texture. Freed entries are reused.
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
