// Start-up display mode from the game options, then graphics start-up.
#include "graphics/graphics_startup.h"

#include "core/console.h"
#include "graphics/display.h"
#include "graphics/display_modes.h"

// Turns the one-based codes of the game options into a display mode and hands that to the display
// before the device is started. A code outside its table, such as 0, leaves its fields at -1.
// Codes 2, 4 and 1 give 32 bits, 1024 x 768 and 60.
StartupDisplayMode Graphics_DisplayModeOfCodes(int colourCode, int resolutionCode, int frequencyCode)
{
    static const int kBits[] = {16, 32};
    static const int kSizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    static const int kRates[] = {60, 70, 85, 100, 120};
    StartupDisplayMode m = {-1, -1, -1, -1};
    if (colourCode >= 1 && colourCode <= 2)
        m.bits = kBits[colourCode - 1];
    if (resolutionCode >= 1 && resolutionCode <= 6) {
        m.width = kSizes[resolutionCode - 1][0];
        m.height = kSizes[resolutionCode - 1][1];
    }
    if (frequencyCode >= 1 && frequencyCode <= 5)
        m.frequency = kRates[frequencyCode - 1];
    return m;
}

bool Graphics_Startup(void* window, int width, int height, uint32_t headerFlags, bool setMode, int colourCode,
                      int resolutionCode, int frequencyCode)
{
    if (setMode) {
        StartupDisplayMode m = Graphics_DisplayModeOfCodes(colourCode, resolutionCode, frequencyCode);
        // Display_SetMode takes width, height, frequency, then bits, unlike the field order of the
        // struct. It runs before GR_D3D_Init.
        Display_SetMode(m.width, m.height, m.frequency, m.bits);
    }
    DebugConsole->Output("GR_D3D_Init()\n");
    return GR_D3D_Init(window, width, height, headerFlags);
}
