// The sound, audio, CD and MCI built-ins and their registration table.
#pragma once

#include "core/rvalue.h"
#include "script/function_registry.h"

class CInstance;

/// Registers the family (the "Sound.." start-up step).
void InitSoundFunctions();
/// Rows of the registration table (for tests).
int32_t SoundFunctions_Count();
const char* SoundFunctions_Name(int32_t index);
