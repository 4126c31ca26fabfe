// Store and platform services as a module: the platform family's built-ins
// (GUI size, device input, hashing and encoding, application surface; the
// family's virtual keys are input's) and the platform's identity constants and variables.
#pragma once

#include "script/module.h"

extern const KinetModule g_ServicesModule;
