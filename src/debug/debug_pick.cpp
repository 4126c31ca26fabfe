// Picking: read while the game is paused, when no frame latches the input,
// so the button and pointer come from the window side as they are now.
#include "debug/debug_pick.h"

#include "debug/debug_session.h"
#include "graphics/window_scaling.h"
#include "input/input_state.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"

void Debug_PickInstance()
{
    DebugSession& s = Debug_Session();
    const WindowInput& window = IO_Window();
    bool down = window.mouse.down[0] != 0;
    if (down == s.pickButtonDown)
        return;
    s.pickButtonDown = down;
    if (!down)
        return;
    s.pickedId = -1;
    int x = 0, y = 0;
    GR_Window_ToRoom(window.mouseX, window.mouseY, &x, &y);
    CRoom* room = Run_GetCurrentRoom();
    for (CInstance* i = room != nullptr ? room->active.head : nullptr; i != nullptr; i = i->Next()) {
        if (i->markedForDestruction || i->deactivated)
            continue;
        i->EnsureBoundingBox();
        if (i->CollisionPoint(static_cast<float>(x), static_cast<float>(y), true)) {
            s.pickedId = i->id;
            return;
        }
    }
}
