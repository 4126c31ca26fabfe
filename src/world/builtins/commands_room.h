// Room and game commands: they only record the pending room change, which
// the main loop carries out between frames.
#pragma once

#include <cstdint>

void Command_RoomGoto(int32_t room);
void Command_RoomPrevious();
void Command_RoomNext();
void Command_RoomRestart();
void Command_EndGame();
void Command_RestartGame();

/// Registers the room and game command built-ins.
void Commands_RegisterRoomFunctions();
