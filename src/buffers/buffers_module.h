// The buffer family's start-up steps and the connection of asynchronous
// buffer saves and loads to the pending-request list.
#pragma once

#include "script/module.h"

extern const KinetModule g_BuffersModule;
