// Start-up and shutdown entries of the world model that the program's
// start-up sequence calls.
#pragma once

#include <span>

#include "script/builtin_variables.h"

/// Gives the script engine its lookups and walks over instances and objects.
void World_InstallScriptHooks();
/// The world's accessor table for the built-in variable registry.
std::span<const BuiltinAccessor> World_BuiltinVariables();
/// Shutdown: deletes every instance, object and per-event list.
void World_FreeAll();
