// Connects the built-in effects to the run: game or room speed, the measured
// frame rate and the current room's size.
#pragma once

#include "script/module.h"

extern const KinetModule g_ParticleHostModule;
