// A running seed game for the fuzz targets that feed one (save games, the
// debugger's requests).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_game.h"
#include "pkgbuild/seeds.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_table.h"

/// Loads the layer-room seed game with the real modules and makes its first
/// room current, for targets that feed a running game; it is freed at exit.
/// False (said on standard error) when the seed does not load.
inline bool FuzzGame_StartSeedGame()
{
    FuzzGame_Install();
    Startup_RunStep(StartupStep::Constant_RegisterBuiltins);
    Startup_RunStep(StartupStep::Variable_Init);
    std::string message;
    if (!Package_Adopt(pkgbuild::Seed_LayerRoomPackage().Build(), "/fuzz/data.win", &message) ||
        !PreloadGameData(&message) || !LoadGameData(&message) || !PrepareResources(&message)) {
        std::fprintf(stderr, "fuzz: the seed package does not load: %s\n", message.c_str());
        return false;
    }
    // Freed at exit, before the tables that hold it go.
    std::atexit([] {
        RunRooms_FreeAll();
        FuzzGame_FreeAll();
    });
    RunRooms_SetCount(Room_Count());
    int32_t first = Room_First();
    auto* room = new CRoom();
    room->Assign(Room_GetTemplate(first), true);
    RunRooms_Set(first, room);
    Run_SetCurrentRoom(room, first);
    return true;
}
