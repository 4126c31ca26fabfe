// Legacy sound, CD and MCI built-ins.
#pragma once

#include "audio/builtins/audio_builtins.h"

AUDIO_BUILTIN(F_SoundPlay);
AUDIO_BUILTIN(F_SoundLoop);
AUDIO_BUILTIN(F_SoundStop);
AUDIO_BUILTIN(F_SoundStopAll);
AUDIO_BUILTIN(F_SoundIsPlaying);
AUDIO_BUILTIN(F_SoundVolume);
AUDIO_BUILTIN(F_SoundFade);
AUDIO_BUILTIN(F_SoundGlobalVolume);
AUDIO_BUILTIN(F_SoundLoadOnly);
AUDIO_BUILTIN(F_SoundNoEffect);
AUDIO_BUILTIN(F_CDZero);
AUDIO_BUILTIN(F_CDNoDrive);
AUDIO_BUILTIN(F_MCI_command);
