// The particle subsystem's module: start-up and shutdown steps, the frame's
// particle phase and the "Particle.." built-ins.
#pragma once

#include "script/module.h"

extern const KinetModule g_ParticleModule;
