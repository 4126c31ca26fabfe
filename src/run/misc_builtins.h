// Built-ins of the "Misc.." family that start-up registers, and their module.
#pragma once

#include "core/rvalue.h"
#include "script/module.h"

class CInstance;

/// show_debug_message(value): the value's text and a line break on the output console.
void F_ShowDebugMessage(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
/// Registrar of the family.
void InitMiscFunctions();
/// The family's registration step as a module.
extern const KinetModule g_MiscModule;
