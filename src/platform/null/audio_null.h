// The null audio device: sources, buffers and queues kept in tables, moved on
// by the frame time (a playing source ends after its buffer's duration), and
// fake recording devices fed by the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_device.h"

/// What the null device remembers of one source (for tests).
struct NullSourceView {
    SourceState state = SourceState::Initial;
    uint32_t buffer = 0;
    float gain = 1, pitch = 1;
    float position[3] = {0, 0, 0};
    float reference = 1, maximum = 3.4e38f, rolloff = 1;
    bool looping = false, relative = false;
    int32_t gainSets = 0;  ///< SetGain calls made on it
};

std::unique_ptr<IAudioDevice> AudioNull_Create();
/// The view of a source of the installed null device (false when the current
/// device is not one or the source is unknown).
bool AudioNull_Source(uint32_t source, NullSourceView* out);
/// Ends a playing source at once, as if its data had run out.
void AudioNull_Finish(uint32_t source);
/// Adds a fake recording device; its samples come from AudioNull_Feed.
void AudioNull_AddCaptureDevice(const std::string& name);
void AudioNull_ClearCaptureDevices();
/// Appends samples to every open capture stream of the named device.
void AudioNull_Feed(const std::string& name, const std::vector<int16_t>& samples);
