// The sound, audio, CD and MCI built-ins and their registration table.
#pragma once

#include "core/rvalue.h"

class CInstance;

#define AUDIO_BUILTIN(name)                                                                                      \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
              [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

/// Registers the family (the "Sound.." start-up step).
void InitSoundFunctions();
/// Rows of the registration table (for tests).
int32_t SoundFunctions_Count();
const char* SoundFunctions_Name(int32_t index);
