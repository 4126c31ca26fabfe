// The map an asynchronous event hands to scripts through async_load is freed
// after the event only while it is still that map: a script that destroyed
// async_load and then made a map of its own, which takes the freed id, keeps
// its map.
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class AsyncLoadProgram : public ProgramTest {};

TEST_F(AsyncLoadProgram, AMapMadeAfterDestroyingAsyncLoadSurvivesTheEvent)
{
    const std::string create = "    push.i -1\n    pop.v.i global.m\n" +
                               Store("global.b", "buffer_create", {"4", "0", "1"}) +
                               Do("buffer_save_async", {"global.b", "\"four.bin\"", "0", "4"});
    // the event frees async_load and makes a map, which takes the same id
    const std::string event = "    push.v builtin.async_load\n    pop.v.v global.seen\n" +
                              Do("ds_map_destroy", {"global.seen"}) + Store("global.m", "ds_map_create") +
                              Do("ds_map_add", {"global.m", "\"k\"", "7"}) + Push("global.m") + Push("global.seen") +
                              "    set.v.v eq\n    conv.b.v\n" + Show();
    // the next step reads the map back
    const std::string step = "    push.v global.m\n    push.i 0\n    conv.i.v\n    set.v.v ge\n    bf wait\n" +
                             ShowCall("ds_exists", {"global.m", "1"}) +
                             ShowCall("ds_map_find_value", {"global.m", "\"k\""}) + Do("game_end") + "wait:\n";
    WriteGame("header project=AsyncLoad version=15 major=2 order=rm_a\n"
              "code Create\n" + create + "    exit.i\nend\n"
              "code SaveLoad\n" + event + "    exit.i\nend\n"
              "code Step\n" + step + "    exit.i\nend\n"
              "object obj_a\nevent obj_a create 0 Create\nevent obj_a other 72 SaveLoad\nevent obj_a step 0 Step\n"
              "room rm_a\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\n1\n7\n");
}

}  // namespace
