// The JavaScript-semantics runtime as a module: its seam hooks into the
// interpreter, the library start-up, the "resource" object and the collector
// phase.
#pragma once

#include "script/module.h"

extern const KinetModule g_JSModule;

/// Installs the runtime's forms into the interpreter's seam (the module's
/// hook step; tests call it directly).
void JS_InstallHooks();
