// Variables by name: variable_global_* and variable_local_*.
#pragma once

/// Registers the fourteen by-name variable built-ins.
void VariableName_RegisterFunctions();
