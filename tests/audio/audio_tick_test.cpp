// Per-frame fades, gains and the fade-out stop.
#include "audio_fixture.h"

namespace {

class TickTest : public AudioEngineTest {};

TEST_F(TickTest, FadeFramesFollowWholeMillisecondsPerFrame)
{
    // A frame lasts 1000 / fps whole milliseconds, and the fade is divided by that. At 60 fps,
    // 1000 / 16 = 62 frames, and 1 / 16 = 0 is raised to 1. The case of 0 fps gives the count of
    // 30 fps (100 / 33 = 3), and at 2000 fps the frame counts as 1 ms, not 0.
    const struct {
        int32_t fps, ms, frames;
    } cases[] = {{60, 1000, 62}, {60, 1, 1}, {30, 1000, 30}, {0, 100, 3}, {2000, 10, 10}};
    for (auto c : cases) {
        TestFrameRate() = c.fps;
        EXPECT_EQ(Audio_FadeFrames(c.ms), c.frames) << c.fps << " fps " << c.ms << " ms";
    }
}

TEST_F(TickTest, SoundFadeMovesEveryTickAndStopsAtOne)
{
    int32_t snd = AddBufferAsset();
    Audio_SoundSetGain(snd, 0.5f, 0);
    // The target of 2 is out of reach for a fade, which ends at 1. Only an immediate set, as at
    // the end of the test, goes higher.
    Audio_SoundSetGain(snd, 2.0f, 100);  // 6 frames at 60 fps
    EXPECT_FLOAT_EQ(Audio_SoundGetGain(snd), 0.5f) << "the gain waits for the tick";
    for (int i = 0; i < 6; ++i)
        Audio_Tick();
    EXPECT_FLOAT_EQ(Audio_SoundGetGain(snd), 1.0f);
    Audio_SoundSetGain(snd, 2.0f, 0);
    EXPECT_FLOAT_EQ(Audio_SoundGetGain(snd), 2.0f) << "an immediate gain above 1 is kept";
}

TEST_F(TickTest, VoiceGainIsVoiceTimesSoundTimesEmitter)
{
    int32_t snd = AddBufferAsset();
    Audio_SoundSetGain(snd, 0.5f, 0);
    int32_t e = Audio_EmitterCreate();
    Audio_EmitterSetGain(e, 0.5f);
    int32_t id = Audio_PlaySound(e, snd, true, 1);
    // The same call takes a sound index or a voice id, and here it sets the voice's own gain.
    // Three factors of 0.5 give 0.125; leaving one out would give 0.25.
    Audio_SoundSetGain(id, 0.5f, 0);
    Audio_Tick();
    EXPECT_FLOAT_EQ(Source(Voice(id)).gain, 0.125f);
}

TEST_F(TickTest, SameImmediateGainTwiceMakesNoSecondDeviceCall)
{
    int32_t snd = AddBufferAsset();
    int32_t id = Audio_PlaySimpleSound(snd, 1, true);
    Audio_SoundSetGain(id, 0.3f, 0);
    // Counted after the first set, so only the repeated call can change the number.
    int32_t calls = Source(Voice(id)).gainSets;
    Audio_SoundSetGain(id, 0.3f, 0);
    EXPECT_EQ(Source(Voice(id)).gainSets, calls);
}

TEST_F(TickTest, FadeOutStopSilencesNowStopsNextTickAndFreesTheVoice)
{
    int32_t snd = AddBufferAsset();
    int32_t id = Audio_PlaySimpleSound(snd, 1, true);
    // The pointer is taken before the stop because Audio_FindVoice no longer finds the id
    // afterwards.
    CAudioVoice* v = Voice(id);
    Audio_StopSound(id);
    EXPECT_EQ(Source(v).gain, 0.0f);
    EXPECT_EQ(Source(v).state, SourceState::Playing);
    EXPECT_EQ(Audio_FindVoice(id), nullptr) << "a stopping voice is no longer found";
    // The stop itself only mutes the source. This tick stops it and releases the voice, which the
    // next play takes over, so the pool stays at one.
    Audio_Tick();
    EXPECT_EQ(Source(v).state, SourceState::Stopped);
    EXPECT_FALSE(v->active);
    EXPECT_GT(Audio_PlaySimpleSound(snd, 1, true), 0);
    EXPECT_EQ(Audio_Voices().voices.size(), 1u);
}

TEST_F(TickTest, NonLoopingVoiceEndsWithItsData)
{
    int32_t snd = AddBufferAsset(0.05f);
    int32_t id = Audio_PlaySimpleSound(snd, 1, false);
    EXPECT_TRUE(Audio_IsPlaying(id));
    for (int i = 0; i < 5; ++i)
        Sound_Tick();
    EXPECT_FALSE(Audio_IsPlaying(id));
}

TEST_F(TickTest, TrackPositionOfAPlainVoiceAndStartOffsets)
{
    int32_t snd = AddBufferAsset(2.0f);
    // A position set on the sound is the offset at which later voices start. The refused 5.0 lies
    // beyond the 2-second length and leaves 0.5 in place for the voice played below.
    Audio_SoundSetTrackPosition(snd, 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(snd), 0.5f);
    Audio_SoundSetTrackPosition(snd, 5.0f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(snd), 0.5f) << "beyond the length is refused";
    int32_t id = Audio_PlaySimpleSound(snd, 1, false);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(id), 0.5f);
}

}  // namespace
