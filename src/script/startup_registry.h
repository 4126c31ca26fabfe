// Steps that start-up, preparation and shutdown call in other subsystems,
// and the package chunk readers. A subsystem that is not built yet leaves its
// steps empty, and an empty step succeeds without doing anything.
#pragma once

#include <string>

#include <cstdint>

#include "core/hook_table.h"
#include "script/module.h"

/// Installs the step; false (with a message on stderr) when another is
/// already installed for it, so two providers never silently replace each
/// other. Null removes it.
bool Startup_SetStep(StartupStep step, TStartupStep run);
/// Runs the step; true when it is not installed.
bool Startup_RunStep(StartupStep step);
/// True when the step is installed.
bool Startup_HasStep(StartupStep step);
/// Writes the game's files at an end of the run, the same on every way out:
/// the asynchronous saves still pending, then the files the game left open
/// (text, binary, the legacy file, INI). A call made while they are being
/// written returns at once.
void Startup_WriteGameFiles();

/// Installs the reader of a chunk tag ("SCPT", "OBJT" ...); false (with a
/// message) when the tag already has one. Null removes it.
bool Package_SetChunkReader(const char* tag, TChunkReader reader);
TChunkReader Package_GetChunkReader(const char* tag);


/// Set once a load failure has been shown (Script_ShowLoadError), so the entry
/// does not show it a second time.
extern bool g_LoadErrorShown;
