// The sync-group view of the debug overlay in whole games: a member's sample
// rate is read from its Ogg header when nothing has measured the sound yet,
// so the view shows the same row before and after the game asks for the
// group's position.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "../program_test_util.h"
#include "../script_lines.h"

using namespace script_lines;

namespace {

class SyncGroupView : public ProgramTest {
protected:
    // dir/s.ogg: a quarter second of a mono 441 Hz tone at `rate` Hz, the
    // same number of samples at every rate. False when oggenc cannot make it.
    bool WriteOgg(int rate)
    {
        std::vector<int16_t> pcm(5512);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 441 * static_cast<double>(i) / rate));
        const std::string raw = dir + "/s.raw";
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
        const std::string cmd = "oggenc -Q -r -B 16 -C 1 -R " + std::to_string(rate) + " -o '" + dir + "/s.ogg' '" + raw +
                                "' 2>/dev/null";
        return std::system(cmd.c_str()) == 0;
    }
    // A game whose instance puts the stream of s.ogg in a sync group that
    // never starts, shows the group's view (after asking for the group's
    // position when `measured`), and saves the screen with the view of the
    // last frame as `image` at its third step.
    std::string RunView(const std::string& image, bool measured)
    {
        std::string create = "    push.i 0\n    pop.v.i self.frames\n" + Store("self.g", "audio_create_sync_group", {"0"}) +
                             Store("self.s", "audio_create_stream", {"\"s.ogg\""}) +
                             Do("audio_play_in_sync_group", {"self.g", "self.s", "0", "0"});
        if (measured)
            create += Do("audio_sync_group_get_track_pos", {"self.g"});
        create += Do("audio_sync_group_debug", {"self.g"});
        std::string step = OnCall(3, Do("screen_save", {"\"" + image + "\""}) + Do("game_end"));
        WriteGame("header project=SyncView window=640x200 version=15 major=2 order=rm_a\noption flags=4\ncode Create\n" + create +
                  "    exit.i\nend\ncode Step\n" + step +
                  "    exit.i\nend\nobject obj_v\nevent obj_v create 0 Create\nevent obj_v step 0 Step\n"
                  "room rm_a width=640 height=200 speed=60 colour=0\ninstance rm_a obj_v 0 0\n");
        EXPECT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        // screen_save writes into the game's save folder.
        return ReadWholeFile(dir + "/save/SyncView/" + image);
    }
};

TEST_F(SyncGroupView, RateIsReadFromTheOggHeaderBeforeAnythingMeasuredTheSound)
{
    if (!WriteOgg(22050))
        GTEST_SKIP() << "oggenc is not installed";
    const std::string unmeasured = RunView("unmeasured.png", false);
    const std::string measured = RunView("measured.png", true);
    ASSERT_FALSE(unmeasured.empty()) << "no screen saved";
    ASSERT_TRUE(WriteOgg(44100));
    const std::string other = RunView("other.png", false);
    // "22050 hz" from the start, as once the position was asked for ...
    EXPECT_TRUE(unmeasured == measured) << "the view's row changed once the sound was measured";
    // ... and not the 44100 Hz a sound of another rate shows.
    EXPECT_FALSE(unmeasured == other) << "the view shows the same rate for 22,050 and 44,100 Hz";
}

}  // namespace
