// The networking module: registration of the network built-ins and the
// closing of every socket at the end of a game. The event dispatcher and the
// frame step connect to it through g_NetworkEventHook, Network_Tick and
// g_NetworkTraceQuery.
#pragma once

#include "script/module.h"

/// Whether "-networkdebug" was given (installed by start-up; null is off).
extern bool (*g_NetworkTraceQuery)();

extern const KinetModule g_NetworkModule;
