// The save games' part of start-up: their built-ins and the queued load
// applied at the start of every frame step.
#pragma once

#include "script/module.h"

extern const KinetModule g_SaveGameModule;
