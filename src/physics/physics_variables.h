// Accessors of the phy_* built-in variables.
#pragma once

#include <span>

#include "script/builtin_variables.h"

std::span<const BuiltinAccessor> Physics_BuiltinVariables();
