// Window positions mapped to GUI-layer coordinates.
#include "world/draw/gui_mapping.h"

#include <cmath>

#include "graphics/display.h"
#include "graphics/window_scaling.h"
#include "world/draw/room_draw.h"

namespace {

// Maps one axis at a time, assuming equal bars on both sides: back 1000, offset 100 and gui 400
// leave a span of 800 and a scale of 0.5, so raw 300 becomes 100.
int32_t ToGui(int32_t raw, float gui, int32_t back, int32_t offset)
{
    float span = static_cast<float>(back - 2 * offset);
    float scale = gui < 0 || span <= 0 ? 1.0f : gui / span;
    // Floor keeps positions inside the left or top bar below zero.
    return static_cast<int32_t>(std::floor(static_cast<float>(raw - offset) * scale));
}

}  // namespace

void Gui_WindowToGui(int32_t x, int32_t y, int32_t* guiX, int32_t* guiY)
{
    const AppSurfaceRect box = GR_GetAppSurfaceRect();
    const DisplayState& d = GR_Display();
    const GuiState& gui = Room_Gui();
    *guiX = ToGui(x, gui.width, d.backWidth, box.left);
    *guiY = ToGui(y, gui.height, d.backHeight, box.top);
}
