// Emitters, the listener and the falloff model.
#include "audio_fixture.h"

namespace {

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class EmitterTest : public AudioEngineTest {};

TEST_F(EmitterTest, FreedEmitterIsTakenBackWithItsSettings)
{
    // Freeing keeps the slot and its values: the next create returns index 0 again, still with y
    // at 6 and maximum at 20.
    int32_t e = Audio_EmitterCreate();
    ASSERT_EQ(e, 0);
    Audio_EmitterSetPosition(e, 5, 6, 7);
    Audio_EmitterSetFalloff(e, 10, 20, 2);
    Audio_EmitterFree(e);
    EXPECT_FALSE(Audio_EmitterExists(e));
    EXPECT_EQ(Audio_EmitterCreate(), 0);
    EXPECT_EQ(Audio_Emitter(0)->position[1], 6);
    EXPECT_EQ(Audio_Emitter(0)->maximum, 20);
}

TEST_F(EmitterTest, NinthEmitterGrowsTheListByEight)
{
    // The first eight fill the list exactly, so index 8 is the one that forces it from 8 to 16
    // slots.
    for (int i = 0; i < 8; ++i)
        Audio_EmitterCreate();
    EXPECT_EQ(Audio_Emitters().size(), 8u);
    EXPECT_EQ(Audio_EmitterCreate(), 8);
    EXPECT_EQ(Audio_Emitters().size(), 16u);
}

TEST_F(EmitterTest, GainAndPitchRules)
{
    // A negative gain does not take effect and reads back as 1. The pitches multiply, 1.5 * 2 = 3,
    // and reach the playing source without a tick. For an unknown emitter the pitch is 1 but the
    // gain 0.
    int32_t snd = AddBufferAsset();
    Audio_SoundSetPitch(snd, 1.5f);
    int32_t e = Audio_EmitterCreate();
    int32_t id = Audio_PlaySound(e, snd, true, 1);
    Audio_EmitterSetGain(e, -1);
    EXPECT_EQ(Audio_EmitterGetGain(e), 1.0f);
    Audio_EmitterSetPitch(e, 2);
    EXPECT_FLOAT_EQ(Source(Voice(id)).pitch, 3.0f);
    EXPECT_EQ(Audio_EmitterGetPitch(99), 1.0f);
    EXPECT_EQ(Audio_EmitterGetGain(99), 0.0f);
}

TEST_F(EmitterTest, TickPushesPositionAndDetachesEndedVoices)
{
    // The first tick carries the emitter's position to the source. Once the source is finished by
    // hand, the second tick clears the voice's emitter and active flag, while the voice object
    // itself stays readable.
    int32_t snd = AddBufferAsset(0.01f);
    int32_t e = Audio_EmitterCreate();
    int32_t id = Audio_PlaySound(e, snd, false, 1);
    CAudioVoice* v = Voice(id);
    Audio_EmitterSetPosition(e, 3, 4, 5);
    Audio_Tick();
    EXPECT_EQ(Source(v).position[0], 3);
    AudioNull_Finish(v->Source());
    Audio_Tick();
    EXPECT_EQ(v->emitter, nullptr);
    EXPECT_FALSE(v->active);
}

TEST_F(EmitterTest, ListenerIndexOtherThanZeroIsIgnored)
{
    // Index 1 leaves the listener alone and yields no map, just -1. Maps that are returned go
    // through Keep so that TearDown destroys them.
    Audio_ListenerSetPosition(1, 9, 9, 9);
    EXPECT_EQ(Audio_Listener()->position[0], 0);
    Audio_ListenerSetPosition(0, 9, 8, 7);
    int32_t map = Keep(Audio_ListenerGetData(0));
    EXPECT_EQ(MapReal(map, "y"), 8);
    EXPECT_EQ(MapReal(map, "lookat_z"), 1);
    EXPECT_EQ(Audio_ListenerGetData(1), -1);
    int32_t info = Keep(Audio_GetListenerInfo(0));
    EXPECT_EQ(MapString(info, "name"), "default");
    EXPECT_EQ(MapReal(info, "mask"), 1);
    EXPECT_EQ(MapReal(info, "index"), 0);
    Audio_SetMasterGain(0, -2);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
}

TEST_F(EmitterTest, UnknownFalloffModelKeepsTheCurrentOne)
{
    Audio_SetFalloffModel(4);
    Audio_SetFalloffModel(7);
    EXPECT_EQ(Audio_GetFalloffModel(), 4);
}

}  // namespace
