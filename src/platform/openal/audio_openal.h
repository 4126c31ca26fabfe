// The OpenAL Soft audio device: opens the default playback device and makes
// its context current; recording goes through OpenAL's capture devices.
#pragma once

#include <memory>

#include "audio/audio_device.h"

/// Null when no playback device can be opened.
std::unique_ptr<IAudioDevice> AudioOpenAL_Create();
