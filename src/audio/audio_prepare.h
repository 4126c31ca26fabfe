// Preparing sound assets: a WAVE image or a decompress-at-load Ogg sound
// becomes a device buffer; compressed sounds keep their bytes for the
// workers; streamed sounds find their file at the first play.
#pragma once

#include <cstdint>

struct CAudioSound;

void Audio_PrepareSound(CAudioSound* sound, int32_t group);
/// Prepares every asset of group 0 (game preparation).
void Audio_Prepare();
/// Prepares every asset of a group, advancing the group's progress.
void AudioGroup_PrepareSounds(int32_t group);
/// A device buffer holding the whole decoded sound, or 0.
uint32_t DecompressOgg(CAudioSound* sound);
/// A device buffer holding a whole Ogg Vorbis stream decoded, or 0 (the
/// decoder's error logged with `name`).
uint32_t Audio_BufferFromOgg(const uint8_t* data, uint32_t length, const char* name);
/// A device buffer holding a WAVE image's samples, or 0.
uint32_t Audio_BufferFromWave(const uint8_t* image, uint32_t length);
