// The sound family in whole games run headless: the null audio device is
// chosen, the engine answers, and "-noaudio" leaves results as preset.
#include <gtest/gtest.h>

#include "../program_test_util.h"
#include "../script_lines.h"
#include "seeds.h"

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

class AudioProgram : public ProgramTest {
protected:
    /// Writes a game whose room code is `body`, with the asset seeds' sounds.
    void WriteGameWithAssets(const std::string& project, const std::string& body)
    {
        pkgbuild::PackageBuilder base;
        std::string error;
        ASSERT_TRUE(pkgbuild::Source_Parse(script_lines::RoomCodeGame(project, body), base, &error)) << error;
        std::vector<uint8_t> bytes = pkgbuild::Seed_WithAssets(base, {2, true, {}});
        ASSERT_FALSE(bytes.empty());
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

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

// A legacy sound_add of a file that cannot be read answers -1 but still
// takes its index (an empty record named by the path), so the next sound
// added gets the index after it.
TEST_F(AudioProgram, FailedLegacySoundAddKeepsItsIndex)
{
    using namespace script_lines;
    const uint8_t wav[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                           0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0, 0, 0, 0};
    std::ofstream(dir + "/beep.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav), sizeof wav);
    WriteGame(RoomCodeGame("LegacyAdd", ShowCall("sound_add", {"\"missing.wav\"", "0", "1"}) +
                                            ShowCall("sound_add", {"\"beep.wav\"", "0", "1"}) + ShowCall("sound_exists", {"0"}) +
                                            ShowCall("sound_get_name", {"0"})));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "-1\n1\n1\nmissing.wav\n");
}

// A streamed sound whose file is missing from the game folder has no length,
// and the log names the path it was looked for at.
TEST_F(AudioProgram, MissingStreamedFileIsLoggedWithItsPath)
{
    // Sound 3 of the asset seeds is streamed from snd_streamed.ogg, which is not there.
    WriteGameWithAssets("StreamPath", script_lines::ShowCall("audio_sound_length", {"3"}));
    ASSERT_EQ(RunHeadless("", "-debugoutput debug.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_NE(out.find("\n-1\n"), std::string::npos) << out;
    const std::string log = ReadWholeFile(dir + "/debug.txt");
    const std::string line = "can't find file for snd_streamed.ogg at ";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string where = log.substr(at + line.size(), log.find('\n', at) - at - line.size());
    EXPECT_EQ(where.front(), '/') << where;
    EXPECT_NE(where.find("/snd_streamed.ogg"), std::string::npos) << where;
}

// With the new audio system a playing voice counts as an existing sound for
// sound_exists, as audio_exists answers.
TEST_F(AudioProgram, SoundExistsAsksTheNewAudioSystem)
{
    using namespace script_lines;
    WriteGameWithAssets("NewExists", Store("self.v", "audio_play_sound", {"0", "1", "1"}) + ShowCall("audio_exists", {"self.v"}) +
                                         ShowCall("sound_exists", {"self.v"}) + ShowCall("sound_exists", {"0"}) +
                                         ShowCall("sound_exists", {"99"}));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    // The seed package's extension logs its own lines first.
    const std::string shown = "\n1\n1\n1\n0\n";
    ASSERT_GE(out.size(), shown.size()) << out;
    EXPECT_EQ(out.substr(out.size() - shown.size()), shown) << out;
}

// A window run on a machine where no sound device opens plays on the
// silent device, as a headless run does: every call answers the same, and
// the trace says so once.
TEST_F(AudioProgram, MachineWithoutSoundAnswersAsWithADevice)
{
    using namespace script_lines;
    std::ofstream(dir + "/music.ogg") << "streamed later";
    WriteGame(std::string("header project=NoDevice version=15 major=2 order=rm_a\noption flags=4\ncode RoomCode\n") +
              ShowCall("audio_system") + ShowCall("audio_create_stream", {"\"music.ogg\""}) +
              Store("self.b", "buffer_create", {"4000", "0", "1"}) +
              Store("self.s", "audio_create_buffer_sound", {"self.b", "4", "44100", "0", "0", "0"}) + ShowVar("self.s") +
              Store("self.v", "audio_play_sound", {"self.s", "1", "0"}) + ShowVar("self.v") +
              ShowCall("audio_is_playing", {"self.v"}) + Store("self.e", "audio_emitter_create") +
              ShowCall("audio_play_sound_on", {"self.e", "self.s", "0", "1"}) +
              Store("self.q", "audio_create_play_queue", {"4", "44100", "0"}) + ShowVar("self.q") +
              ShowCall("audio_queue_sound", {"self.q", "self.b", "0", "0"}) + Do("game_end") +
              "    exit.i\nend\nroom rm_a code=RoomCode\n");
    const std::string expected = "1\n300000\n100000\n400001\n1\n400002\n200000\n400003\n";
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, expected) << "headless";
    ASSERT_EQ(RunWindowed("-debugoutput debug.txt", "ALSOFT_DRIVERS=no_such_driver"), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, expected) << "window without a sound device";
    const std::string debug = ReadWholeFile(dir + "/debug.txt");
    const std::string said = "No audio device could be opened: sound goes to the silent device\n";
    const size_t at = debug.find(said);
    EXPECT_NE(at, std::string::npos) << debug;
    EXPECT_EQ(debug.find(said, at + 1), std::string::npos) << "said more than once:\n" << debug;
}

}  // namespace
