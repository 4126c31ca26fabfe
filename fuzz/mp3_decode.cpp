// Fuzz target of the MP3 decoder (libmpg123 through Mp3_DecodeAll) as sound
// files and package samples reach it: what decodes is whole 16-bit frames
// of its channels and stays within the byte limit the caller gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kLimit = size_t(4) << 20;
    std::vector<uint8_t> pcm;
    int32_t channels = 0, rate = 0;
    std::string error;
    if (!Mp3_DecodeAll(data, size, &pcm, &channels, &rate, &error, kLimit))
        return 0;
    if (channels <= 0 || rate <= 0 || pcm.size() % (2 * static_cast<size_t>(channels)) != 0 || pcm.size() > kLimit)
        __builtin_trap();
    return 0;
}
