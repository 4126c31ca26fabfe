// The sound family in whole games run headless: the null audio device is
// chosen, the engine answers, and "-noaudio" leaves results as preset.
#include <gtest/gtest.h>

#include "../program_test_util.h"

namespace {

const char* const kShow = "    call.i show_debug_message 1\n    popz.v\n";

// Calls `name` with real arguments and prints its result.
std::string CallAndShow(const std::string& name, std::initializer_list<double> args)
{
    std::string code;
    std::vector<double> v(args);
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        code += "    push.d " + std::to_string(*it) + "\n    conv.d.v\n";
    code += "    call.i " + name + " " + std::to_string(v.size()) + "\n" + kShow;
    return code;
}

std::string Game(bool newAudio)
{
    return std::string("header project=AudioGame version=15 major=2 order=rm_a\n") + "option flags=" + (newAudio ? "4" : "0") +
           "\n"
           "code RoomCode\n" +
           CallAndShow("audio_system", {}) + CallAndShow("audio_emitter_create", {}) + CallAndShow("audio_get_listener_count", {}) +
           CallAndShow("audio_group_is_loaded", {0}) + CallAndShow("audio_play_sound", {7, 1, 0}) +
           CallAndShow("audio_sound_length", {7}) + CallAndShow("cd_present", {}) + CallAndShow("audio_music_is_playing", {}) +
           "    exit.i\nend\nroom rm_a code=RoomCode\n";
}

class AudioProgram : public ProgramTest {};

TEST_F(AudioProgram, EngineAnswersThroughTheNullDevice)
{
    WriteGame(Game(true));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_NE(out.find("1\n0\n1\n1\n0\n-1\n0\n0\n"), std::string::npos) << out;
}

TEST_F(AudioProgram, LegacyPackageHasNoAudioEngine)
{
    WriteGame(Game(false));
    ASSERT_EQ(RunHeadless(), 0);
    EXPECT_NE(out.find("0\n-1\n"), std::string::npos) << "audio_system 0, no emitter: " << out;
}

}  // namespace
