// room_goto, room_goto_next/previous, room_restart, room_next/previous,
// game_end, game_restart and the transition stubs.
#include "world/builtins/commands_room.h"

#include <string>

#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

void F_RoomGoto(RValue*, CInstance*, CInstance*, int argc, RValue* args)
{
    Command_RoomGoto(argc > 0 ? QVGetInt32(args, 0) : -1);
}
void F_RoomGotoPrevious(RValue*, CInstance*, CInstance*, int, RValue*) { Command_RoomPrevious(); }
void F_RoomGotoNext(RValue*, CInstance*, CInstance*, int, RValue*) { Command_RoomNext(); }
void F_RoomRestart(RValue*, CInstance*, CInstance*, int, RValue*) { Command_RoomRestart(); }
void F_GameEnd(RValue*, CInstance*, CInstance*, int, RValue*) { Command_EndGame(); }
void F_GameRestart(RValue*, CInstance*, CInstance*, int, RValue*) { Command_RestartGame(); }

void F_RoomPrevious(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    int32_t room = argc > 0 ? QVGetInt32(args, 0) : -1;
    BuiltinVar_SetReal(result, Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1);
}

void F_RoomNext(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    int32_t room = argc > 0 ? QVGetInt32(args, 0) : -1;
    BuiltinVar_SetReal(result, Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1);
}

void F_TransitionStub(RValue* result, CInstance*, CInstance*, int, RValue*) { BuiltinVar_SetReal(result, -1); }

}  // namespace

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

void Command_RoomPrevious()
{
    int32_t current = Run_GetCurrentRoomIndex();
    if (current == Room_First()) {
        Error_Report("Moving to previous room before the first room.", true);
        g_PendingRoomCode = PENDING_STOP;
        return;
    }
    Command_RoomGoto(Room_Previous(current));
}

void Command_RoomNext()
{
    int32_t current = Run_GetCurrentRoomIndex();
    if (current == Room_Last()) {
        Error_Report("Moving to next room after the last room.", true);
        g_PendingRoomCode = PENDING_STOP;
        return;
    }
    Command_RoomGoto(Room_Next(current));
}

void Command_RoomRestart() { Command_RoomGoto(Run_GetCurrentRoomIndex()); }
void Command_EndGame() { g_PendingRoomCode = PENDING_END_GAME; }
void Command_RestartGame() { g_PendingRoomCode = PENDING_RESTART_GAME; }

const BuiltinRegistration kRoomFunctions[] = {
    {"room_goto", F_RoomGoto, 1, 1},
    {"room_goto_previous", F_RoomGotoPrevious, 0, 1},
    {"room_goto_next", F_RoomGotoNext, 0, 1},
    {"room_previous", F_RoomPrevious, 1, 1},
    {"room_next", F_RoomNext, 1, 1},
    {"room_restart", F_RoomRestart, 0, 1},
    {"game_end", F_GameEnd, 0, 1},
    {"game_restart", F_GameRestart, 0, 1},
};

namespace {

const BuiltinRegistration kTransitionFunctions[] = {
    {"transition_define", F_TransitionStub, 2, 1},
    {"transition_exists", F_TransitionStub, 1, 1},
};

SaveGameBuiltins s_saveGame;

void SaveGameStub(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    Error_Report("saving and loading games is not available in this build", false);
    result->val = 0;
}

TBuiltinFunction OrStub(TBuiltinFunction f) { return f != nullptr ? f : SaveGameStub; }

}  // namespace

void Commands_SetSaveGameBuiltins(const SaveGameBuiltins& builtins) { s_saveGame = builtins; }

void Commands_RegisterRoomFunctions()
{
    Function_AddTable(kRoomFunctions);
    const BuiltinRegistration saveGame[] = {
        {"game_load", OrStub(s_saveGame.load), 1, 1},
        {"game_save", OrStub(s_saveGame.save), 1, 1},
        {"game_save_buffer", OrStub(s_saveGame.saveBuffer), 1, 1},
        {"game_load_buffer", OrStub(s_saveGame.loadBuffer), 1, 1},
    };
    Function_AddTable(saveGame);
    Function_AddTable(kTransitionFunctions);
}
