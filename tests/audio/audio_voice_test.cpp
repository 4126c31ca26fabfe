// Voice allocation, stealing, the play operations and their failures on the
// null device.
#include "audio_fixture.h"

namespace {

class VoiceTest : public AudioEngineTest {};

TEST_F(VoiceTest, FullPoolStealsOnlyStrictlyLowerPriorityFirstInListOrder)
{
    int32_t snd = AddBufferAsset();
    // 128 voices fill the pool. The next play at the same priority is refused, since a tie does
    // not allow a steal.
    for (int i = 0; i < 128; ++i)
        ASSERT_GT(Audio_PlaySimpleSound(snd, 5, true), 0) << i;
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 5, true), -1);
    // The id is kept before the steal, because the voice at index 0 then carries the new sound's
    // id and the old id is no longer found.
    int32_t first = Audio_Voices().voices[0]->voiceId;
    int32_t id = Audio_PlaySimpleSound(snd, 6, true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Audio_Voices().voices[0]->voiceId, id) << "the first voice of priority 5 is taken";
    EXPECT_EQ(Audio_FindVoice(first), nullptr);
}

// One pairing of a playing voice and a new sound, with whether the new sound may take the voice.
struct StealCase {
    const char* name;
    bool victimStreamed;
    bool newStreamed;
    bool stolen;
};

TEST_F(VoiceTest, StreamedVoicesAreOnlyStolenByStreamedSounds)
{
    const StealCase cases[] = {
        {"plain steals plain", false, false, true},
        {"plain never steals streamed", true, false, false},
        {"streamed steals streamed", true, true, true},
        {"streamed steals plain", false, true, true},
    };
    for (const StealCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Running the fixture's own steps by hand gives each case a fresh engine, with no voices
        // left from the case before.
        TearDown();
        SetUp();
        int32_t plain = AddBufferAsset();
        int32_t streamed = AddStreamedAsset();
        // Four voices fill the four channels, so the allocation below can succeed only by
        // stealing.
        Audio_SetChannelCount(4);
        for (int i = 0; i < 4; ++i)
            ASSERT_GT(Audio_PlaySimpleSound(plain, 5, true), 0);
        // Mark every voice as a streamed one (as the workers would hold it).
        for (CAudioVoice* v : Audio_Voices().voices)
            v->streamed = c.victimStreamed;
        // Priority 9 beats 5 in each case, which leaves the streamed flags to decide the outcome.
        // Allocating directly tests the choice of voice without starting playback.
        CAudioVoice* got = Audio_AllocVoice(c.newStreamed ? streamed : plain, 9);
        EXPECT_EQ(got != nullptr, c.stolen);
        // These voices were started as plain ones, so the mark is taken off before they are torn
        // down.
        for (CAudioVoice* v : Audio_Voices().voices)
            v->streamed = false;
    }
}

TEST_F(VoiceTest, FadingOutVoiceIsStolenBeforeAnyOther)
{
    int32_t snd = AddBufferAsset();
    Audio_SetChannelCount(4);
    int32_t ids[4];
    for (int32_t& id : ids)
        id = Audio_PlaySimpleSound(snd, 100, true);
    // Stopping drops the voice's priority from 100 to -1000000000, so even a sound of priority 0
    // can take it while the other three are out of reach.
    Audio_StopSound(ids[2]);
    EXPECT_EQ(Voice(ids[2])->priority, -1000000000.0f);
    EXPECT_GT(Audio_PlaySimpleSound(snd, 0, true), 0);
    EXPECT_NE(Voice(ids[0]), nullptr);
    EXPECT_EQ(Voice(ids[2]), nullptr) << "the fading voice was reused";
}

TEST_F(VoiceTest, StoppedSourceIsReusedBeforeThePoolGrows)
{
    int32_t snd = AddBufferAsset(0.01f);
    int32_t a = Audio_PlaySimpleSound(snd, 1, false);
    ASSERT_GT(a, 0);
    // The source ends on the device with no tick in between, so the next play has to notice the
    // stopped source itself. It reuses source 0 and the pool stays at one voice.
    AudioNull_Finish(Voice(a)->Source());
    int32_t b = Audio_PlaySimpleSound(snd, 1, false);
    EXPECT_EQ(Audio_Voices().voices.size(), 1u);
    EXPECT_EQ(Voice(b)->sourceIndex, 0);
}

// A voice that could not start must not hand out an id for nothing.
TEST_F(VoiceTest, PlayThatCannotStartReturnsMinusOne)
{
    auto* s = new CAudioSound();  // no buffer, not compressed
    // Assets and names grow together, so the new sound has the same index in both lists.
    Audio_Sounds().assets.push_back(s);
    Audio_Sounds().names.push_back("empty");
    int32_t id = static_cast<int32_t>(Audio_Sounds().assets.size() - 1);
    EXPECT_EQ(Audio_PlaySimpleSound(id, 1, false), -1);
    EXPECT_EQ(Audio_PlaySoundAt(id, 0, 0, 0, 1, 10, 1, false, 1), -1);
    int32_t e = Audio_EmitterCreate();
    EXPECT_EQ(Audio_PlaySound(e, id, false, 1), -1);
    // The emitter may drop the failed voice or leave a null entry; either way it holds no pointer
    // to it.
    EXPECT_TRUE(Audio_Emitter(e)->voices.empty() || Audio_Emitter(e)->voices[0] == nullptr);
}

// A missing sound gives 0, whereas a bad emitter gives -1, the same result as a voice that could
// not start.
TEST_F(VoiceTest, MissingSoundAndBadEmitterResults)
{
    EXPECT_EQ(Audio_PlaySimpleSound(42, 1, false), 0);
    EXPECT_EQ(Audio_PlaySoundAt(42, 0, 0, 0, 1, 10, 1, false, 1), 0);
    EXPECT_EQ(Audio_PlaySound(3, AddBufferAsset(), false, 1), -1);
}

TEST_F(VoiceTest, ChannelCountRoundsUpToMultiplesOfFour)
{
    // Counts round up to the next multiple of four, so 5 becomes 8. Four is also the minimum,
    // which is what -3 gets.
    const std::pair<int32_t, size_t> cases[] = {{1, 4}, {4, 4}, {5, 8}, {7, 8}, {128, 128}, {-3, 4}};
    for (auto [asked, sources] : cases) {
        Audio_SetChannelCount(asked);
        EXPECT_EQ(Audio_Voices().sources.size(), sources) << asked;
    }
}

TEST_F(VoiceTest, PitchIsClampedAndAppliedToVoices)
{
    int32_t snd = AddBufferAsset();
    int32_t id = Audio_PlaySimpleSound(snd, 1, true);
    // Pitch is held between 0.0039, about 1/256, and 256. Setting it on the sound also reaches the
    // voice already playing, while the later call with the voice's id changes the voice's own
    // pitch.
    Audio_SoundSetPitch(snd, 0);
    EXPECT_FLOAT_EQ(Audio_SoundGetPitch(snd), 0.0039f);
    EXPECT_FLOAT_EQ(Source(Voice(id)).pitch, 0.0039f);
    Audio_SoundSetPitch(id, 1000);
    EXPECT_FLOAT_EQ(Audio_SoundGetPitch(id), 256.0f);
}

TEST_F(VoiceTest, PauseResumeAndQueries)
{
    int32_t snd = AddBufferAsset();
    int32_t id = Audio_PlaySimpleSound(snd, 1, true);
    EXPECT_TRUE(Audio_IsPlaying(id));
    // A sound index answers for the voices playing it, and pausing by that index pauses them too.
    EXPECT_TRUE(Audio_IsPlaying(snd));
    Audio_PauseSound(snd);
    EXPECT_TRUE(Audio_IsPaused(id));
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPaused(id));
    EXPECT_TRUE(Audio_Exists(id));
    EXPECT_TRUE(Audio_Exists(snd));
    EXPECT_FALSE(Audio_Exists(snd + 1));
    EXPECT_EQ(Audio_GetType(snd), 0);
    EXPECT_EQ(Audio_GetType(77), -1);
}

TEST_F(VoiceTest, SoundLengthOfAOneSecondStereoBuffer)
{
    auto* s = new CAudioSound();
    // One second is 44100 frames of 4 bytes, two channels of 16 bits each. The length comes from
    // the buffer's size, format and rate.
    std::vector<uint8_t> pcm(44100 * 4);
    s->alBuffer = Audio_Device()->GenBuffer();
    Audio_Device()->BufferData(s->alBuffer, SampleFormat::Stereo16, pcm.data(), static_cast<int32_t>(pcm.size()), 44100);
    Audio_Sounds().assets.push_back(s);
    Audio_Sounds().names.push_back("stereo");
    EXPECT_FLOAT_EQ(Audio_SoundLength(static_cast<int32_t>(Audio_Sounds().assets.size() - 1)), 1.0f);
    EXPECT_EQ(Audio_SoundLength(99), -1);
}

TEST_F(VoiceTest, NoAudioMakesEveryOperationInert)
{
    int32_t snd = AddBufferAsset();
    // The flag is raised after the asset exists, so the refusals below come from the flag and not
    // from a missing sound.
    Audio_Host().noAudio = true;
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 1, false), -1);
    EXPECT_FALSE(Audio_IsPlaying(snd));
    EXPECT_EQ(Audio_GetType(snd), -1);
    // The flag lives in the shared host state, so it is lowered again before the fixture's
    // teardown runs.
    Audio_Host().noAudio = false;
}

}  // namespace
