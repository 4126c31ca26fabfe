// MPEG audio (MP3) files decoded whole with libmpg123 into 16-bit PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Most PCM bytes one decode produces (about 25 minutes of 44.1 kHz stereo);
/// longer streams are refused rather than filling memory.
constexpr size_t kMp3MaxPcmBytes = size_t(256) << 20;

/// Decodes `length` bytes into interleaved 16-bit PCM. A stream whose format
/// changes part way keeps what came before the change. False with `error`
/// set when no audio can be decoded or the PCM would exceed `maxBytes`.
bool Mp3_DecodeAll(const uint8_t* data, size_t length, std::vector<uint8_t>* pcm, int32_t* channels, int32_t* rate,
                   std::string* error, size_t maxBytes = kMp3MaxPcmBytes);
