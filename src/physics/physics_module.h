// The physics subsystem's module: the "Physics.." family and the phy_*
// variables.
#pragma once

#include "script/module.h"

extern const KinetModule g_PhysicsModule;
