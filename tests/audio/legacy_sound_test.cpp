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
        ASSERT_TRUE(Sound_Init(image.data(), image.size(), image.data() + sond, 8, &error)) << error;
        ASSERT_TRUE(Wave_Init(image.data(), image.size(), image.data() + audo, 8, &error)) << error;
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
    EXPECT_EQ(Sound_GetCount(), count);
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
