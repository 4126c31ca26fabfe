// Room and game commands: they only record the pending room change, which
// the main loop carries out between frames.
#pragma once

#include "script/function_registry.h"

#include <cstdint>

void Command_RoomGoto(int32_t room);
void Command_RoomPrevious();
void Command_RoomNext();
void Command_RoomRestart();
void Command_EndGame();
void Command_RestartGame();

/// Reports the message followed by the number in decimal.
void Command_ErrorWithNumber(const char* message, int32_t number, bool fatal);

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

/// Registers the room and game command built-ins.