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

/// Reports the message followed by the number in decimal.
void Command_ErrorWithNumber(const char* message, int32_t number, bool fatal);
