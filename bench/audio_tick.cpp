// Audio engine costs: the per-frame tick with 128 voices playing on the null
// device, and whole Ogg Vorbis decodes (time per file; compare with
// `oggdec` on the same file, which the program prints at start).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "audio/ogg_decoder.h"
#include "platform/null/audio_null.h"

namespace {

// Times two kinds of audio work, with the setup outside the timed loops. The tick benchmark sets
// the global audio flags, installs a device before Audio_Init, registers one sound and starts its
// voices, then repeats Sound_Tick and shuts the engine down before it removes the device. The
// decode benchmark takes its input from OggFile, which builds the file on the first call and keeps
// the bytes for later ones.
void BM_AudioTick128Voices(benchmark::State& state)
{
    Audio_Host().noAudio = false;
    Audio_Host().newAudio = true;
    Audio_SetDevice(AudioNull_Create());
    Audio_Init();
    auto* s = new CAudioSound();
    std::vector<int16_t> pcm(44100);
    s->alBuffer = Audio_Device()->GenBuffer();
    // 44100 zero samples of two bytes each make 88200 bytes: one second of mono silence.
    Audio_Device()->BufferData(s->alBuffer, SampleFormat::Mono16, pcm.data(), static_cast<int32_t>(pcm.size() * 2), 44100);
    Audio_Sounds().assets.push_back(s);
    Audio_Sounds().names.push_back("tone");
    for (int i = 0; i < 128; ++i) {
        int32_t v = Audio_PlaySimpleSound(0, 1, true);
        Audio_SoundSetGain(v, 0.5f, 1000);  // every voice fading
    }
    for (auto _ : state)
        Sound_Tick();
    state.counters["voices"] = static_cast<double>(Audio_Voices().voices.size());
    Audio_Shutdown();
    Audio_SetDevice(nullptr);
}
BENCHMARK(BM_AudioTick128Voices);

// A 10 s stereo 44.1 kHz file made with oggenc in /tmp.
const std::vector<uint8_t>& OggFile()
{
    // The initialiser of a static runs once, so a failed encode is kept as an empty vector and not
    // tried again.
    static std::vector<uint8_t> bytes = [] {
        const char* wav = "/tmp/kinet_bench_audio.wav";
        const char* ogg = "/tmp/kinet_bench_audio.ogg";
        const int rate = 44100, frames = rate * 10;
        std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
        // Both channels get the same value: frame i fills samples 2i and 2i + 1. The two
        // amplitudes add up to at most 15000, inside the int16_t limit of 32767.
        for (int i = 0; i < frames; ++i)
            pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(12000 * std::sin(i * 0.0627) + 3000 * std::sin(i * 0.31));
        uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
        std::ofstream f(wav, std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f << "RIFF";
        // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk
        // and 8 for the data header, then the samples, so 36 + 1764000 = 1764036.
        u32(36 + data);
        f << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(2);
        u32(rate);
        // Bytes per second: 44100 frames of 2 channels x 2 bytes = 176400.
        u32(rate * 4);
        u16(4);
        u16(16);
        f << "data";
        u32(data);
        f.write(reinterpret_cast<const char*>(pcm.data()), data);
        // Closing flushes the stream's buffer, so oggenc finds the whole file when it opens it by
        // name.
        f.close();
        if (std::system((std::string("oggenc -Q -q 5 -o ") + ogg + " " + wav).c_str()) != 0)
            return std::vector<uint8_t>();
        auto t0 = std::chrono::steady_clock::now();
        // The measured time includes starting the shell and the process. A failing oggdec shows
        // only in the printed exit code.
        int rc = std::system((std::string("oggdec -Q -R -o /dev/null ") + ogg).c_str());
        auto t1 = std::chrono::steady_clock::now();
        std::printf("oggdec on the same file: %.2f ms (exit %d)\n", std::chrono::duration<double, std::milli>(t1 - t0).count(), rc);
        std::ifstream in(ogg, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void BM_OggDecodeTenSeconds(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = OggFile();
    if (ogg.empty()) {
        state.SkipWithError("oggenc is missing");
        return;
    }
    std::vector<uint8_t> pcm;
    for (auto _ : state) {
        int32_t ch = 0, rate = 0;
        std::string error;
        Ogg_DecodeAll(ogg.data(), static_cast<uint32_t>(ogg.size()), &pcm, &ch, &rate, &error);
        benchmark::DoNotOptimize(pcm.data());
    }
    // The rate counts decoded bytes, not Ogg input, using the size left by the last decode.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pcm.size()));
}
BENCHMARK(BM_OggDecodeTenSeconds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
