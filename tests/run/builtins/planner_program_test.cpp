// The path planners and grids in a running game: a goal or length factor
// beyond the single-precision range (infinite once read) is refused at once,
// the path kept as it was, where the walk towards it would never end; the
// step planners refuse such a goal too, leaving the instance where it is; a
// grid copied to a missing ds_grid gets the copy's one message.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Do;
using script_lines::Show;
using script_lines::ShowCall;
using script_lines::Store;

class PlannerGame : public ProgramTest {};

TEST_F(PlannerGame, UnboundedGoalsAndFactorsAreRefused)
{
    const std::string count = ShowCall("path_get_number", {"global.p"});
    const std::string body =
        Store("global.p", "path_add") + Do("path_add_point", {"global.p", "1", "2", "100"}) +
        ShowCall("mp_linear_path", {"global.p", "1e39", "0", "4", "0"}) + count +
        ShowCall("mp_linear_path_object", {"global.p", "10", "-1e39", "4", "0"}) + count +
        ShowCall("mp_potential_path", {"global.p", "1e39", "0", "4", "2", "0"}) + count +
        ShowCall("mp_potential_path", {"global.p", "100", "0", "4", "1e39", "0"}) + count +
        "    push.v builtin.x\n" + Show() + "    push.v builtin.y\n" + Show() +
        // A goal in reach is still walked to: (32, 48), (36, 48), (40, 48).
        ShowCall("mp_linear_path", {"global.p", "40", "48", "4", "0"}) + count;
    WriteGame("header project=Planner version=15 major=2 order=rm_a\ncode SelfCreate\n" + body +
              "    exit.i\nend\ncode RoomCode\n    exit.i\nend\nobject obj_self\nevent obj_self create 0 SelfCreate\n"
              "room rm_a width=200 height=100 code=RoomCode\ninstance rm_a obj_self 32 48\n");
    ASSERT_EQ(RunHeadless("", "", 20), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0\n1\n0\n1\n0\n1\n0\n1\n32\n48\n1\n3\n");
}

TEST_F(PlannerGame, StepsTowardsAGoalThatIsNoFiniteNumberAreRefused)
{
    // Each step answers 0 and leaves the instance at (32, 48), where the
    // linear step would have put it at x = NaN.
    const std::string at = "    push.v builtin.x\n" + Show() + "    push.v builtin.y\n" + Show();
    std::string body;
    for (const char* step : {"mp_linear_step", "mp_potential_step", "mp_linear_step_object", "mp_potential_step_object"})
        body += ShowCall(step, {"1e39", "100", "4", "0"}) + ShowCall(step, {"10", "-1e39", "4", "0"}) + at;
    WriteGame("header project=Planner version=15 major=2 order=rm_a\ncode SelfCreate\n" + body +
              "    exit.i\nend\ncode RoomCode\n    exit.i\nend\nobject obj_self\nevent obj_self create 0 SelfCreate\n"
              "room rm_a width=200 height=100 code=RoomCode\ninstance rm_a obj_self 32 48\n");
    ASSERT_EQ(RunHeadless("", "", 20), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string once = "0\n0\n32\n48\n", expected;
    for (int i = 0; i < 4; ++i)
        expected += once;
    EXPECT_EQ(out, expected);
}

TEST_F(PlannerGame, CopyToAMissingDsGridReportsOnce)
{
    const std::string body = Store("global.g", "mp_grid_create", {"0", "0", "2", "2", "8", "8"}) +
                             Store("global.d", "ds_grid_create", {"2", "2"}) +
                             Do("mp_grid_to_ds_grid", {"global.g", "55"}) + Do("mp_grid_to_ds_grid", {"7", "global.d"});
    WriteGame(script_lines::RoomCodeGame("Planner", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(OutCount("Invalid source or destination grid"), 2u) << out;
    EXPECT_EQ(OutCount("ERROR in"), 2u) << out;
}

}  // namespace
