// Sync groups: the block mix, the member limit and playback through the
// group's own thread.
#include "audio_fixture.h"

#include <chrono>
#include <thread>

#include "audio/audio_debug_views.h"
#include "audio/ogg_audio.h"
#include "audio/sync_group.h"
#include "base/overlay_flags.h"
#include "audio_test_files.h"

namespace {

// The gain for sample i of n is from + (to - from) * i / n, so a block stops one step short of its
// end gain. With a ramp from 0 to 1 over four samples the gains are 0, 0.25, 0.5 and 0.75, and
// 32767 * 0.25 = 8191.75 is cut to 8191.
TEST(SyncGroupMix, GainRampsLinearlyAcrossTheBlockAndClamps)
{
    const int16_t full[4] = {32767, 32767, 32767, 32767};
    int16_t mix[4] = {0, 0, 0, 0};
    CSyncGroup::MixBlock(full, 4, 0, 1, mix);
    EXPECT_EQ(mix[0], 0);
    EXPECT_EQ(mix[1], 8191);
    EXPECT_EQ(mix[2], 16383);
    EXPECT_EQ(mix[3], 24575);
    // `loud` already holds a signal and the member is added to it: 30000 + 30000 = 60000 is held
    // at 32767, and the negative sum at -32767.
    int16_t loud[2] = {30000, -30000};
    const int16_t member[2] = {30000, -30000};
    CSyncGroup::MixBlock(member, 2, 1, 1, loud);
    EXPECT_EQ(loud[0], 32767);
    EXPECT_EQ(loud[1], -32767) << "the low clamp is -32767, not -32768";
}

// audio_debug and audio_sync_group_debug replace the overlay's whole switch
// word: the frame-rate line (0x2) and the banner (0x1) go with them.
TEST(AudioDebugViews, SwitchesReplaceTheOverlayFlags)
{
    const struct {
        bool sync;
        int32_t value;  // on/off for audio_debug, the group for the sync view
        uint32_t flags;
    } cases[] = {
        {false, 1, 0x10}, {false, 0, 0}, {true, 3, 0x20}, {true, -1, 0},
    };
    for (const auto& c : cases) {
        // Bits that neither view uses are set before each case, so a switch that merely added or
        // removed its own bit would leave them behind and fail.
        Overlay_Flags() = 0x1 | 0x2 | 0x8;
        if (c.sync)
            Audio_SetSyncGroupDebug(c.value);
        else
            Audio_SetDebug(c.value != 0);
        EXPECT_EQ(Overlay_Flags(), c.flags) << c.sync << " " << c.value;
        EXPECT_EQ(Audio_DebugFlags(), static_cast<int32_t>(c.flags));
    }
    // The last case passed -1, which must also clear the chosen group and not just the overlay
    // bit.
    EXPECT_EQ(Ogg_Audio().syncDebugGroup, -1);
    // The flags are global to the process, so they are put back for later tests.
    Overlay_Flags() = 0;
}

// Fixture for groups of compressed layers. Unlike a single buffer, `data` keeps the bytes of every
// file a test adds, because several members play at the same time.
class SyncGroupTest : public AudioEngineTest {
protected:
    int32_t AddOgg(const std::string& path)
    {
        // When the outer vector grows, it moves the inner ones and their heap storage stays where
        // it is, so pointers held by earlier assets remain valid.
        data.push_back(AudioTest_ReadFile(path));
        auto* s = new CAudioSound();
        s->compressed = true;
        s->sampleData = data.back().data();
        s->sampleLength = static_cast<uint32_t>(data.back().size());
        Audio_Sounds().assets.push_back(s);
        Audio_Sounds().names.push_back("layer");
        return static_cast<int32_t>(Audio_Sounds().assets.size() - 1);
    }
    std::vector<std::vector<uint8_t>> data;
};

// The overlay's source view lists playing sources only, with the sound's
// buffer, the gain x 65536 and where the play position falls in a 100-pixel
// box; the sync view names a live group's members, coloured by the group
// source's state.
TEST_F(SyncGroupTest, AudioDebugViewsDescribePlayingSourcesAndTheChosenGroup)
{
    int32_t snd = AddBufferAsset(1.0f);
    int32_t playing = Audio_PlaySimpleSound(snd, 1, false);
    int32_t paused = Audio_PlaySimpleSound(snd, 1, false);
    ASSERT_GE(playing, 0);
    ASSERT_GE(paused, 0);
    // This voice still exists but must drop out of the view, leaving one row.
    Voice(paused)->Pause();
    std::vector<AudioDebugSource> rows = Audio_DebugSources();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].source, Voice(playing)->Source());
    EXPECT_EQ(rows[0].buffer, Audio_GetSound(snd)->alBuffer);
    EXPECT_EQ(rows[0].gain, 65536);
    // The sound's 88,200 bytes span the 100-pixel box, at two bytes per sample: an offset of
    // 22,050 samples would give 22050 * 100 * 2 / 88200 = 50, the middle.
    EXPECT_EQ(rows[0].marker, static_cast<int32_t>(rows[0].sampleOffset * 100 * 2 / 88200));

    EXPECT_FALSE(Audio_DebugSync().live);
    std::string folder = AudioTest_Folder("sync_debug_view");
    int32_t layer = AddOgg(AudioTest_Ogg(folder, "layer", 22050, 1, 0.3, 220));
    int32_t g = Audio_CreateSyncGroup(true);
    ASSERT_GE(g, 0);
    // The same sound is added twice on purpose: each call makes a separate member, so the view
    // shows two channels.
    Audio_PlayInSyncGroup(g, layer);
    Audio_PlayInSyncGroup(g, layer);
    Audio_SetSyncGroupDebug(g);
    AudioDebugSync view = Audio_DebugSync();
    ASSERT_TRUE(view.live);
    EXPECT_EQ(view.title, "Audio Sync Debug " + std::to_string(g) + ", 2 channels, 0 fails");
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.rows[1].rfind("Channel 1 : ", 0), 0u) << view.rows[1];
    // Not started: the group source is in its initial state.
    EXPECT_EQ(view.colours[0], 0xff00ffffu);
    Audio_DestroySyncGroup(g);
    // The destroyed group is still the chosen one here, so the view has to notice by itself that
    // it is gone.
    EXPECT_FALSE(Audio_DebugSync().live);
    Audio_SetSyncGroupDebug(-1);
}

TEST_F(SyncGroupTest, TakesThirtyTwoMembersAndRefusesTheNext)
{
    std::string folder = AudioTest_Folder("sync_members");
    int32_t snd = AddOgg(AudioTest_Ogg(folder, "layer", 22050, 1, 0.3, 220));
    int32_t g = Audio_CreateSyncGroup(true);
    ASSERT_GE(g, 0);
    // Each call returns the new member's index, 0 to 31; the 33rd gets -1.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(Audio_PlayInSyncGroup(g, snd), i);
    EXPECT_EQ(Audio_PlayInSyncGroup(g, snd), -1);
    EXPECT_EQ(Audio_PlayInSyncGroup(g, AddBufferAsset()), -1) << "uncompressed sounds are refused";
    Audio_DestroySyncGroup(g);
    // A destroyed group's id may still be queried: it reads as not playing, with a track position
    // of -1.
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
    EXPECT_EQ(Audio_SyncGroupGetTrackPos(g), -1.0f);
}

TEST_F(SyncGroupTest, EmptyGroupDoesNotStartAndAFullOnePlaysOnItsSource)
{
    std::string folder = AudioTest_Folder("sync_play");
    int32_t g = Audio_CreateSyncGroup(true);
    // With no members the start has no effect, and the group can still be filled and started
    // afterwards.
    Audio_StartSyncGroup(g);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
    Audio_PlayInSyncGroup(g, AddOgg(AudioTest_Ogg(folder, "a", 22050, 2, 0.5, 220)));
    Audio_PlayInSyncGroup(g, AddOgg(AudioTest_Ogg(folder, "b", 22050, 2, 0.5, 330)));
    Audio_StartSyncGroup(g);
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(g));
    CSyncGroup* group = Audio_SyncGroup(g);
    NullSourceView view;
    // The group reports playing as soon as it is started, but its source starts later on the
    // group's thread, so the test polls for up to half a second (100 waits of 5 ms).
    for (int i = 0; i < 100 && !(AudioNull_Source(group->Source(), &view) && view.state == SourceState::Playing); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(view.state, SourceState::Playing);
    EXPECT_EQ(view.gain, 1.0f);
    for (int i = 0; i < 20; ++i) {
        Sound_Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(Audio_SyncGroupGetTrackPos(g), 0.0f);
    EXPECT_GT(group->SubmittedSamples(), 0);
    Audio_StopSyncGroup(g);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
}

}  // namespace
