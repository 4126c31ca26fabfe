// The fonts module: the FONT chunk, the font table's start and end, and the
// fonts the text layer draws with.
#pragma once

#include "script/module.h"

extern const KinetModule g_FontModule;
