// The running game's room state: the pending room change, the current room
// and the run-time rooms entered so far.
#pragma once

#include <cstdint>

class CRoom;

/// Codes of the pending room change: -1 none, a room index, or one of these.
constexpr int32_t PENDING_NONE = -1;
constexpr int32_t PENDING_END_GAME = -100;
constexpr int32_t PENDING_RESTART_GAME = -200;
constexpr int32_t PENDING_STOP = -400;
extern int32_t g_PendingRoomCode;

/// The room being run and its index (-1 / null when none).
CRoom* Run_GetCurrentRoom();
int32_t Run_GetCurrentRoomIndex();
void Run_SetCurrentRoom(CRoom* room, int32_t index);

/// Run-time rooms by index (entered rooms; persistent ones stay).
int32_t RunRooms_Count();
/// Sets the length; entries dropped by shrinking are deleted.
void RunRooms_SetCount(int32_t count);
CRoom* RunRooms_Get(int32_t index);
/// Stores a room (taking ownership) without deleting the previous one.
void RunRooms_Set(int32_t index, CRoom* room);
/// Deletes the room at an index and empties the entry.
void RunRooms_Delete(int32_t index);
/// Deletes every run-time room; the array ends empty.
void RunRooms_FreeAll();
