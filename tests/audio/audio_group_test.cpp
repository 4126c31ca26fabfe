// Audio groups loaded from files made by the Python builder.
#include "audio_fixture.h"
#include "core/hook_table.h"
#include "test_dirs.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "audio_test_files.h"

namespace {

// Shared through a static because the file hook below captures nothing and so cannot reach the
// fixture's members.
std::string& GroupFolder()
{
    static std::string folder;
    return folder;
}

class GroupTest : public AudioEngineTest {
protected:
    void SetUp() override
    {
        // The base fixture starts the engine first; the groups and sounds below are added to its
        // global lists afterwards.
        AudioEngineTest::SetUp();
        GroupFolder() = AudioTest_Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Serves game files from a folder named after the running test, so tests do not see each
        // other's files. A missing file returns false, which
        // MissingAndDamagedFilesLeaveTheGroupUnloaded relies on.
        Hooks_Set(g_AudioHostHooks, &AudioHostHooks::readGameFile, [](const char* name, std::vector<uint8_t>* data) {
            std::string path = GroupFolder() + "/" + name;
            if (!std::filesystem::exists(path))
                return false;
            *data = AudioTest_ReadFile(path);
            return true;
        }, "audio host");
        // Groups 0 and 1; three sounds of group 1 at samples 0..2, one of group 0.
        for (int i = 0; i < 2; ++i) {
            auto* g = new CAudioGroup();
            g->index = i;
            g->name = i == 0 ? "audiogroup_default" : "music";
            g->state = i == 0 ? AudioGroupState::Loaded : AudioGroupState::Unloaded;
            AudioGroup_List().push_back(g);
        }
        // These become assets 0 to 2, all in group 1, with sample indices matching the three waves
        // in the group file.
        for (int i = 0; i < 3; ++i) {
            auto* s = new CAudioSound();
            s->audioGroup = 1;
            s->sampleIndex = i;
            Audio_Sounds().assets.push_back(s);
            Audio_Sounds().names.push_back("g1_" + std::to_string(i));
        }
        // The count has to come after both lists are filled, as it needs the groups and the sounds
        // that name them.
        AudioGroup_CountSounds();
    }
    void MakeGroupFile(const std::string& extra = "")
    {
        // One 0.2 second tone is passed three times below, giving one sample for each sound. The
        // length is what the load test expects from Audio_SoundLength.
        std::string wav = GroupFolder() + "/tone.wav";
        AudioTest_WriteFile(wav, AudioTest_Wave(8000, 1, 0.2, 440, 0.5));
        // Paths are in single quotes so that spaces survive the shell. The extra text is left
        // unquoted so that "--tag WAVE" arrives as two arguments.
        std::string cmd = "python3 '" + TestSourceDir() + "/tests/audio/make_audiogroup.py' " + extra + " '" + GroupFolder() +
                          "/audiogroup1.dat' '" + wav + "' '" + wav + "' '" + wav + "'";
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_EQ(AudioTest_Run(cmd), 0);
    }
    void TickUntilLoaded()
    {
        // Loading finishes over several ticks, so this waits at most 200 rounds of 5 ms, about a
        // second. Running out of rounds is not reported here, which is why callers check the
        // loaded state or depend on it next.
        for (int i = 0; i < 200 && !AudioGroup_IsLoaded(1); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Audio_Tick();
        }
    }
};

TEST_F(GroupTest, LoadReportsProgressAndTheAsyncEvent)
{
    MakeGroupFile();
    EXPECT_EQ(AudioGroup_GetProgress(1), 0);
    int32_t snd = 0;
    EXPECT_EQ(Audio_PlaySimpleSound(snd, 1, false), -1) << "an unloaded group's sound does not play";
    // No tick runs between the two calls, so the group is still loading when the second one is
    // refused.
    ASSERT_TRUE(AudioGroup_LoadGroup(1));
    EXPECT_FALSE(AudioGroup_LoadGroup(1)) << "already loading";
    TickUntilLoaded();
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_GetProgress(1), 100);
    // The refused second request must not post an event of its own, so exactly one is expected.
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0].subType, 72);
    EXPECT_EQ(MapString(Posted()[0].map, "type"), "audiogroup_load");
    EXPECT_EQ(MapReal(Posted()[0].map, "group_id"), 1);
    EXPECT_FLOAT_EQ(Audio_SoundLength(snd), 0.2f);
    EXPECT_GT(Audio_PlaySimpleSound(snd, 1, false), 0);
    EXPECT_FALSE(AudioGroup_LoadGroup(1)) << "already loaded";
    EXPECT_FALSE(AudioGroup_LoadGroup(0));
}

TEST_F(GroupTest, UnloadWaitsForTheLastVoice)
{
    MakeGroupFile();
    ASSERT_TRUE(AudioGroup_LoadGroup(1));
    TickUntilLoaded();
    // The sound loops, so it cannot end by itself and the unload really has a voice to wait for.
    int32_t id = Audio_PlaySimpleSound(1, 1, true);
    ASSERT_GT(id, 0);
    // Unloading is accepted while the voice still plays. Its gain is 0 at once, but the group
    // counts as unloaded only after the ticks below, when the sound's device buffer is gone too.
    ASSERT_TRUE(AudioGroup_Unload(1));
    EXPECT_EQ(Source(Voice(id)).gain, 0.0f) << "the voice fades out";
    Audio_Tick();  // the countdown stops the source
    Audio_Tick();
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_GetProgress(1), 0);
    EXPECT_EQ(Audio_GetSound(1)->alBuffer, 0u);
}

TEST_F(GroupTest, MissingAndDamagedFilesLeaveTheGroupUnloaded)
{
    // The group file has not been made yet at this point. The second attempt finds a file with a
    // wrong tag, and neither failure may post a load event.
    EXPECT_FALSE(AudioGroup_LoadGroup(1)) << "no file";
    MakeGroupFile("--tag WAVE");
    EXPECT_FALSE(AudioGroup_LoadGroup(1));
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_TRUE(Posted().empty());
}

}  // namespace
