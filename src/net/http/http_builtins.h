// The HTTP built-ins of the file family and their completion routines.
#pragma once

#include "script/function_registry.h"

BUILTIN(F_HttpGet);
BUILTIN(F_HttpPostString);
BUILTIN(F_HttpGetFile);
BUILTIN(F_HttpRequest);

/// Hands the four built-ins to the file family before it registers.
void HttpBuiltins_Install();
