// Ogg Vorbis fixtures made with oggenc: whole decodes compared with oggdec,
// and compressed and streamed playback through the four workers.
#include "audio_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/audio_prepare.h"
#include "audio/ogg_audio.h"
#include "audio/ogg_decoder.h"
#include "audio_test_files.h"

namespace {

// Integer and floating-point decoders round differently; a sample may differ
// by a few steps of 16-bit PCM.
constexpr int kTolerance = 8;

// Shared setup for tests that decode Ogg data or play it through the engine. Each test gets a
// scratch folder named after itself, so files called "tone" in several tests don't overwrite one
// another.
class OggTest : public AudioEngineTest {
protected:
    void SetUp() override
    {
        // The base fixture sets the engine up first; the folder is needed only once a test starts
        // encoding files.
        AudioEngineTest::SetUp();
        folder = AudioTest_Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Registers an Ogg file as a sound asset and returns its index, which the play calls take as
    // the sound id. The asset points into the fixture's `data` and holds no copy of its own, so a
    // second call replaces the bytes behind the first asset. An earlier sound must have finished
    // playing by then.
    int32_t AddOggAsset(const std::string& path, bool streamed)
    {
        data = AudioTest_ReadFile(path);
        auto* s = new CAudioSound();
        s->compressed = true;
        s->streamed = streamed;
        s->fileName = path;
        // Only a streamed sound gets a resolved path; a compressed one has just the bytes in
        // memory to play from.
        if (streamed)
            s->resolvedPath = path;
        s->sampleData = data.data();
        s->sampleLength = static_cast<uint32_t>(data.size());
        Audio_Sounds().assets.push_back(s);
        Audio_Sounds().names.push_back("ogg");
        return static_cast<int32_t>(Audio_Sounds().assets.size() - 1);
    }
    // Ticks at about the frame rate until `done` or two seconds pass.
    template <class F>
    bool TickUntil(F done)
    {
        for (int i = 0; i < 200; ++i) {
            if (done())
                return true;
            Sound_Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One last look, since the condition may have come true during the final tick and sleep.
        return done();
    }
    std::string folder;
    // The file bytes that the latest asset's `sampleData` points to; they have to outlive its
    // playback.
    std::vector<uint8_t> data;
};

TEST_F(OggTest, WholeDecodeMatchesOggdec)
{
    for (int channels : {1, 2}) {
        std::string ogg = AudioTest_Ogg(folder, "tone" + std::to_string(channels), 22050, channels, 0.5, 330);
        ASSERT_FALSE(ogg.empty()) << "oggenc failed";
        std::vector<int16_t> reference = AudioTest_OggDec(ogg);
        ASSERT_FALSE(reference.empty());
        std::vector<uint8_t> bytes = AudioTest_ReadFile(ogg);
        std::vector<uint8_t> pcm;
        int32_t ch = 0, rate = 0;
        std::string error;
        ASSERT_TRUE(Ogg_DecodeAll(bytes.data(), static_cast<uint32_t>(bytes.size()), &pcm, &ch, &rate, &error)) << error;
        EXPECT_EQ(ch, channels);
        EXPECT_EQ(rate, 22050);
        // The decoder returns bytes and the reference holds 16-bit samples, hence the factor of
        // two: half a second of mono at 22,050 Hz is 11,025 samples or 22,050 bytes.
        ASSERT_EQ(pcm.size(), reference.size() * 2);
        const auto* ours = reinterpret_cast<const int16_t*>(pcm.data());
        int worst = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            worst = std::max(worst, std::abs(ours[i] - reference[i]));
        EXPECT_LE(worst, kTolerance) << channels << " channels";
    }
}

TEST_F(OggTest, DamagedDataIsRefusedAndTruncatedDataDecodesWhatThereIs)
{
    std::string ogg = AudioTest_Ogg(folder, "tone", 22050, 1, 0.5, 330);
    std::vector<uint8_t> bytes = AudioTest_ReadFile(ogg);
    std::vector<uint8_t> pcm;
    int32_t ch = 0, rate = 0;
    std::string error;
    std::vector<uint8_t> junk(bytes.size(), 0x55);
    EXPECT_FALSE(Ogg_DecodeAll(junk.data(), static_cast<uint32_t>(junk.size()), &pcm, &ch, &rate, &error));
    // Twenty bytes end inside the first Ogg page header, whose fixed part alone takes 27, so there
    // is no complete page to read.
    EXPECT_FALSE(Ogg_DecodeAll(bytes.data(), 20, &pcm, &ch, &rate, &error));
    size_t half = bytes.size() / 2;
    // Half a file may be refused or decoded, and both outcomes pass. If it decodes, it must give
    // less than the whole tone's 22,050 bytes (11,025 mono samples of two bytes).
    if (Ogg_DecodeAll(bytes.data(), static_cast<uint32_t>(half), &pcm, &ch, &rate, &error)) {
        EXPECT_LT(pcm.size(), 22050u);
    }
}

TEST_F(OggTest, DecompressAtLoadFillsABuffer)
{
    std::string ogg = AudioTest_Ogg(folder, "tone", 22050, 2, 0.5, 330);
    int32_t id = AddOggAsset(ogg, false);
    CAudioSound* s = Audio_GetSound(id);
    // `AddOggAsset` marks every asset as compressed. The flags are switched before the prepare
    // call so that it decodes the file into a device buffer.
    s->compressed = false;
    s->decompressAtLoad = true;
    Audio_PrepareSound(s, 0);
    ASSERT_NE(s->alBuffer, 0u);
    EXPECT_NEAR(Audio_SoundLength(id), 0.5f, 0.01f);
}

TEST_F(OggTest, CompressedAndStreamedSoundsPlayThroughTheWorkersToTheEnd)
{
    std::string ogg = AudioTest_Ogg(folder, "tone", 22050, 1, 0.4, 330);
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "compressed");
        int32_t snd = AddOggAsset(ogg, streamed);
        // Source 5 belongs to worker 1, slot 1.
        Audio_SetChannelCount(8);
        // Five looping sounds take sources 0 to 4 and never end by themselves, which leaves source
        // 5 for the Ogg voice.
        for (int i = 0; i < 5; ++i)
            Audio_PlaySimpleSound(AddBufferAsset(), 1, true);
        int32_t id = Audio_PlaySimpleSound(snd, 1, false);
        ASSERT_GT(id, 0);
        CAudioVoice* v = Voice(id);
        EXPECT_EQ(v->sourceIndex, 5);
        EXPECT_TRUE(v->streamed);
        EXPECT_NEAR(Audio_SoundLength(snd), 0.4f, 0.01f);
        // Playing has to be seen before the wait for the end, so that a voice that dies without
        // making a sound can't pass as one that finished.
        EXPECT_TRUE(TickUntil([&] { return Source(v).state == SourceState::Playing; }));
        EXPECT_TRUE(TickUntil([&] { return !v->active; })) << "the voice is finished when its channel ends";
        int32_t slot = -1;
        Ogg_Audio().GetThread(5, &slot);
        EXPECT_EQ(slot, 1);
        ASSERT_NE(Ogg_Audio().FindChannel(5, -1), nullptr);
        EXPECT_EQ(Ogg_Audio().FindChannel(5, -1)->sourceIndex, 5);
        // The looping sounds must give their sources back, or the streamed pass would not find
        // source 5 next in line.
        Audio_StopAll(true);
        Sound_Tick();
    }
}

TEST_F(OggTest, OpenFailureAndEarlyStopFreeTheChannel)
{
    auto* s = new CAudioSound();
    s->compressed = s->streamed = true;
    // Nothing creates this file. The play call still returns a voice id, and the failure shows
    // only later, when ticking finds the voice inactive.
    s->resolvedPath = folder + "/missing.ogg";
    Audio_Sounds().assets.push_back(s);
    Audio_Sounds().names.push_back("missing");
    int32_t id = Audio_PlaySimpleSound(static_cast<int32_t>(Audio_Sounds().assets.size() - 1), 1, false);
    ASSERT_GT(id, 0);
    CAudioVoice* v = Voice(id);
    EXPECT_TRUE(TickUntil([&] { return !v->active; })) << "a channel whose open failed is released";

    std::string ogg = AudioTest_Ogg(folder, "tone", 22050, 1, 2.0, 330);
    int32_t snd = AddOggAsset(ogg, false);
    // Looped, so the voice can't run out by itself: if it becomes inactive, the stop did it.
    int32_t second = Audio_PlaySimpleSound(snd, 1, true);
    CAudioVoice* w = Voice(second);
    w->Stop(true);  // before the worker has taken the play command
    EXPECT_TRUE(TickUntil([&] { return !w->active; })) << "a stop that replaced a pending play releases the channel";
}

TEST_F(OggTest, PauseBeforeTheWorkerStartsHolds)
{
    std::string ogg = AudioTest_Ogg(folder, "tone", 22050, 1, 2.0, 330);
    int32_t snd = AddOggAsset(ogg, false);
    int32_t id = Audio_PlaySimpleSound(snd, 1, true);
    // No tick has run since the play call, so the pause has to survive the start of the stream and
    // leave the source paused, not playing.
    Audio_PauseSound(id);
    CAudioVoice* v = Voice(id);
    EXPECT_TRUE(TickUntil([&] { return Source(v).state == SourceState::Paused; }));
    Audio_ResumeSound(id);
    // Checked without a tick in between: resuming acts on the source at once.
    EXPECT_EQ(Source(v).state, SourceState::Playing);
}

TEST_F(OggTest, TrackPositionOfAStreamedVoiceAdvancesAndSeeks)
{
    std::string ogg = AudioTest_Ogg(folder, "tone", 22050, 1, 3.0, 330);
    int32_t snd = AddOggAsset(ogg, true);
    // The position is set on the asset before any voice exists, and the new voice starts from
    // there. The three-second tone leaves room after 1.5 s, and the upper bound of 2.0 allows for
    // time spent waiting for the source to start.
    Audio_SoundSetTrackPosition(snd, 1.5f);
    int32_t id = Audio_PlaySimpleSound(snd, 1, false);
    CAudioVoice* v = Voice(id);
    ASSERT_TRUE(TickUntil([&] { return Source(v).state == SourceState::Playing; }));
    EXPECT_GE(Audio_GetTrackPos(id), 1.5f);
    EXPECT_LT(Audio_GetTrackPos(id), 2.0f);
}

}  // namespace
