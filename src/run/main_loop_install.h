// The main loop, rooms and transitions as start-up sees them.
#pragma once

#include "script/module.h"

/// Tick hook, room steps, the room and game built-ins and
/// the game-wide variables over rooms, frames and async events.
extern const KinetModule g_MainLoopModule;
