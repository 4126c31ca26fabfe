// Steps that start-up, preparation and shutdown call in other subsystems,
// and the package chunk readers. A subsystem that is not built yet leaves its
// steps empty, and an empty step succeeds without doing anything.
#pragma once

#include <string>

#include <cstdint>

#include "script/module.h"

/// Installs the step; false (with a message on stderr) when another is
/// already installed for it, so two providers never silently replace each
/// other. Null removes it.
bool Startup_SetStep(StartupStep step, TStartupStep run);
/// Runs the step; true when it is not installed.
bool Startup_RunStep(StartupStep step);
/// True when the step is installed.
bool Startup_HasStep(StartupStep step);

/// Installs the reader of a chunk tag ("SCPT", "OBJT" ...); false (with a
/// message) when the tag already has one. Null removes it.
bool Package_SetChunkReader(const char* tag, TChunkReader reader);
TChunkReader Package_GetChunkReader(const char* tag);

/// Records `owner` as the installer of the hook table `table`: each table
/// has one. False (with a message on stderr) when another owner claimed it
/// first; start-up then fails as for a step installed twice.
bool Hooks_Claim(const char* table, const char* owner);
/// False once a table was claimed by two owners.
bool Hooks_ClaimsHeld();
/// Forgets every claim (tests).
void Hooks_ClearClaims();

/// Runs compiled code by its CODE index for no instance; false when nothing
/// could run it. Installed by the script engine bridge.
extern bool (*g_RunCodeHook)(int32_t codeIndex);

/// Creates the object of global variables with this many slots (full pass).
extern void (*g_GlobalObjectCreateHook)(int32_t slotCount);
/// Called after the early pass found the code and string tables, so the
/// script engine can take its view of them.
extern void (*g_PackageTablesHook)();
/// Reports a fatal load error ("Error on load ..."): logged and shown.
extern void (*g_LoadErrorHook)(const char* text);
/// Checks the patched bytecode of every code entry once references are
/// resolved; false with a message naming the entry fails the load.
extern bool (*g_CodeVerifyHook)(std::string* error);
/// Set once a failure has been shown through g_LoadErrorHook, so the entry
/// does not show it a second time.
extern bool g_LoadErrorShown;
