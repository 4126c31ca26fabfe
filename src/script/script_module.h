// The core runtime and the script engine as a module: their hooks, steps
// and chunk reader.
#pragma once

#include "script/module.h"

extern const KinetModule g_ScriptModule;
