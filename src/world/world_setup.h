// Start-up and shutdown entries of the world model that the program's
// start-up sequence calls.
#pragma once

#include <span>

#include "script/builtin_variables.h"

/// The world's accessor table for the built-in variable registry.
std::span<const BuiltinAccessor> World_BuiltinVariables();
/// Shutdown: deletes every instance, object and per-event list.
void World_FreeAll();
