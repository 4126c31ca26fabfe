// Connects start-up and the main loop to the renderer and the main window:
// window and device steps, the frame cycle of each tick, the message pump,
// the texture pages and the drawing built-ins.
#pragma once

#include <cstdint>

#include "script/module.h"

/// The window, graphics, texture-page and frame steps.
extern const KinetModule g_GraphicsModule;

/// Texture-table index of a new texture made from an encoded page image of
/// at most `maxBytes` bytes; -1 when it cannot be decoded. Without a device
/// the entry only records the image size.
int GraphicsBridge_CreateTextureFromPage(const uint8_t* image, uint32_t maxBytes, int unused, uint32_t flags);
/// Width and height of a texture-table entry; false when there is none.
bool GraphicsBridge_TextureSize(int id, int* width, int* height);
/// Frees every texture of the table.
void GraphicsBridge_FreeTextures();
