// room_goto, room_goto_next/previous, room_restart, room_next/previous,
// game_end, game_restart, the transition stubs and sleep.
#include "world/builtins/commands_room.h"

#include <string>

#include "core/clock.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "world/builtins/game_builtins.h"
#include "world/room_state.h"
#include "world/room_table.h"

// Passes room and game control from scripts to the Command functions, and answers which room comes
// before or after another. The save and load rows go through s_saveGame, a table of function
// pointers that Commands_SetSaveGameBuiltins replaces as a whole; CallSaveGame uses the stub where
// an entry is null.
BUILTIN(F_RoomGoto)
{
    BuiltinReader<1> a(argc, args);
    Command_RoomGoto(a.I(0));
}
BUILTIN(F_RoomGotoPrevious) { Command_RoomPrevious(); }
BUILTIN(F_RoomGotoNext) { Command_RoomNext(); }
BUILTIN(F_RoomRestart) { Command_RoomRestart(); }
BUILTIN(F_GameEnd) { Command_EndGame(); }
BUILTIN(F_GameRestart) { Command_RestartGame(); }

BUILTIN(F_RoomPrevious)
{
    BuiltinReader<1> a(argc, args);
    int32_t room = a.I(0);
    // The existence test runs first, so an unknown index does not reach Room_Previous. The first
    // room has none before it and answers -1.
    BuiltinVar_SetReal(result, Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1);
}

BUILTIN(F_RoomNext)
{
    BuiltinReader<1> a(argc, args);
    int32_t room = a.I(0);
    BuiltinVar_SetReal(result, Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1);
}

BUILTIN(F_TransitionStub) { BuiltinVar_SetReal(result, -1); }

BUILTIN(F_Sleep)
{
    BuiltinReader<1> a(argc, args);
    // Held in 64 bits so the product cannot overflow: 3000000 ms times 1000 is 3000000000, past
    // the 32-bit limit.
    int64_t ms = a.I(0);
    if (ms > 0)
        Timing_Sleep(ms * 1000);
}


namespace {

SaveGameBuiltins s_saveGame;

BUILTIN(SaveGameStub)
{
    Error_Report("saving and loading games is not available in this build", false);
    result->val = 0;
}

void CallSaveGame(TBuiltinFunction f, RValue* result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    (f != nullptr ? f : SaveGameStub)(result, self, other, argc, args);
}

}  // namespace

void Commands_SetSaveGameBuiltins(const SaveGameBuiltins& builtins) { s_saveGame = builtins; }

// The pointer is read at each call, so a table installed later takes effect at once.
BUILTIN(F_GameLoadRow) { CallSaveGame(s_saveGame.load, result, self, other, argc, args); }
BUILTIN(F_GameSaveRow) { CallSaveGame(s_saveGame.save, result, self, other, argc, args); }
BUILTIN(F_GameSaveBufferRow) { CallSaveGame(s_saveGame.saveBuffer, result, self, other, argc, args); }
BUILTIN(F_GameLoadBufferRow) { CallSaveGame(s_saveGame.loadBuffer, result, self, other, argc, args); }
