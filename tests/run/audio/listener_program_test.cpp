// The listener in whole games on a real mixer (OpenAL Soft's null back end):
// a setting the device refuses is logged every frame under its own name.
#include <gtest/gtest.h>

#include "../program_test_util.h"
#include "../script_lines.h"

using namespace script_lines;

namespace {

class ListenerProgram : public ProgramTest {};

struct RefusedSetting {
    const char* call;
    std::vector<std::string> args;
    const char* named;  ///< the setting the log names
};

TEST_F(ListenerProgram, ARefusedSettingIsLoggedByItsName)
{
    // 1e39 is past the largest float: the device takes it as infinite.
    const RefusedSetting cases[] = {
        {"audio_listener_position", {"1e39", "0", "0"}, "position"},
        {"audio_listener_velocity", {"1e39", "0", "0"}, "velocity"},
        {"audio_listener_orientation", {"0", "0", "1e39", "0", "1", "0"}, "orientation"},
    };
    const char* const settings[] = {"position", "velocity", "orientation"};
    for (const RefusedSetting& c : cases) {
        SCOPED_TRACE(c.call);
        WriteGame("header project=Listener version=15 major=2 order=rm_a\noption flags=4\n"
                  "code Create\n    push.i 0\n    pop.v.i self.frames\n" + Do(c.call, c.args) + "    exit.i\nend\n"
                  "code Step\n" + OnCall(3, Do("game_end")) + "    exit.i\nend\n"
                  "object obj_l\nevent obj_l create 0 Create\nevent obj_l step 0 Step\n"
                  "room rm_a speed=60\ninstance rm_a obj_l 0 0\n");
        std::remove((dir + "/debug.txt").c_str());
        ASSERT_EQ(RunWindowed("-debugoutput debug.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
        const std::string debug = ReadWholeFile(dir + "/debug.txt");
        for (const char* s : settings) {
            const bool refused = std::string(s) == c.named;
            // 40963 is the device's "invalid value".
            EXPECT_EQ(debug.find("Error setting listener " + std::string(s) + " 40963\n") != std::string::npos, refused)
                << s << "\n" << debug;
        }
    }
}

}  // namespace
