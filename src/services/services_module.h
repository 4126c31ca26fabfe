// Store and platform services as a module: the platform family's built-ins
// (virtual keys, GUI size, device input, hashing and encoding, application
// surface) and the platform's identity constants and variables.
#pragma once

#include "script/module.h"

extern const KinetModule g_ServicesModule;
