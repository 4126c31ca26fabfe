// Store and platform services as a module: the platform family's built-ins
// (the hash and encoding ones so far) and the platform's identity constants
// and variables.
#pragma once

#include "script/module.h"

extern const KinetModule g_ServicesModule;
