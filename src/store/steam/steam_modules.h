// The store layer's modules (statistics, remote storage, screenshots,
// friends, workshop): started in their order once the library is up, ticked
// after the frame's callbacks and shut down before the library.
#pragma once

void SteamModules_Init();
void SteamModules_Tick();
void SteamModules_Shutdown();
