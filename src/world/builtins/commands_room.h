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
void F_GameLoadRow(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GameSaveRow(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GameSaveBufferRow(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GameLoadBufferRow(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
