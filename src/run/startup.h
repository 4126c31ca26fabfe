// Start-up, shutdown and restart of one pass of the restart loop, the run
// globals, and the registration order of the built-in families.
#pragma once

#include <cstdint>
#include <string>

#include "base/run_globals.h"

/// Clears the caption texts and the game id and frees the global object.
void Run_FreeGlobals();

/// Early init in its fixed order; false when the built-in variables cannot
/// be wired (an accessor names an unregistered variable).
bool Startup_EarlyInit();
/// Main init: loads the package and prepares and starts the game. False when
/// the game cannot run; `message` then says why (already shown and logged),
/// or when a stop was asked for while loading (no message).
bool Startup_MainInit(std::string* message);
/// Registers every built-in family in the fixed order (header pass).
void InitCVLFunctions();
/// Seeds the random generator, reads the chunks, prepares the resources and
/// starts the game, unless a stop was asked for by then.
bool PrepareGame(std::string* message);
void Startup_EndRun();
void Startup_Shutdown();
/// Builds the next pass's command line for a chained or return game.
void Startup_PrepareRestart();

/// Minimal game start until the main loop and rooms are built: the first
/// room of the room order runs its creation code.
void Run_Start();
/// The null row's tick: only paces at the default room speed.
void Run_PaceTick();
/// The main loop's tick, which the main-loop module installs.
struct RunLoopHooks {
    static constexpr const char* kName = "main loop";
    void (*tick)() = Run_PaceTick;
};
extern RunLoopHooks g_RunLoopHooks;

bool Startup_IsSubGame();
/// What qvw_player_run asks for: the next package and its save folder.
void Startup_RequestChainedGame(const std::string& package, const std::string& saveFolder);
/// The text of the next pass's command line (the first is built from argv).
std::string& Startup_CommandLineText();
