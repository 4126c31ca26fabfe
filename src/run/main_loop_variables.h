// Game-wide built-in variables over the room, views, frames and async events.
#pragma once

#include <span>

#include "script/builtin_variables.h"

/// The main loop's accessor table for the built-in variable registry.
std::span<const BuiltinAccessor> MainLoop_Variables();
