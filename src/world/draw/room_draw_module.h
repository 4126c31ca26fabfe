// The room drawing module descriptor (listed in run/modules.cpp).
#pragma once

#include "input/mouse_mapping.h"
#include "script/module.h"

extern const KinetModule g_RoomDrawModule;

/// The room and GUI mappings of the pointer that room drawing installs in input.
MouseMappingHooks RoomDraw_MouseMapping();
