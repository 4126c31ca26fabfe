// Connects the audio engine to the run: the game's frame rate, event
// posting, buffers, the package size, the command-line switches and the
// platform back end's audio device.
#pragma once

#include "script/module.h"

extern const KinetModule g_AudioHostModule;
