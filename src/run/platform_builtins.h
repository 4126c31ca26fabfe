// The platform ("Quova..") built-in family: built-ins of several subsystems
// registered in one fixed order, and its module.
#pragma once

#include "script/module.h"

/// Marks the achievement service logged out and
/// registers the family in its fixed order: purchases, the service rows, the
/// console names, the JavaScript names.
void InitQuovaFunctions();
/// The family's registration step as a module.
extern const KinetModule g_PlatformFamilyModule;
