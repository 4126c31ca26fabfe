// Where the pointer is beyond the window: in the room (through the views and
// the window scaling) and in the GUI layer. Both need the renderer and the
// room, which sit above input, so room drawing installs one table of
// mappings; until then room and GUI positions are window positions.
#pragma once

#include <cstdint>

/// A device's latched pointer in window pixels: device 0 is the window's
/// mouse, the others (not fed here) read 0, 0.
void IO_DeviceWindowPosition(int device, int* x, int* y);

/// Window positions mapped into the room and the GUI layer; the null row
/// leaves them as they are (window pixels).
struct MouseMappingHooks {
    static constexpr const char* kName = "mouse mapping";
    /// A window position in the room (rx, ry hold the window position).
    void (*windowToRoom)(int wx, int wy, int* rx, int* ry) = [](int, int, int*, int*) {};
    /// Device 0..9's pointer in the room (0, 0 for other devices).
    void (*deviceToRoom)(int device, int* x, int* y) = IO_DeviceWindowPosition;
    /// A window position in the GUI layer (guiX, guiY hold the position).
    void (*windowToGui)(int32_t x, int32_t y, int32_t* guiX, int32_t* guiY) = [](int32_t, int32_t, int32_t*, int32_t*) {};
};

/// The table the position functions read.
MouseMappingHooks& IO_MouseMapping();

/// Device 0's position in the room (mouse_x, mouse_y).
void IO_MouseRoomPosition(int* x, int* y);
/// A device's pointer in the room; devices outside 0..9 read 0, 0.
void IO_DeviceRoomPosition(int device, int* x, int* y);
/// A window position in the GUI layer.
void IO_WindowToGui(int32_t x, int32_t y, int32_t* guiX, int32_t* guiY);
