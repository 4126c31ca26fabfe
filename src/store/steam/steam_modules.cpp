// The store layer's modules started, ticked and shut down in their order.
#include "store/steam/steam_modules.h"

#include "core/console.h"
#include "store/steam/steam_friends.h"
#include "store/steam/steam_remotestorage.h"
#include "store/steam/steam_screenshots.h"
#include "store/steam/steam_ugc.h"
#include "store/steam/steam_userstats.h"

// Runs the five store modules as one unit. Init prints a module's name before starting it, so the
// last such line in the console tells which one was being started. Tick reaches only the
// statistics module; the other four get no per-frame call here. Shutdown goes through the modules
// in the same order as Init, not in reverse.
void SteamModules_Init()
{
    DebugConsole->Output("Steam - Steam_UserStats_Init()\n");
    Steam_UserStats_Init();
    DebugConsole->Output("Steam - Steam_RemoteStorage_Init()\n");
    Steam_RemoteStorage_Init();
    DebugConsole->Output("Steam - Steam_Screenshots_Init()\n");
    Steam_Screenshots_Init();
    DebugConsole->Output("Steam - Steam_Friends_Init()\n");
    Steam_Friends_Init();
    DebugConsole->Output("Steam - Steam_UGC_Init()\n");
    Steam_UGC_Init();
}

void SteamModules_Tick() { Steam_UserStats_Tick(); }

void SteamModules_Shutdown()
{
    Steam_UserStats_Shutdown();
    Steam_RemoteStorage_Shutdown();
    Steam_Screenshots_Shutdown();
    Steam_Friends_Shutdown();
    Steam_UGC_Shutdown();
}
