// Timelines edited by their own moments in a real game: a moment that
// clears, replaces or deletes the moment it is running goes on to its end,
// and the game runs on.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Do;
using script_lines::OnCall;
using script_lines::ShowCall;

class TimelineGame : public ProgramTest {};

// One instance runs timeline tl_a, whose moment at step 0 prints, makes the
// edit, prints the moment count (-1 once the timeline is gone) and a text
// built after the edit; the step event ends the game in the third frame.
TEST_F(TimelineGame, AMomentThatRemovesItsOwnHandlerRunsToItsEnd)
{
    const std::pair<std::string, std::string> cases[] = {
        {Do("timeline_clear", {"0"}), "0"},
        {Do("timeline_moment_clear", {"0", "0"}), "0"},
        {Do("timeline_moment_add_script", {"0", "0", "0"}), "1"},
        {Do("timeline_delete", {"0"}), "-1"},
    };
    for (const auto& [edit, count] : cases) {
        const std::string game =
            "header project=TimelineSelf version=15 major=2 order=rm_a\n"
            "code S_Quiet\n    exit.i\nend\nscript scr_quiet S_Quiet\n"
            "code T_Create\n    push.i 0\n    pop.v.i builtin.timeline_index\n"
            "    push.i 1\n    pop.v.i builtin.timeline_running\n    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\n"
            "code T_Step\n" + OnCall(3, Do("game_end")) + "    exit.i\nend\n"
            "code M_0\n" + ShowCall("string", {"\"before\""}) + edit + ShowCall("timeline_size", {"0"}) +
            "    push.s \"after\"\n    conv.s.v\n    push.s \" the edit\"\n    conv.s.v\n    add.v.v\n"
            "    call.i show_debug_message 1\n    popz.v\n    exit.i\nend\n"
            "timeline tl_a\nmoment tl_a 0 M_0\n"
            "object obj_t\nevent obj_t create 0 T_Create\nevent obj_t step 0 T_Step\n"
            "room rm_a width=100 height=100\ninstance rm_a obj_t 0 0\n";
        WriteGame(game);
        ASSERT_EQ(RunHeadless(), 0) << edit << ReadWholeFile(dir + "/stdout.txt");
        EXPECT_EQ(out, "before\n" + count + "\nafter the edit\n") << edit;
    }
}

}  // namespace
