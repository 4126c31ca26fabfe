// Graphics start-up as the start-up sequence runs it: the display mode the
// game options ask for, then the device for the main window.
#pragma once

#include <cstdint>

struct StartupDisplayMode {
    int bits, width, height, frequency;  // -1: leave as it is
};

/// The mode of the options' colour-depth, resolution and frequency codes.
StartupDisplayMode Graphics_DisplayModeOfCodes(int colourCode, int resolutionCode, int frequencyCode);
/// Applies the options' display mode when `setMode` is on, then starts the
/// device (logging "GR_D3D_Init()\n"); false when the device failed.
bool Graphics_Startup(void* window, int width, int height, uint32_t headerFlags, bool setMode, int colourCode,
                      int resolutionCode, int frequencyCode);
