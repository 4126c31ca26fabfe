// The save-game built-ins of the Game family.
#pragma once

#include "script/function_registry.h"

BUILTIN(F_GameSave);
BUILTIN(F_GameLoad);
BUILTIN(F_GameSaveBuffer);
BUILTIN(F_GameLoadBuffer);

/// Hands the four built-ins to the Game family before it registers.
void SaveGameBuiltins_Install();
