// Reads the PCM data of a RIFF WAVE file image (8- or 16-bit, mono or
// stereo), never reading past the image.
#pragma once

#include <cstdint>
#include <string>

#include "audio/audio_device.h"

struct WaveImage {
    SampleFormat format = SampleFormat::Mono16;
    int32_t rate = 0;
    const uint8_t* pcm = nullptr;  ///< inside the image
    uint32_t bytes = 0;
};

/// False with `error` set for an image that is not a usable WAVE file.
bool Wave_Parse(const uint8_t* image, uint32_t length, WaveImage* out, std::string* error);
