// A script's texture value: a texture-table id, or the address of a loaded
// texture-page entry (whose page's texture is meant); -1 is no texture.
#pragma once

#include <cstdint>

struct DeviceTexture;

/// The device texture a value names (null: no texture, for -1 and any other
/// value below the page-entry range that is not a live id). False, with
/// nothing to change, for a page entry whose page is not a live texture.
bool Texture_ResolveValue(intptr_t value, DeviceTexture** out);

struct TexturePageEntry;

/// What a primitive draws with: a texture-table id (-1 none) and, for a
/// page-entry value, the entry with its page's size for mapping uv.
struct TextureChoice {
    int texture = -1;
    const TexturePageEntry* entry = nullptr;
    float pageWidth = 1.0f, pageHeight = 1.0f;
};
/// Resolves a texture value through the live table and loaded page entries:
/// false (choice untextured) for a value that names neither, or -1.
bool Texture_ResolveChoice(intptr_t value, TextureChoice* out);
/// (u, v) mapped into the entry's place on its page; unchanged without one.
void Texture_MapUV(const TextureChoice& choice, float* u, float* v);
