// The game-run state's built-in variables, as a module with no steps.
#pragma once

#include "script/module.h"

extern const KinetModule g_GameModule;
