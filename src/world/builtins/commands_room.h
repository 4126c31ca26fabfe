// The room and game built-ins and the save-game rows of the Game family.
#pragma once

#include "script/function_registry.h"
#include "world/room_commands.h"

#include <cstdint>

/// game_load, game_save, game_save_buffer and game_load_buffer, installed
/// by the save-game module before the family registers; a null one reports
/// that saving is not available.
struct SaveGameBuiltins {
    TBuiltinFunction load = nullptr;
    TBuiltinFunction save = nullptr;
    TBuiltinFunction saveBuffer = nullptr;
    TBuiltinFunction loadBuffer = nullptr;
};
void Commands_SetSaveGameBuiltins(const SaveGameBuiltins& builtins);
/// The four rows of the Game family that call the installed save-game
/// built-ins.
BUILTIN(F_GameLoadRow);
BUILTIN(F_GameSaveRow);
BUILTIN(F_GameSaveBufferRow);
BUILTIN(F_GameLoadBufferRow);
