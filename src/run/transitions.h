// Room and game transitions between frames: entering and leaving rooms,
// persistent rooms and instances, starting and ending the game.
#pragma once

#include <cstdint>

class CRoom;

void StartRoom(int32_t index, bool gameStart);
void EndRoom(bool gameEnd);
void SwitchRoom(int32_t index);
void StartGame();
void EndGame();
void CarryList_Free();
/// True once a headless run ended after a room's creation code.
bool Run_HeadlessExitTaken();
