// The high-score table's part of start-up: its defaults at early init, its
// file read once the save folder is mapped, and written at shutdown.
#pragma once

#include "script/module.h"

extern const KinetModule g_HighScoreModule;
