/*
 * Synthesises 16-bit sine waves as WAVE images in memory, moves whole files to and from disk, and
 * runs command-line tools to turn those images into Ogg and MP3 fixtures or back into samples. The
 * two encoders share one path: build the image, write it beside the target, run the tool through
 * the shell, and return the new file's path. An empty result stands for a tool that failed or is
 * not installed, which lets a caller skip its checks. The folder must exist before an encoder is
 * called.
 */
#include "audio_test_files.h"
#include "test_dirs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// Wipes the folder before creating it, so nothing from an earlier run survives. A second call with
// the same name also deletes what the first caller wrote.
std::string AudioTest_Folder(const std::string& name)
{
    std::string dir = TestBinaryDir() + "/test_audio/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<uint8_t> AudioTest_Wave(int32_t rate, int32_t channels, double seconds, double frequency, double amplitude)
{
    // The fraction of a frame is cut off. 8000 Hz for 0.25 seconds gives 2000 frames, so a mono
    // image has 4000 data bytes after the 44-byte header.
    auto frames = static_cast<uint32_t>(rate * seconds);
    uint32_t data = frames * channels * 2;
    std::vector<uint8_t> out(44 + data);
    // The values are copied in host byte order, which matches WAVE's little-endian fields on a
    // little-endian machine.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    std::memcpy(&out[0], "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the samples.
    put32(4, 36 + data);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, static_cast<uint16_t>(channels));
    put32(24, static_cast<uint32_t>(rate));
    put32(28, static_cast<uint32_t>(rate * channels * 2));
    put16(32, static_cast<uint16_t>(channels * 2));
    put16(34, 16);
    std::memcpy(&out[36], "data", 4);
    put32(40, data);
    for (uint32_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2 * M_PI * frequency * i / rate);
        // An amplitude of up to 1 keeps the result within 16 bits: 0.5 peaks at 16384, 1 at 32767.
        auto s = static_cast<int16_t>(std::lround(v * 32767));
        // All channels of a frame get the same sample, interleaved. Channel 1 of stereo frame 3
        // lands at 44 + (3 * 2 + 1) * 2 = 58.
        for (int c = 0; c < channels; ++c)
            std::memcpy(&out[44 + (i * channels + c) * 2], &s, 2);
    }
    return out;
}

void AudioTest_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> AudioTest_ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

int AudioTest_Run(const std::string& command) { return std::system(command.c_str()); }

std::string AudioTest_Ogg(const std::string& folder, const std::string& name, int32_t rate, int32_t channels, double seconds,
                          double frequency)
{
    std::string wav = folder + "/" + name + ".wav";
    std::string ogg = folder + "/" + name + ".ogg";
    AudioTest_WriteFile(wav, AudioTest_Wave(rate, channels, seconds, frequency, 0.5));
    if (AudioTest_Run("oggenc -Q -q 4 -o '" + ogg + "' '" + wav + "'") != 0)
        return "";
    return ogg;
}

std::string AudioTest_Mp3(const std::string& folder, const std::string& name, int32_t rate, int32_t channels, double seconds,
                          double frequency)
{
    std::string wav = folder + "/" + name + ".wav";
    std::string mp3 = folder + "/" + name + ".mp3";
    AudioTest_WriteFile(wav, AudioTest_Wave(rate, channels, seconds, frequency, 0.5));
    // lame would pick a lower rate for a low bit rate: keep the source's.
    char resample[32];
    // lame takes the rate in kHz, and %g drops trailing zeros: 22050 becomes "22.05", 44100
    // becomes "44.1".
    std::snprintf(resample, sizeof resample, "%g", rate / 1000.0);
    if (AudioTest_Run(std::string("lame --quiet -b 64 --resample ") + resample + " '" + wav + "' '" + mp3 + "'") != 0)
        return "";
    return mp3;
}

std::vector<int16_t> AudioTest_OggDec(const std::string& ogg)
{
    std::string raw = ogg + ".raw";
    // Raw, 16-bit, little-endian, signed output has no header, so the bytes can be copied straight
    // into the samples.
    if (AudioTest_Run("oggdec -Q -R -b 16 -e 0 -s 1 -o '" + raw + "' '" + ogg + "'") != 0)
        return {};
    std::vector<uint8_t> bytes = AudioTest_ReadFile(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}
