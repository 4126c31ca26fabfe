// The networking module: registration of the network built-ins, the
// network frame phase, its events and the closing of every socket at the
// end of a game.
#pragma once

#include "script/module.h"

extern const KinetModule g_NetworkModule;
