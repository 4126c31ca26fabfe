// Pixels of a package image read back from its texture page.
#pragma once

#include <cstdint>
#include <vector>

struct TexturePageEntry;

/// The whole (untrimmed) frame of a texture-page entry as 0xAARRGGBB words,
/// frame width x frame height, transparent where the page stores nothing;
/// false without a device or when the entry does not lie on its page.
bool PageEntry_ReadPixels(const TexturePageEntry* entry, std::vector<uint32_t>* out);
