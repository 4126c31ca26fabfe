// The pointer's room and GUI positions through the table room drawing installs.
#include "input/mouse_mapping.h"

#include "input/input_state.h"

namespace {
// Answers position queries by forwarding them to one replaceable table, so callers need not know
// whether room drawing has installed its mappings yet.
MouseMappingHooks s_mapping;
}  // namespace

MouseMappingHooks& IO_MouseMapping() { return s_mapping; }

void IO_DeviceWindowPosition(int device, int* x, int* y)
{
    const InputState& f = IO_Frame();
    *x = device == 0 ? f.mouseX : 0;
    *y = device == 0 ? f.mouseY : 0;
}

void IO_MouseRoomPosition(int* x, int* y)
{
    // The outputs are filled with the window position before the call because the default mapping
    // writes nothing.
    const InputState& f = IO_Frame();
    *x = f.mouseX;
    *y = f.mouseY;
    s_mapping.windowToRoom(f.mouseX, f.mouseY, x, y);
}

void IO_DeviceRoomPosition(int device, int* x, int* y)
{
    s_mapping.deviceToRoom(device, x, y);
}

void IO_WindowToGui(int32_t x, int32_t y, int32_t* guiX, int32_t* guiY)
{
    *guiX = x;
    *guiY = y;
    // Here too the outputs already hold the input position, which a mapping may leave untouched.
    s_mapping.windowToGui(x, y, guiX, guiY);
}
