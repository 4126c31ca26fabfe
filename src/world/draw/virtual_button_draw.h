// The visible virtual buttons drawn over the whole back buffer as opaque
// white rectangles, after the room and its GUI layer.
#pragma once

#include "input/virtual_buttons.h"

/// The drawing hooks room drawing installs in input.
VirtualButtonDrawHooks RoomDraw_VirtualButtonDrawHooks();
