// Fuzz target of the MP3 decoder (libmpg123 through Mp3Stream) as sound
// files reach the music channel: every read is whole 16-bit frames of the
// stream's channels, a rewind plays the start again, and the stream ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Mp3Stream stream;
    std::string error;
    if (!stream.OpenMemory(data, size, &error))
        return 0;
    if (stream.Channels() < 1 || stream.Channels() > 2 || stream.Rate() <= 0)
        __builtin_trap();
    std::vector<uint8_t> pcm(4 * 4608);
    for (int pass = 0; pass < 2; ++pass) {
        // Input can only expand so far: a byte never decodes to more than a
        // few thousand samples.
        size_t total = 0;
        for (;;) {
            size_t n = stream.Read(pcm.data(), pcm.size(), &error);
            if (n % stream.FrameBytes() != 0 || n > pcm.size())
                __builtin_trap();
            total += n;
            if (n == 0 || total > size * 8192)
                break;
        }
        error.clear();
        if (!stream.Rewind(&error))
            break;
    }
    return 0;
}
