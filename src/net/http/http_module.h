// The HTTP client's part of start-up: its built-ins, its poll in the async
// phase and the stop of its workers at restart and at the end of a run.
#pragma once

#include "script/module.h"

extern const KinetModule g_HttpModule;
