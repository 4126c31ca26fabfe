// The services module: the platform's identity constants and variables. Its
// built-ins (GUI size, hashing and encoding, application surface) register in
// the platform family, whose order is run/builtins/family_order.cpp.
#pragma once

#include "script/module.h"

extern const KinetModule g_ServicesModule;
