// The cursor in window client pixels is scaled from the back buffer to the
// room's (or first visible view port's) size, which is how the overlay's
// close button and toggles are placed.
#include "run/overlay_pointer.h"

#include "graphics/debug_overlay.h"
#include "graphics/render_device.h"
#include "input/input_state.h"
#include "script/startup_registry.h"
#include "world/room.h"
#include "world/room_state.h"

bool OverlayPointer_Read(int* x, int* y)
{
    int backW = 0, backH = 0;
    Render_Device().GetBackBufferSize(&backW, &backH);
    int r = backW, s = backH;
    if (const CRoom* room = Run_GetCurrentRoom()) {
        if (room->viewsEnabled && room->views[0].visible) {
            r = room->views[0].wport;
            s = room->views[0].hport;
        } else {
            r = room->width;
            s = room->height;
        }
    }
    const InputState& frame = IO_Frame();
    *x = backW > 0 ? static_cast<int>(static_cast<long long>(frame.mouseX) * r / backW) : frame.mouseX;
    *y = backH > 0 ? static_cast<int>(static_cast<long long>(frame.mouseY) * s / backH) : frame.mouseY;
    return IO_MouseReleased(1, 0);
}

void OverlayPointer_Install()
{
    Hooks_Set(DebugOverlay_Hooks(), &OverlayHooks::pointer, OverlayPointer_Read, "window");
}
