// The debugger and diagnostics subsystem's module descriptor.
#pragma once

#include "script/module.h"

extern const KinetModule g_DebugModule;
