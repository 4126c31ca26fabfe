// Play queues in whole games run headless: once a queue's buffers have
// played, its voice may go to another sound; the queue then leaves that
// sound alone, whether it is freed or given more buffers.
#include <gtest/gtest.h>

#include "../program_test_util.h"
#include "../script_lines.h"

using namespace script_lines;

namespace {

class PlayQueueProgram : public ProgramTest {
protected:
    // A game at 60 steps a second that queues a hundredth of a second
    // (16-bit mono at 44,100 Hz, binary buffer 0) and plays it out in the
    // first frame; at step 5 a second of sound (binary buffer 1) starts on
    // the voice the queue left, as self.v, and `then` runs. Each consumed
    // buffer shows its binary buffer and whether the queue was shut down.
    void WriteQueueGame(const std::string& then, int lastStep)
    {
        const std::string create = "    push.i 0\n    pop.v.i self.frames\n" +
                                   Store("self.short", "buffer_create", {"882", "0", "1"}) +
                                   Store("self.long", "buffer_create", {"88200", "0", "1"}) +
                                   Store("self.q", "audio_create_play_queue", {"4", "44100", "0"}) +
                                   Do("audio_queue_sound", {"self.q", "self.short", "0", "0"}) +
                                   Do("audio_play_sound", {"self.q", "1", "0"});
        const std::string played = "    push.v builtin.async_load\n    pop.v.v self.m\n" +
                                   ShowCall("ds_map_find_value", {"self.m", "\"buffer_id\""}) +
                                   ShowCall("ds_map_find_value", {"self.m", "\"queue_shutdown\""});
        const std::string atFive = "    push.v self.frames\n    push.i 5\n    conv.i.v\n    set.v.v eq\n    bf notfive\n" +
                                   Store("self.s", "audio_create_buffer_sound", {"self.long", "4", "44100", "0", "0", "0"}) +
                                   Store("self.v", "audio_play_sound", {"self.s", "1", "0"}) + then + "notfive:\n";
        const std::string last = "    push.v self.frames\n    push.i " + std::to_string(lastStep) +
                                 "\n    conv.i.v\n    set.v.v eq\n    bf notlast\n" + Do("game_end") + "notlast:\n";
        WriteGame("header project=QueueVoice version=15 major=2 order=rm_a\noption flags=4\n"
                  "code Create\n" + create + "    exit.i\nend\n"
                  "code Played\n" + played + "    exit.i\nend\n"
                  "code Step\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n" +
                  atFive + last + "    exit.i\nend\n"
                  "object obj_q\nevent obj_q create 0 Create\nevent obj_q other 74 Played\nevent obj_q step 0 Step\n"
                  "room rm_a speed=60\ninstance rm_a obj_q 0 0\n");
    }
};

TEST_F(PlayQueueProgram, FreeingAQueueSparesTheSoundThatTookItsVoice)
{
    WriteQueueGame(ShowCall("audio_free_play_queue", {"self.q"}) + ShowCall("audio_is_playing", {"self.v"}) +
                       Store("self.w", "audio_play_sound", {"self.s", "1", "0"}) + ShowCall("audio_is_playing", {"self.w"}),
                   8);
    ASSERT_EQ(RunHeadless("", "-debugoutput debug.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    // The queued buffer played out; the queue is freed with no buffer left
    // in it, and the other sound plays on and plays again.
    EXPECT_EQ(out, "0\n0\n1\n1\n1\n");
    const std::string debug = ReadWholeFile(dir + "/debug.txt");
    EXPECT_EQ(debug.find("no sound exists"), std::string::npos) << debug;
}

TEST_F(PlayQueueProgram, QueueingAgainTakesAVoiceOfItsOwn)
{
    const std::string sameVoice = Call("audio_queue_sound", {"self.q", "self.short", "0", "0"}) + Push("self.v") +
                                  "    set.v.v eq\n    conv.b.v\n" + Show();
    WriteQueueGame(sameVoice + Do("audio_play_sound", {"self.q", "1", "0"}), 10);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    // Not the other sound's voice; the queue plays its buffer out again.
    EXPECT_EQ(out, "0\n0\n0\n0\n0\n");
}

}  // namespace
