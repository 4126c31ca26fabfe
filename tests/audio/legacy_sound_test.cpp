// The legacy layer: slots freed by a discard are reused, sounds are added
// from WAVE and Ogg files, and the sound_*, CD and MCI built-ins answer
// without a drive.
#include "audio_fixture.h"

#include "audio/builtins/audio_builtins.h"
#include "audio/builtins/legacy_builtins.h"
#include "audio/legacy_sound.h"
#include "audio_test_files.h"
#include "core/file_sandbox.h"

namespace {

class LegacyTest : public AudioEngineTest {
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        Audio_Host().newAudio = false;
        // One SOND entry (kind 0, ".wav") and its AUDO sample.
        std::vector<uint8_t> wav = AudioTest_Wave(8000, 1, 0.1, 440, 0.5);
        image.assign(8, 0);
        auto u32 = [&](uint32_t v) {
            uint32_t at = static_cast<uint32_t>(image.size());
            image.insert(image.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
            return at;
        };
        auto text = [&](const char* t) {
            uint32_t at = static_cast<uint32_t>(image.size());
            image.insert(image.end(), t, t + std::strlen(t) + 1);
            return at;
        };
        uint32_t name = text("beep"), ext = text(".wav"), file = text("beep.wav");
        uint32_t entry = u32(name);
        for (uint32_t v : {0u, ext, file, 0u, 0x3f800000u, 0u, 0u, 0u})
            u32(v);
        uint32_t sample = u32(static_cast<uint32_t>(wav.size()));
        image.insert(image.end(), wav.begin(), wav.end());
        sond = u32(1);
        u32(entry);
        audo = u32(1);
        u32(sample);
        std::string error;
        ASSERT_TRUE(Sound_Init(image.data() + sond, 8, image.data(), image.size(), &error)) << error;
        ASSERT_TRUE(Wave_Init(image.data() + audo, 8, image.data(), image.size(), &error)) << error;
    }
    void TearDown() override
    {
        Sound_Clear();
        Audio_Host().newAudio = true;
        AudioEngineTest::TearDown();
    }
    std::vector<uint8_t> image;
    uint32_t sond = 0, audo = 0;
};

TEST_F(LegacyTest, DiscardedSlotsAreReused)
{
    CLegacySound* s = Sound_Get(0);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 50; ++i) {
        Sound_Play(s, false);
        EXPECT_TRUE(Sound_IsPlaying(s));
        Legacy_Discard(s);
    }
    Sound_Play(s, false);
    EXPECT_EQ(Sound_Slots().size(), 1u);
}

TEST_F(LegacyTest, FifthPlayReusesTheFirstSource)
{
    CLegacySound* s = Sound_Get(0);
    Sound_Play(s, false);
    const HardwareSound* h = Sound_Slots()[s->slot].sound;
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 3; ++i)
        Sound_Play(s, false);
    EXPECT_EQ(h->next, 0);
}

TEST_F(LegacyTest, VolumeReachesItsValueAfterOneFrame)
{
    CLegacySound* s = Sound_Get(0);
    RValue args[2] = {RValue_Real(0), RValue_Real(0.5)};
    RValue result = RValue_Real(0);
    F_SoundPlay(&result, nullptr, nullptr, 1, args);
    F_SoundVolume(&result, nullptr, nullptr, 2, args);
    SoundHardware_Tick();
    EXPECT_FLOAT_EQ(Sound_Slots()[s->slot].sound->volume, 0.5f);
}

TEST_F(LegacyTest, NewAudioSystemMakesSoundBuiltinsInert)
{
    Audio_Host().newAudio = true;
    RValue args[1] = {RValue_Real(99)};
    RValue result = RValue_Real(0);
    F_SoundPlay(&result, nullptr, nullptr, 1, args);
    EXPECT_TRUE(Sound_Slots().empty());
}

TEST_F(LegacyTest, CDAndMCIAnswerAsWithoutADrive)
{
    RValue args[2] = {RValue_Real(1), RValue_Real(3)};
    RValue result = RValue_Real(5);
    F_CDZero(&result, nullptr, nullptr, 0, args);
    EXPECT_EQ(result.val, 0);
    RValue text = RValue_String("open cdaudio");
    F_MCI_command(&result, nullptr, nullptr, 1, &text);
    ASSERT_EQ(RValue_Kind(result), VALUE_STRING);
    EXPECT_STREQ(result.pRefString->text, "");
    RValue_Clear(&result);
    RValue_Clear(&text);
}

TEST(SoundFunctions, RegistersEveryNameOfTheListOnce)
{
    EXPECT_EQ(SoundFunctions_Count(), 135);
    EXPECT_STREQ(SoundFunctions_Name(0), "sound_play");
    EXPECT_STREQ(SoundFunctions_Name(41), "MCI_command");
    EXPECT_STREQ(SoundFunctions_Name(134), "audio_debug");
}

}  // namespace

namespace {

// Sounds added from files of the game folder: a WAVE and an Ogg file each
// fill a device buffer with their samples; a file that is neither still
// adds a record without a hardware sound; a missing file adds nothing and
// a failed replace keeps the old sound.
TEST_F(LegacyTest, SoundsAddedFromWaveAndOggFiles)
{
    std::string folder = AudioTest_Folder("legacy_add");
    AudioTest_WriteFile(folder + "/beep8k.wav", AudioTest_Wave(8000, 1, 0.25, 440, 0.5));
    AudioTest_WriteFile(folder + "/noise.wav", std::vector<uint8_t>(64, 0x55));
    std::string ogg = AudioTest_Ogg(folder, "tone", 22050, 2, 0.5, 330);
    LoadSave_SetFolders(folder.c_str(), (folder + "/save").c_str(), folder.c_str());
    auto buffer = [](int32_t index) {
        AudioBufferInfo info;
        const CLegacySound* s = Sound_Get(index);
        if (s == nullptr || s->slot < 0 || Sound_Slots()[s->slot].sound == nullptr ||
            !Audio_Device()->BufferInfo(Sound_Slots()[s->slot].sound->buffer, &info))
            return AudioBufferInfo{};
        return info;
    };
    int32_t count = Sound_GetCount();
    EXPECT_EQ(Sound_Add((folder + "/missing.wav").c_str(), 0, true), -1);
    EXPECT_EQ(Sound_GetCount(), count + 1) << "a failed add keeps its index";
    count += 1;
    int32_t wav = Sound_Add((folder + "/beep8k.wav").c_str(), 0, true);
    ASSERT_EQ(wav, count);
    EXPECT_EQ(buffer(wav).size, 2000 * 2);
    EXPECT_EQ(buffer(wav).frequency, 8000);
    EXPECT_STREQ(Sound_Get(wav)->extension.c_str(), ".wav");
    int32_t noise = Sound_Add((folder + "/noise.wav").c_str(), 0, true);
    ASSERT_EQ(noise, count + 1);
    EXPECT_EQ(buffer(noise).size, 0);
    if (!ogg.empty()) {
        ASSERT_TRUE(Sound_Replace(noise, ogg.c_str(), 0, true));
        EXPECT_EQ(buffer(noise).channels, 2);
        EXPECT_EQ(buffer(noise).frequency, 22050);
        EXPECT_EQ(buffer(noise).size, 11025 * 2 * 2);
    }
    EXPECT_FALSE(Sound_Replace(wav, (folder + "/missing.wav").c_str(), 0, true));
    EXPECT_EQ(buffer(wav).frequency, 8000);
    EXPECT_TRUE(Sound_Delete(wav));
    EXPECT_EQ(Sound_Get(wav), nullptr);
    EXPECT_FALSE(Sound_Delete(wav));
    LoadSave_SetFolders("", "", "");
}

}  // namespace

#include "audio/legacy_music.h"
#include "audio/mp3_decoder.h"

namespace {

// Zero crossings of the first channel.
int Crossings(const std::vector<uint8_t>& pcm, int channels)
{
    std::vector<int16_t> s(pcm.size() / 2);
    std::memcpy(s.data(), pcm.data(), s.size() * 2);
    int n = 0;
    for (size_t i = static_cast<size_t>(channels); i < s.size(); i += static_cast<size_t>(channels))
        n += (s[i - static_cast<size_t>(channels)] < 0) != (s[i] < 0);
    return n;
}

// Reads a whole stream a buffer at a time; false with `error` when it
// cannot be opened.
bool DecodeAll(Mp3Stream& stream, const std::vector<uint8_t>& bytes, size_t length, std::vector<uint8_t>* pcm,
               std::string* error)
{
    pcm->clear();
    if (!stream.OpenMemory(bytes.data(), length, error))
        return false;
    std::vector<uint8_t> piece(10000);
    for (;;) {
        size_t n = stream.Read(piece.data(), piece.size(), error);
        EXPECT_EQ(n % stream.FrameBytes(), 0u) << "whole sample frames";
        if (n == 0)
            return true;
        pcm->insert(pcm->end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(n));
    }
}

// MP3 files encoded with lame decode, a piece at a time, to their rate,
// channels, length and tone; a cut file keeps what it holds; a rewind plays
// the same samples again; bytes that are no MPEG audio are refused.
TEST(Mp3Decode, StreamsDecodeAndBadInputIsRefused)
{
    std::string folder = AudioTest_Folder("mp3_decode");
    struct Case {
        const char* name;
        int32_t rate, channels;
        double seconds;
    } cases[] = {{"mono22k", 22050, 1, 1.0}, {"stereo44k", 44100, 2, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string mp3 = AudioTest_Mp3(folder, c.name, c.rate, c.channels, c.seconds, 441);
        if (mp3.empty())
            GTEST_SKIP() << "lame is not installed";
        std::vector<uint8_t> bytes = AudioTest_ReadFile(mp3), pcm;
        Mp3Stream stream;
        std::string error;
        ASSERT_TRUE(DecodeAll(stream, bytes, bytes.size(), &pcm, &error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(stream.Rate(), c.rate);
        EXPECT_EQ(stream.Channels(), c.channels);
        // The encoder adds up to two frames of delay and padding.
        double frames = static_cast<double>(pcm.size()) / (2.0 * c.channels);
        EXPECT_GE(frames, c.rate * c.seconds);
        EXPECT_LE(frames, c.rate * c.seconds + 3 * 1152);
        EXPECT_NEAR(Crossings(pcm, c.channels), 2 * 441 * c.seconds, 12);

        // Played again from its start: the same samples.
        ASSERT_TRUE(stream.Rewind(&error)) << error;
        std::vector<uint8_t> again(pcm.size() + 4096);
        size_t got = 0, n = 0;
        while ((n = stream.Read(again.data() + got, again.size() - got, &error)) > 0)
            got += n;
        again.resize(got);
        EXPECT_TRUE(again == pcm);

        // The first half of the file decodes to about half the sound.
        std::vector<uint8_t> half;
        ASSERT_TRUE(DecodeAll(stream, bytes, bytes.size() / 2, &half, &error)) << error;
        EXPECT_GT(half.size(), pcm.size() / 3);
        EXPECT_LT(half.size(), pcm.size() * 2 / 3);
    }
    const std::string text = "MThd this is a MIDI file, not an MPEG stream";
    const std::vector<uint8_t> bad[] = {{}, std::vector<uint8_t>(4096, 0), std::vector<uint8_t>(text.begin(), text.end())};
    for (const auto& b : bad) {
        Mp3Stream stream;
        std::vector<uint8_t> pcm;
        std::string error;
        EXPECT_FALSE(DecodeAll(stream, b, b.size(), &pcm, &error)) << b.size();
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(stream.IsOpen());
    }
}

// A stream damaged part way (a long run of bytes that hold no frame) plays
// what came before and then ends with the decoder's message.
TEST(Mp3Decode, DamageEndsTheStreamWithAMessage)
{
    std::string folder = AudioTest_Folder("mp3_damage");
    std::string mp3 = AudioTest_Mp3(folder, "tone", 44100, 2, 2.0, 441);
    if (mp3.empty())
        GTEST_SKIP() << "lame is not installed";
    std::vector<uint8_t> bytes = AudioTest_ReadFile(mp3), whole, damaged;
    Mp3Stream stream;
    std::string error;
    ASSERT_TRUE(DecodeAll(stream, bytes, bytes.size(), &whole, &error)) << error;
    std::vector<uint8_t> broken = bytes;
    std::fill(broken.begin() + static_cast<ptrdiff_t>(broken.size() / 2), broken.end(), 0);
    ASSERT_TRUE(DecodeAll(stream, broken, broken.size(), &damaged, &error)) << error;
    EXPECT_NE(error, "") << "the damage is reported";
    EXPECT_GT(damaged.size(), whole.size() / 3);
    EXPECT_LT(damaged.size(), whole.size() * 2 / 3);
}

// Music sounds play on the music channel: an MP3 file added at run time
// plays its own bytes, a MIDI sound plays the MP3 of the same name from the
// game folder, a new music stops the old one, sound_stop and
// sound_stop_all end it, the music slot's volume moves the music volume, and
// a MIDI sound with no MP3 beside it stays silent.
TEST_F(LegacyTest, MusicPlaysMp3AndMidiThroughItsMp3)
{
    std::string folder = AudioTest_Folder("legacy_music");
    if (AudioTest_Mp3(folder, "theme", 22050, 1, 0.5, 441).empty() ||
        AudioTest_Mp3(folder, "song", 22050, 2, 0.5, 330).empty())
        GTEST_SKIP() << "lame is not installed";
    const std::string midi = "MThd, a MIDI file's bytes";
    AudioTest_WriteFile(folder + "/theme.mid", std::vector<uint8_t>(midi.begin(), midi.end()));
    AudioTest_WriteFile(folder + "/lonely.mid", std::vector<uint8_t>(midi.begin(), midi.end()));
    LoadSave_SetFolders(folder.c_str(), (folder + "/save").c_str(), folder.c_str());
    CLegacySound* theme = Sound_Get(Sound_Add((folder + "/theme.mid").c_str(), 1, false));
    CLegacySound* song = Sound_Get(Sound_Add((folder + "/song.mp3").c_str(), 1, false));
    CLegacySound* lonely = Sound_Get(Sound_Add((folder + "/lonely.mid").c_str(), 1, false));
    CLegacySound* beep = Sound_Get(0);
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(lonely, nullptr);

    Sound_Play(theme, true);
    EXPECT_TRUE(Sound_IsPlaying(theme));
    EXPECT_FALSE(Sound_IsPlaying(song));
    Sound_Play(beep, false);
    EXPECT_TRUE(Sound_IsPlaying(beep));
    EXPECT_TRUE(Sound_IsPlaying(theme));
    Sound_Stop(beep);
    EXPECT_TRUE(Sound_IsPlaying(theme)) << "stopping another sound leaves the music";
    Sound_Play(song, false);
    EXPECT_FALSE(Sound_IsPlaying(theme));
    EXPECT_TRUE(Sound_IsPlaying(song));
    Sound_Stop(song);
    EXPECT_FALSE(Sound_IsPlaying(song));
    Sound_Play(theme, false);
    EXPECT_TRUE(Sound_IsPlaying(theme)) << "the same music plays again";
    Sound_StopAll();
    EXPECT_FALSE(Sound_IsPlaying(theme));

    int32_t slot = Legacy_GetSlot(song);
    ASSERT_GE(slot, 0);
    Sound_SetVolume(slot, 0.25f, 0);
    SoundHardware_Tick();
    EXPECT_FLOAT_EQ(Music_GetVolume(), 0.25f);

    Sound_Play(lonely, false);
    EXPECT_FALSE(Sound_IsPlaying(lonely));
    LoadSave_SetFolders("", "", "");
}

}  // namespace

namespace {

// A music sound added without preloading takes its slot at its first use, so
// sound_volume and sound_fade on it move the music volume as on a preloaded one.
TEST_F(LegacyTest, MusicAddedWithoutPreloadTakesItsSlotForVolumeAndFade)
{
    std::string folder = AudioTest_Folder("legacy_music_volume");
    const std::string bytes = "music bytes, never decoded here";
    for (const char* name : {"song.mp3", "theme.mid"})
        AudioTest_WriteFile(folder + "/" + name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    LoadSave_SetFolders(folder.c_str(), (folder + "/save").c_str(), folder.c_str());
    struct Case {
        const char* file;
        int32_t kind;
        bool preload;
    };
    const Case cases[] = {{"song.mp3", 1, false}, {"theme.mid", 3, false}, {"song.mp3", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.preload ? " preloaded" : ""));
        Music_Quit();
        int32_t index = Sound_Add((folder + "/" + c.file).c_str(), c.kind, c.preload);
        ASSERT_GE(index, 0);
        RValue result = RValue_Real(0);
        RValue volume[2] = {RValue_Real(index), RValue_Real(0.25)};
        F_SoundVolume(&result, nullptr, nullptr, 2, volume);
        SoundHardware_Tick();
        EXPECT_FLOAT_EQ(Music_GetVolume(), 0.25f);
        RValue fade[3] = {RValue_Real(index), RValue_Real(0.75), RValue_Real(500)};
        F_SoundFade(&result, nullptr, nullptr, 3, fade);
        for (int32_t i = Audio_FadeFrames(500); i > 0; --i)
            SoundHardware_Tick();
        EXPECT_NEAR(Music_GetVolume(), 0.75f, 1e-4);
    }
    Music_Quit();
    LoadSave_SetFolders("", "", "");
}

}  // namespace
