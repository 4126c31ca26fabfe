// The services module: the platform's identity constants and variables. Its
// built-ins (GUI size, hashing and encoding, application surface) register in
// the platform family, whose order is run/platform_builtins.cpp.
#pragma once

#include "script/module.h"

extern const KinetModule g_ServicesModule;
