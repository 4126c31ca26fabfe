// The "Misc.." built-in family: built-ins of several subsystems registered
// in one fixed order, and its module.
#pragma once

#include "script/module.h"

/// Registrar of the family.
void InitMiscFunctions();
/// The family's registration step as a module.
extern const KinetModule g_MiscModule;
