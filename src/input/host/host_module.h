// Host services as a module: extension packages (their chunk, preparation,
// initialisation and finalisation) and the interpreter's calls of extension
// functions.
#pragma once

#include "script/module.h"

extern const KinetModule g_HostModule;
