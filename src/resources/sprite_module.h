// The sprite subsystem as start-up sees it.
#pragma once

#include "script/module.h"

extern const KinetModule g_SpriteModule;
