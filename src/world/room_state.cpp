// The pending room change, the current room and the run-time room array.
#include "world/room_state.h"

#include <vector>

#include "base/game_timing.h"
#include "world/room.h"

// Holds the pending room code, the current room and the array that owns the run-time rooms. The
// current room is a plain pointer beside that array, so RunRooms_Delete clears it before freeing
// the room it points to.
int32_t g_PendingRoomCode = PENDING_NONE;

namespace {
CRoom* s_current = nullptr;
int32_t s_currentIndex = -1;
std::vector<CRoom*> s_runRooms;
}  // namespace

CRoom* Run_GetCurrentRoom() { return s_current; }
int32_t Run_GetCurrentRoomIndex() { return s_currentIndex; }

void Run_SetCurrentRoom(CRoom* room, int32_t index)
{
    s_current = room;
    s_currentIndex = index;
    // Passes the address of the room's speed, not its value.
    Game_SetRoomSpeed(room != nullptr ? &room->speed : nullptr);
}

int32_t RunRooms_Count() { return static_cast<int32_t>(s_runRooms.size()); }

void RunRooms_SetCount(int32_t count)
{
    if (count < 0)
        count = 0;
    // Rooms are deleted before the resize, which would only drop the pointers: going from 5 to 3
    // deletes entries 3 and 4.
    for (size_t i = static_cast<size_t>(count); i < s_runRooms.size(); ++i)
        RunRooms_Delete(static_cast<int32_t>(i));
    s_runRooms.resize(static_cast<size_t>(count), nullptr);
}

CRoom* RunRooms_Get(int32_t index)
{
    return index >= 0 && index < RunRooms_Count() ? s_runRooms[index] : nullptr;
}

void RunRooms_Set(int32_t index, CRoom* room)
{
    if (index < 0)
        return;
    // Gaps become null: index 6 in an array of 4 grows it to 7.
    if (index >= RunRooms_Count())
        s_runRooms.resize(static_cast<size_t>(index) + 1, nullptr);
    s_runRooms[index] = room;
}

void RunRooms_Delete(int32_t index)
{
    if (index < 0 || index >= RunRooms_Count())
        return;
    CRoom* room = s_runRooms[index];
    s_runRooms[index] = nullptr;
    // Done before the delete; the index is kept.
    if (room == s_current)
        Run_SetCurrentRoom(nullptr, s_currentIndex);
    delete room;
}

void RunRooms_FreeAll()
{
    for (int32_t i = 0; i < RunRooms_Count(); ++i)
        RunRooms_Delete(i);
    s_runRooms.clear();
    Run_SetCurrentRoom(nullptr, -1);
}
