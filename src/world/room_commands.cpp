// Room changes are recorded as the pending room code; an unknown room is a
// fatal report that stops the run.
#include "world/room_commands.h"

#include <string>

#include "script/error_report.h"
#include "world/room_state.h"
#include "world/room_table.h"

void Command_ErrorWithNumber(const char* message, int32_t number, bool fatal)
{
    std::string text = message + std::to_string(number);
    Error_Report(text.c_str(), fatal);
}

void Command_RoomGoto(int32_t room)
{
    g_PendingRoomCode = room;
    if (!Room_Exists(room)) {
        Command_ErrorWithNumber("Unexisting room number: ", room, true);
        g_PendingRoomCode = PENDING_STOP;
    }
}

namespace {

// Moves to the room beside the current one in the room order; past either
// end of the order the move is a fatal report that stops the run.
void GotoBeside(int32_t edge, int32_t (*beside)(int32_t), const char* pastEnd)
{
    int32_t current = Run_GetCurrentRoomIndex();
    if (current == edge) {
        Error_Report(pastEnd, true);
        g_PendingRoomCode = PENDING_STOP;
        return;
    }
    Command_RoomGoto(beside(current));
}

}  // namespace

void Command_RoomPrevious() { GotoBeside(Room_First(), Room_Previous, "Moving to previous room before the first room."); }
void Command_RoomNext() { GotoBeside(Room_Last(), Room_Next, "Moving to next room after the last room."); }
void Command_RoomRestart() { Command_RoomGoto(Run_GetCurrentRoomIndex()); }
void Command_EndGame() { g_PendingRoomCode = PENDING_END_GAME; }
void Command_RestartGame() { g_PendingRoomCode = PENDING_RESTART_GAME; }
