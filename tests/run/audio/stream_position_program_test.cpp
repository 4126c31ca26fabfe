// A streamed voice's track position in a whole game: a looping stream of one
// second read a second and a half in is half a second into its second turn,
// whether or not its decoder has unqueued the buffer it just finished.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "../program_test_util.h"
#include "../script_lines.h"

using namespace script_lines;

namespace {

class StreamPosition : public ProgramTest {};

TEST_F(StreamPosition, LoopingStreamWrapsAtItsLength)
{
    // dir/s.ogg: one second of a mono tone at 22,050 Hz.
    std::vector<int16_t> pcm(22050);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) / 10));
    std::ofstream(dir + "/s.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
    const std::string cmd = "oggenc -Q -r -B 16 -C 1 -R 22050 -o '" + dir + "/s.ogg' '" + dir + "/s.raw' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "oggenc is not installed";
    std::string create = "    push.i 0\n    pop.v.i self.frames\n" + Store("self.s", "audio_create_stream", {"\"s.ogg\""}) +
                         Store("self.v", "audio_play_sound", {"self.s", "1", "1"});
    // 90 steps at 60 a second: a second and a half of play.
    std::string step = OnCall(90, ShowCall("audio_sound_get_track_position", {"self.v"}) + Do("game_end"));
    WriteGame("header project=StreamPos version=15 major=2 speed=60 order=rm_a\noption flags=4\ncode Create\n" + create +
              "    exit.i\nend\ncode Step\n" + step +
              "    exit.i\nend\nobject obj_s\nevent obj_s create 0 Create\nevent obj_s step 0 Step\n"
              "room rm_a speed=60\ninstance rm_a obj_s 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0.50\n");
}

}  // namespace
