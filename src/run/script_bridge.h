// Connects start-up to the core runtime and the script engine: their hooks,
// steps, chunk readers and name resolvers.
#pragma once

#include "script/module.h"

extern const KinetModule g_ScriptModule;
