// The world model's chunk reader and start-up, preparation and shutdown
// steps (objects, instances, built-in variables, error texts).
#pragma once

#include "script/module.h"

extern const KinetModule g_WorldModule;
