// Play queues in whole games run headless: once a queue's buffers have
// played, its voice may go to another sound, and freeing the queue then
// leaves that sound alone.
#include <gtest/gtest.h>

#include "../program_test_util.h"
#include "../script_lines.h"

using namespace script_lines;

namespace {

class PlayQueueProgram : public ProgramTest {};

TEST_F(PlayQueueProgram, FreeingAQueueSparesTheSoundThatTookItsVoice)
{
    // A hundredth of a second queued (16-bit mono at 44,100 Hz) plays out in
    // the first frame; a second of sound made later takes the voice it left.
    const std::string create = "    push.i 0\n    pop.v.i self.frames\n" +
                               Store("self.short", "buffer_create", {"882", "0", "1"}) +
                               Store("self.long", "buffer_create", {"88200", "0", "1"}) +
                               Store("self.q", "audio_create_play_queue", {"4", "44100", "0"}) +
                               Do("audio_queue_sound", {"self.q", "self.short", "0", "0"}) +
                               Do("audio_play_sound", {"self.q", "1", "0"});
    // Each consumed buffer: its binary buffer and whether the queue was shut down.
    const std::string played = "    push.v builtin.async_load\n    pop.v.v self.m\n" +
                               ShowCall("ds_map_find_value", {"self.m", "\"buffer_id\""}) +
                               ShowCall("ds_map_find_value", {"self.m", "\"queue_shutdown\""});
    const std::string step = OnCall(5, Store("self.s", "audio_create_buffer_sound", {"self.long", "4", "44100", "0", "0", "0"}) +
                                           Store("self.v", "audio_play_sound", {"self.s", "1", "0"}) +
                                           ShowCall("audio_free_play_queue", {"self.q"}) +
                                           ShowCall("audio_is_playing", {"self.v"}) +
                                           Store("self.w", "audio_play_sound", {"self.s", "1", "0"}) +
                                           ShowCall("audio_is_playing", {"self.w"}) + Do("game_end"));
    WriteGame("header project=QueueVoice version=15 major=2 order=rm_a\noption flags=4\n"
              "code Create\n" + create + "    exit.i\nend\n"
              "code Played\n" + played + "    exit.i\nend\n"
              "code Step\n" + step + "    exit.i\nend\n"
              "object obj_q\nevent obj_q create 0 Create\nevent obj_q other 74 Played\nevent obj_q step 0 Step\n"
              "room rm_a speed=60\ninstance rm_a obj_q 0 0\n");
    ASSERT_EQ(RunHeadless("", "-debugoutput debug.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    // The queued buffer (binary buffer 0) played out; the queue is freed,
    // the other sound plays on and plays again.
    EXPECT_EQ(out, "0\n0\n1\n1\n1\n");
    const std::string debug = ReadWholeFile(dir + "/debug.txt");
    EXPECT_EQ(debug.find("no sound exists"), std::string::npos) << debug;
}

}  // namespace
