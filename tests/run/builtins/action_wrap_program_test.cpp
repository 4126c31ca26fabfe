// action_wrap in a running game: an instance with a 20 x 20 sprite is
// brought round only when it heads out past an edge, and comes in shifted
// by its scaled sprite size.
#include <gtest/gtest.h>

#include <string>

#include "run/script_lines.h"
#include "run/sprite_game_util.h"

namespace {

using script_lines::Do;
using script_lines::ShowVar;

// Sets the speed component, places the instance and wraps it with `kind`.
std::string Wrap(const std::string& speedVar, const std::string& speed, const std::string& x, const std::string& y,
                 const std::string& kind)
{
    return Do("action_set_" + speedVar, {speed}) + Do("action_move_to", {x, y}) + Do("action_wrap", {kind}) +
           ShowVar("builtin.x") + ShowVar("builtin.y");
}

// The room is 200 x 100; the sprite's origin is its top left.
TEST_F(SpritePackageTest, ActionWrapBringsRoundOnlyAnInstanceHeadingOut)
{
    const std::string body =
        Wrap("hspeed", "-2", "-10", "50", "0") +  // leaving left: 200 - 10 + 20
        Wrap("hspeed", "2", "-10", "50", "0") +   // coming in from the left: stays
        Wrap("hspeed", "2", "205", "50", "0") +   // leaving right: 205 - 200 - 20
        Wrap("hspeed", "2", "199", "50", "0") +   // still inside
        Wrap("hspeed", "-2", "-10", "50", "3") +  // no direction wraps
        Wrap("vspeed", "3", "10", "100", "1") +   // leaving at the bottom: 100 - 100 - 20
        Wrap("vspeed", "-3", "10", "100", "2") +  // heading up from the bottom edge: stays
        // Twice as wide: shifted by 40.
        Do("action_sprite_transform", {"2", "1", "0", "0"}) + Do("action_set_vspeed", {"0"}) +
        Wrap("hspeed", "-2", "-1", "-5", "2");
    WriteSpriteGame("header project=Wrap version=15 major=2 order=rm_a\ncode SelfCreate\n" + body +
                        "    exit.i\nend\ncode RoomCode\n    exit.i\nend\nobject obj_self sprite=0\n"
                        "event obj_self create 0 SelfCreate\nroom rm_a width=200 height=100 code=RoomCode\n"
                        "instance rm_a obj_self 32 48\n",
                    SpriteSpec_Square(20));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "210\n50\n-10\n50\n-15\n50\n199\n50\n-10\n50\n10\n-20\n10\n100\n239\n-5\n");
}

}  // namespace
