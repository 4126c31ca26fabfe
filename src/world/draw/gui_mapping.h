// A window position in GUI-layer coordinates: the letterbox offset taken
// off and the rest scaled to the GUI size (unscaled while the GUI follows
// the back buffer).
#pragma once

#include <cstdint>

void Gui_WindowToGui(int32_t x, int32_t y, int32_t* guiX, int32_t* guiY);
