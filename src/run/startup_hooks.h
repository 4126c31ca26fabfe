// Steps that start-up, preparation and shutdown call in other subsystems.
// Each is looked up by its interface name; a subsystem that is not built yet
// leaves its steps empty, and an empty step succeeds without doing anything.
#pragma once

#include <string>

#include <cstdint>

/// A start-up, preparation or shutdown step; false reports a failure.
typedef bool (*TStartupStep)();
/// A chunk reader of the full pass: (payload, payload length, image address,
/// error). False, with `error` saying what is wrong, fails the load.
typedef bool (*TChunkReader)(const uint8_t* payload, uint32_t length, uint8_t* image, std::string* error);

/// Installs (or with null removes) the step of that interface name.
void Startup_SetStep(const char* name, TStartupStep step);
/// Runs the named step; true when it is not installed.
bool Startup_RunStep(const char* name);
/// True when a step of that name is installed.
bool Startup_HasStep(const char* name);

/// Installs the reader of a chunk tag ("SCPT", "OBJT" ...).
void Package_SetChunkReader(const char* tag, TChunkReader reader);
TChunkReader Package_GetChunkReader(const char* tag);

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
