// The store client layer: starts the client library for a game whose package
// carries a store app id, holds its interfaces, pumps its callbacks once per
// frame and shuts it down at exit. The game runs on when it cannot start.
#pragma once

#include <cstdint>

#include "store/steam/steam_flat_api.h"

/// The 20 interfaces, in the order they are obtained.
struct SteamContext {
    void* user = nullptr;
    void* friends = nullptr;
    void* utils = nullptr;
    void* matchmaking = nullptr;
    void* userStats = nullptr;
    void* apps = nullptr;
    void* matchmakingServers = nullptr;
    void* networking = nullptr;
    void* remoteStorage = nullptr;
    void* screenshots = nullptr;
    void* http = nullptr;
    void* unifiedMessages = nullptr;
    void* controller = nullptr;
    void* ugc = nullptr;
    void* appList = nullptr;
    void* music = nullptr;
    void* musicRemote = nullptr;
    void* htmlSurface = nullptr;
    void* inventory = nullptr;
    void* video = nullptr;

    void Clear() { *this = SteamContext(); }
};

/// Starts the layer (once per run, before the store built-ins register).
void Steam_Init();
bool Steam_IsInitialised();
/// Runs the frame's callbacks and the pending statistics store.
void Steam_Tick();
void Steam_Shutdown();

/// The interfaces of a started layer (all null otherwise).
const SteamContext& Steam_Context();
/// Forgets a failed start so a test can start again.
void Steam_ResetForTests();
