// Fuzz target of the sound decoders a package's samples go through: the
// wave reader and the Ogg Vorbis decoder, both over the same bytes (the
// decoder through a whole decode and through the stream with a seek back).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/ogg_decoder.h"
#include "audio/wave_image.h"
#include "library_leaks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    auto length = static_cast<uint32_t>(size);
    std::string error;
    WaveImage wave;
    Wave_Parse(data, length, &wave, &error);

    std::vector<uint8_t> pcm;
    int32_t channels = 0, rate = 0;
    if (Ogg_DecodeAll(data, length, &pcm, &channels, &rate, &error) && channels > 0 && pcm.size() % (2 * channels) != 0)
        __builtin_trap();

    OggStream stream;
    if (stream.OpenMemory(data, length) == 0) {
        uint8_t buffer[4096];
        stream.TotalSamples();
        // Bounded: a stream that keeps giving data is not read to the end.
        for (int i = 0; i < 64 && stream.Read(buffer, sizeof buffer) > 0; ++i) {
        }
        stream.PcmSeek(0);
        stream.Read(buffer, sizeof buffer);
        stream.TimeSeek(10);
        stream.PcmTell();
    }
    return 0;
}
