// The store and platform-service subsystem's module descriptor.
#pragma once

#include "script/module.h"

extern const KinetModule g_StoreModule;
