// A script's texture value: a texture-table id, or the address of a loaded
// texture-page entry (whose page's texture is meant); -1 is no texture.
#pragma once

#include <cstdint>

struct DeviceTexture;

/// The device texture a value names (null: no texture, for -1 and any other
/// value below the page-entry range that is not a live id). False, with
/// nothing to change, for a page entry whose page is not a live texture.
bool Texture_ResolveValue(intptr_t value, DeviceTexture** out);
