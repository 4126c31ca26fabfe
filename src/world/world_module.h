// The world model as a module: its chunk reader, start-up, preparation and
// shutdown steps, built-in variables, script hooks and frame phases.
#pragma once

#include "script/module.h"

extern const KinetModule g_WorldModule;
