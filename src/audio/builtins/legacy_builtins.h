// Legacy sound, CD and MCI built-ins.
#pragma once

#include "audio/builtins/audio_builtins.h"

BUILTIN(F_SoundPlay);
BUILTIN(F_SoundLoop);
BUILTIN(F_SoundStop);
BUILTIN(F_SoundStopAll);
BUILTIN(F_SoundIsPlaying);
BUILTIN(F_SoundVolume);
BUILTIN(F_SoundFade);
BUILTIN(F_SoundGlobalVolume);
BUILTIN(F_SoundLoadOnly);
// The empty body leaves the result unwritten; F_CDNoDrive does the same, while F_CDZero writes 0
// itself.
BUILTIN(F_SoundNoEffect);
BUILTIN(F_CDZero);
BUILTIN(F_CDNoDrive);
BUILTIN(F_MCI_command);
