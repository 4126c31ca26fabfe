// Textures of one repeat of a tiled image, for drawing many repeats with
// repeat addressing: a page entry's frame copied out of its texture page
// (its margins clear), kept while the page lives; a whole texture stands
// for itself.
#pragma once

struct DeviceTexture;
struct TexturePageEntry;

/// What the image of one repeat of a page entry's frame is: its size in
/// texels (the untrimmed frame's), whether it gives texel for texel what
/// the frame's quad samples (no resampling), and whether it holds clear
/// margins the frame's quad does not cover.
struct TileImage {
    int width = 0, height = 0;
    bool exact = true;
    bool margins = false;
};
TileImage TileImages_Describe(const TexturePageEntry& e);
/// The frame of `e` as a texture of its own (the entry's texture itself
/// when the frame is all of it), made on first use and kept (a bounded
/// number of texels in all) until its page goes; null when none can be
/// made. Takes a TexturePageEntry.
DeviceTexture* TileImages_Get(const void* entry);
/// Drops the images copied from `page` (before it is freed or rewritten).
void TileImages_Forget(DeviceTexture* page);
/// Drops every image (before the textures and the device go).
void TileImages_Clear();
