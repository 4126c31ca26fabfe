// What the engine plays, captured through OpenAL Soft's wave back end and
// measured by wave_measure.py: fades, the fade-out stop, master and group
// gains, pitch, and the falloff models. The wave back end mixes in real time,
// so each test runs for a few seconds of wall time. Times are taken on the
// device's own clock (the samples mixed so far, which is the place in the
// file): on a busy machine the mixer falls behind the wall clock and then
// catches up in a burst, and a change lands where the mixer was.
#include "audio_fixture.h"
#include "test_dirs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "audio/legacy_sound.h"
#include "audio_test_files.h"
#include "core/file_sandbox.h"
#include "platform/openal/audio_openal.h"

#include <AL/alc.h>
#include <AL/alext.h>

namespace {

using Clock = std::chrono::steady_clock;

// OpenAL Soft reads its configuration once per process: the folder of the
// first capture test of the process holds every capture of that process.
// CTest runs each test in a process of its own, so they never share a file.
std::string WaveFolder()
{
    static const std::string folder = TestBinaryDir() + "/test_audio/wave_" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return folder;
}

// Seconds the current OpenAL device has mixed (ALC_SOFT_device_clock),
// through the library the device was opened from; -1 when it cannot say.
double DeviceClock()
{
    static void* al = dlopen("libopenal.so.1", RTLD_NOW | RTLD_NOLOAD);
    using Current = ALCcontext* (*)();
    using DeviceOf = ALCdevice* (*)(ALCcontext*);
    using ProcAddress = void* (*)(ALCdevice*, const ALCchar*);
    static auto current = al != nullptr ? reinterpret_cast<Current>(dlsym(al, "alcGetCurrentContext")) : nullptr;
    static auto deviceOf = al != nullptr ? reinterpret_cast<DeviceOf>(dlsym(al, "alcGetContextsDevice")) : nullptr;
    static auto procAddress = al != nullptr ? reinterpret_cast<ProcAddress>(dlsym(al, "alcGetProcAddress")) : nullptr;
    if (current == nullptr || deviceOf == nullptr || procAddress == nullptr || current() == nullptr)
        return -1;
    ALCdevice* device = deviceOf(current());
    auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(procAddress(device, "alcGetInteger64vSOFT"));
    if (get == nullptr)
        return -1;
    ALCint64SOFT ns = -1;
    get(device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
    return ns < 0 ? -1 : static_cast<double>(ns) / 1e9;
}

struct Window {
    double rms;
    double crossings;
};

class WaveCaptureTest : public AudioEngineTest {
protected:
    std::unique_ptr<IAudioDevice> MakeDevice() override
    {
        std::filesystem::create_directories(WaveFolder());
        std::string conf = WaveFolder() + "/alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nfrequency = 44100\nsample-type = int16\n"
                            // Short updates: a change lands within 6 ms of the clock read.
                            << "period_size = 256\n"
                            << "[wave]\nfile = " << WaveFolder() << "/out.wav\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        std::remove((WaveFolder() + "/out.wav").c_str());
        auto d = AudioOpenAL_Create();
        start = Clock::now();
        deviceClock = DeviceClock() >= 0;
        return d;
    }
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        if (Audio_Device() == nullptr)
            GTEST_SKIP() << "the wave back end could not be opened";
        // 2 s of a 441 Hz sine at half scale, looped.
        std::vector<uint8_t> wav = AudioTest_Wave(44100, 1, 2.0, 441, 0.5);
        auto* s = new CAudioSound();
        s->alBuffer = Audio_Device()->GenBuffer();
        Audio_Device()->BufferData(s->alBuffer, SampleFormat::Mono16, wav.data() + 44, static_cast<int32_t>(wav.size() - 44), 44100);
        Audio_Sounds().assets.push_back(s);
        Audio_Sounds().names.push_back("tone");
        tone = static_cast<int32_t>(Audio_Sounds().assets.size() - 1);
    }
    // Where in the capture a change made now is heard.
    double Now() const
    {
        return deviceClock ? DeviceClock() : std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Ticks at 60 frames per second of the capture, each frame on its own
    // deadline so that a late frame does not stretch a fade, until `seconds`
    // are captured.
    void RunUntil(double seconds)
    {
        while (Now() < seconds) {
            Sound_Tick();
            ++frames;
            while (Now() < static_cast<double>(frames) / 60 && Now() < seconds)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Closes the device (which finishes the file) and measures it.
    std::vector<Window> Measure()
    {
        Audio_Shutdown();
        Audio_SetDevice(nullptr);
        std::string cmd = "python3 '" + TestSourceDir() + "/tests/audio/wave_measure.py' '" + WaveFolder() + "/out.wav' > '" +
                          WaveFolder() + "/measure.txt'";
        EXPECT_EQ(AudioTest_Run(cmd), 0);
        std::ifstream in(WaveFolder() + "/measure.txt");
        int rate = 0;
        in >> rate;
        std::vector<Window> out;
        Window w;
        while (in >> w.rms >> w.crossings)
            out.push_back(w);
        // The file starts a little before or after the clock the test keeps:
        // line both up on the first sound, which began at `playedAt`.
        size_t onset = 0;
        while (onset < out.size() && out[onset].rms < 0.01)
            ++onset;
        long shift = static_cast<long>(onset) - std::lround(playedAt * 100);
        if (shift > 0)
            out.erase(out.begin(), out.begin() + std::min<long>(shift, static_cast<long>(out.size())));
        else if (shift < 0)
            out.insert(out.begin(), static_cast<size_t>(-shift), Window{0, 0});
        return out;
    }
    // Mean RMS and crossings per window between two capture times.
    static Window Mean(const std::vector<Window>& ws, double from, double to)
    {
        Window m{0, 0};
        size_t a = static_cast<size_t>(from * 100), b = std::min(ws.size(), static_cast<size_t>(to * 100));
        if (b <= a)
            return m;
        for (size_t i = a; i < b; ++i) {
            m.rms += ws[i].rms;
            m.crossings += ws[i].crossings;
        }
        m.rms /= static_cast<double>(b - a);
        m.crossings /= static_cast<double>(b - a);
        return m;
    }
    // Plays the tone; the capture is aligned on this moment.
    int32_t Play()
    {
        playedAt = Now();
        return Audio_PlaySimpleSound(tone, 1, true);
    }
    Clock::time_point start;
    double playedAt = 0;
    int64_t frames = 0;
    int32_t tone = -1;
    bool deviceClock = false;
};

const double kFull = 0.5 / std::sqrt(2.0);

TEST_F(WaveCaptureTest, FadeMasterAndGroupGainsAndTheStopAfterAFadeOut)
{
    RunUntil(0.1);
    int32_t v = Play();
    ASSERT_GT(v, 0);
    RunUntil(0.4);
    Audio_SetMasterGain(0, 0.5f);
    RunUntil(0.8);
    Audio_SetMasterGain(0, 1);
    Audio_GroupSetGain(0, 0.5f, 0);
    RunUntil(1.2);
    Audio_GroupSetGain(0, 1, 0);
    double fadeStart = Now();
    Audio_SoundSetGain(v, 0, 600);
    RunUntil(2.0);
    Audio_SoundSetGain(v, 1, 0);
    RunUntil(2.4);
    double stopAt = Now();
    Audio_StopSound(v);
    RunUntil(2.8);
    std::vector<Window> ws = Measure();
    ASSERT_GT(ws.size(), 260u);
    EXPECT_NEAR(Mean(ws, 0.1, 0.35).rms, kFull, 0.02);
    EXPECT_NEAR(Mean(ws, 0.5, 0.75).rms, kFull / 2, 0.02) << "master gain";
    EXPECT_NEAR(Mean(ws, 0.9, 1.15).rms, kFull / 2, 0.02) << "group gain";
    // The fade falls steadily: quarters of it in decreasing order, silent at its end.
    double q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = Mean(ws, fadeStart + 0.15 * i + 0.03, fadeStart + 0.15 * (i + 1) - 0.03).rms;
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(q[i], q[i - 1]) << "quarter " << i;
    EXPECT_NEAR(q[1], kFull * 0.625, 0.04) << "from 70% down to 55% of full level";
    EXPECT_LT(Mean(ws, fadeStart + 0.65, 1.95).rms, 0.003);
    EXPECT_NEAR(Mean(ws, 2.1, stopAt - 0.02).rms, kFull, 0.02);
    EXPECT_LT(Mean(ws, stopAt + 0.05, 2.75).rms, 0.003) << "silent one frame after the stop";
}

TEST_F(WaveCaptureTest, PitchTwoDoublesTheZeroCrossings)
{
    RunUntil(0.1);
    int32_t v = Play();
    ASSERT_GT(v, 0);
    RunUntil(0.5);
    double changed = Now();
    Audio_SoundSetPitch(v, 2);
    RunUntil(1.0);
    std::vector<Window> ws = Measure();
    Window before = Mean(ws, 0.15, changed - 0.03);
    Window after = Mean(ws, changed + 0.05, 0.95);
    ASSERT_GT(before.crossings, 0);
    EXPECT_NEAR(before.crossings, 9, 1) << "441 Hz crosses zero about 8.8 times per 10 ms";
    EXPECT_NEAR(after.crossings / before.crossings, 2.0, 0.1);
}

TEST_F(WaveCaptureTest, EveryFalloffModelAttenuatesByDistance)
{
    const double gains[7][2] = {{1, 1}, {0.5, 0.05}, {0.5, 0.1}, {0.8889, 0}, {0.8889, 0}, {0.5, 0.05}, {0.5, 0.1}};
    const float distances[2] = {200, 2000};
    int32_t e = Audio_EmitterCreate();
    Audio_EmitterSetFalloff(e, 100, 1000, 1);
    Audio_SetFalloffModel(0);
    RunUntil(0.1);
    playedAt = Now();
    ASSERT_GT(Audio_PlaySound(e, tone, true, 1), 0);
    std::vector<std::pair<double, double>> segments = {{playedAt, 1.0}};  // (start, expected gain)
    RunUntil(playedAt + 0.2);
    for (int model = 0; model < 7; ++model)
        for (int k = 0; k < 2; ++k) {
            Audio_SetFalloffModel(model);
            Audio_EmitterSetPosition(e, 0, 0, distances[k]);
            segments.push_back({Now(), gains[model][k]});
            RunUntil(Now() + 0.15);
        }
    std::vector<Window> ws = Measure();
    double reference = Mean(ws, segments[0].first + 0.03, segments[0].first + 0.17).rms;
    ASSERT_NEAR(reference, kFull, 0.02);
    for (size_t i = 1; i < segments.size(); ++i) {
        double got = Mean(ws, segments[i].first + 0.05, segments[i].first + 0.13).rms / reference;
        EXPECT_NEAR(got, segments[i].second, 0.04) << "model " << (i - 1) / 2 << " distance " << distances[(i - 1) % 2];
    }
}

// A legacy MIDI sound is heard as the MP3 of the same name: the 441 Hz tone
// at its level and rate, at the music volume, silent after sound_stop.
TEST_F(WaveCaptureTest, LegacyMidiMusicIsHeardThroughItsMp3)
{
    std::string folder = WaveFolder() + "/game";
    std::filesystem::create_directories(folder);
    if (AudioTest_Mp3(folder, "theme", 44100, 1, 2.0, 441).empty())
        GTEST_SKIP() << "lame is not installed";
    AudioTest_WriteFile(folder + "/theme.mid", std::vector<uint8_t>{'M', 'T', 'h', 'd'});
    LoadSave_SetFolders(folder.c_str(), (folder + "/save").c_str(), folder.c_str());
    Audio_Host().newAudio = false;
    CLegacySound* theme = Sound_Get(Sound_Add((folder + "/theme.mid").c_str(), 1, false));
    ASSERT_NE(theme, nullptr);
    RunUntil(0.1);
    playedAt = Now();
    Sound_Play(theme, false);
    RunUntil(0.6);
    double quieter = Now();
    Sound_SetVolume(Legacy_GetSlot(theme), 0.5f, 0);
    SoundHardware_Tick();
    RunUntil(1.1);
    double stopAt = Now();
    Sound_Stop(theme);
    RunUntil(1.4);
    Sound_Clear();
    Audio_Host().newAudio = true;
    LoadSave_SetFolders("", "", "");
    std::vector<Window> ws = Measure();
    // Medians: the decode at the play call can shift the start by a window
    // or two on a busy machine.
    auto median = [&](double from, double to, double Window::*field) {
        std::vector<double> v;
        for (size_t i = static_cast<size_t>(from * 100); i < std::min(ws.size(), static_cast<size_t>(to * 100)); ++i)
            v.push_back(ws[i].*field);
        if (v.empty())
            return -1.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    EXPECT_NEAR(median(0.15, quieter - 0.03, &Window::rms), kFull, 0.03);
    EXPECT_NEAR(median(0.15, quieter - 0.03, &Window::crossings), 9, 1) << "441 Hz crosses zero about 8.8 times per 10 ms";
    EXPECT_NEAR(median(quieter + 0.05, stopAt - 0.02, &Window::rms), kFull / 2, 0.02);
    EXPECT_LT(median(stopAt + 0.05, 1.35, &Window::rms), 0.003) << "silent after the stop";
}

}  // namespace
