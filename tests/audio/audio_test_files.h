// Files the audio tests make in their set-up: WAVE images, Ogg and MP3
// fixtures encoded with oggenc and lame, and audio-group files from the Python builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A folder of its own under the build tree for one test.
std::string AudioTest_Folder(const std::string& name);
/// A 16-bit PCM WAVE image of a sine (or silence at frequency 0).
std::vector<uint8_t> AudioTest_Wave(int32_t rate, int32_t channels, double seconds, double frequency, double amplitude);
void AudioTest_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> AudioTest_ReadFile(const std::string& path);
/// Runs a shell command; its exit status.
int AudioTest_Run(const std::string& command);
/// Encodes a WAVE file with oggenc; the Ogg file's path ("" on failure).
std::string AudioTest_Ogg(const std::string& folder, const std::string& name, int32_t rate, int32_t channels, double seconds,
                          double frequency);
/// Encodes a WAVE file with lame at 64 kbit/s and the WAVE's rate; the MP3 file's path ("" on
/// failure).
std::string AudioTest_Mp3(const std::string& folder, const std::string& name, int32_t rate, int32_t channels, double seconds,
                          double frequency);
/// Decodes an Ogg file with oggdec into raw 16-bit samples.
std::vector<int16_t> AudioTest_OggDec(const std::string& ogg);
