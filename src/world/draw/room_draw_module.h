// The room drawing module descriptor (listed in run/modules.cpp).
#pragma once

#include "script/module.h"

extern const KinetModule g_RoomDrawModule;
