// Start-up and shutdown entries of the world model that the program's
// start-up sequence calls.
#pragma once

/// Installs the world's getters over the built-in variable placeholders;
/// call after the registry is filled (Variable_Init).
void World_InstallBuiltinVariables();
/// Shutdown: deletes every instance, object and per-event list.
void World_FreeAll();
