#pragma once

#include "script/module.h"

/// The audio subsystem's start-up steps and chunk readers.
extern const KinetModule g_AudioModule;
