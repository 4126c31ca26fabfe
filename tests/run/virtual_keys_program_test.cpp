// Virtual keys in a running game: handles from the built-ins, a bad handle
// reported without stopping the game, and the slots carried by a save game
// (a key deleted after saving is back after loading, so the next key added
// gets the following handle).
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class VirtualKeysProgram : public ProgramTest {};

TEST_F(VirtualKeysProgram, HandlesAndSlotsSurviveASaveAndLoad)
{
    std::string frame1 = ShowCall("virtual_key_add", {"10", "20", "30", "40", "65"}) +
                         Do("virtual_key_show", {"1"}) + ShowCall("game_save", {"\"vk.sav\""}) +
                         Do("virtual_key_delete", {"1"}) + ShowCall("virtual_key_add", {"0", "0", "5", "5", "66"}) +
                         Do("virtual_key_delete", {"1"}) + Do("virtual_key_delete", {"0"}) +
                         ShowCall("game_load", {"\"vk.sav\""});
    std::string frame2 = ShowCall("virtual_key_add", {"0", "0", "5", "5", "67"}) + Do("game_end");
    std::string game =
        "header project=VirtualKeys version=15 major=2 speed=60 game_id=9 order=rm_a\n"
        "code K_Step\n"
        "    push.v global.frame\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frame\n"
        "    push.v global.frame\n    push.i 1\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
        frame1 + "    exit.i\nlater:\n" + frame2 +
        "    exit.i\nend\n"
        "code K_Create\n    push.i 0\n    conv.i.v\n    pop.v.v global.frame\n    exit.i\nend\n"
        "object obj_k\nevent obj_k create 0 K_Create\nevent obj_k step 0 K_Step\n"
        "room rm_a speed=60\ninstance rm_a obj_k 0 0\n";
    WriteGame(game);
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    // add -> 1, save, delete 1, add -> 1 again, delete(0) reported, load;
    // after the load slot 0 is back, so the next add takes slot 1.
    const std::string report = "Illegal virtual key handle";
    size_t at = out.find(report);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, 6), "1\n1\n1\n") << out;
    EXPECT_EQ(out.substr(out.size() - 4), "1\n2\n") << out;
}

}  // namespace
