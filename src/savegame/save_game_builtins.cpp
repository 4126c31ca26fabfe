// game_save, game_load, game_save_buffer and game_load_buffer; each returns
// whether it did its part (the load itself follows at the next step).
#include "savegame/save_game_builtins.h"

#include "savegame/save_game.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/commands_room.h"

namespace {

// A save refused for the room is reported where the script can see it.
bool Refused()
{
    const char* why = SaveGame_Refusal();
    if (why != nullptr)
        Error_Report(why, false);
    return why != nullptr;
}

}  // namespace

BUILTIN(F_GameSave)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.S(0);
    result->val = !Refused() && Game_SaveFile(name) ? 1 : 0;
}

BUILTIN(F_GameLoad)
{
    BuiltinReader<1> a(argc, args);
    result->val = Game_LoadFile(a.S(0)) ? 1 : 0;
}

BUILTIN(F_GameSaveBuffer)
{
    BuiltinReader<1> a(argc, args);
    const int32_t index = a.I(0);
    result->val = !Refused() && Game_SaveBuffer(index) ? 1 : 0;
}

BUILTIN(F_GameLoadBuffer)
{
    BuiltinReader<1> a(argc, args);
    result->val = Game_QueueLoadBuffer(a.I(0)) ? 1 : 0;
}

void SaveGameBuiltins_Install()
{
    SaveGameBuiltins builtins;
    builtins.load = F_GameLoad;
    builtins.save = F_GameSave;
    builtins.saveBuffer = F_GameSaveBuffer;
    builtins.loadBuffer = F_GameLoadBuffer;
    Commands_SetSaveGameBuiltins(builtins);
}
