// The keyboard and mouse built-in variables over the frame-side input.
#pragma once

#include <span>

#include "script/builtin_variables.h"

/// Accessors of mouse_x ... keyboard_string, for the registered entries of
/// those names.
std::span<const BuiltinAccessor> Input_VariableAccessors();
