// Connects start-up to the core runtime and the script engine: installs
// their steps, chunk readers and name resolvers into the start-up tables.
#pragma once

/// Installs every step of the core runtime and the script engine.
void ScriptBridge_Install();
