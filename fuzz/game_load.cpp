// Fuzz target of the whole game load with the real script engine and world
// model: the package check, the header pass (variable tables), the full pass
// (objects, scripts, rooms and every other reader), the preparation steps and
// the creation of the first room's instances. No game code runs: a
// JavaScript-mode package, whose preparation runs its scripts, stops after the
// full pass, and a fatal error abandons the input instead of ending the process.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_game.h"
#include "library_leaks.h"
#include "base/game_header.h"
#include "world/room.h"
#include "world/room_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGame_Install();
    Startup_RunStep(StartupStep::Constant_RegisterBuiltins);
    Startup_RunStep(StartupStep::Variable_Init);
    std::string message;
    if (Package_Adopt(std::vector<uint8_t>(data, data + size), "/fuzz/data.win", &message) && PreloadGameData(&message) &&
        LoadGameData(&message) && !Game_Header().jsMode && PrepareResources(&message)) {
        int32_t first = Room_First();
        if (CRoom* source = Room_GetTemplate(first)) {
            CRoom room;
            room.Assign(source, true);
        }
    }
    FuzzGame_FreeAll();
    return 0;
}
