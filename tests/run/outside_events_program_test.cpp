// Outside and boundary events in a running game: a 32 x 32 sprite leaving
// the room by its left edge, an instance without a sprite doing the same by
// its position, and a sprite crossing the right edge of view 0.
#include <gtest/gtest.h>

#include <string>

#include "run/sprite_game_util.h"

namespace {

// A handler that shows kind * 100 + the frame number.
std::string Shows(const std::string& name, int kind)
{
    return "code " + name + "\n    push.v global.frame\n    push.i " + std::to_string(kind * 100) +
           "\n    conv.i.v\n    add.v.v\n    call.i show_debug_message 1\n    popz.v\n    exit.i\nend\n";
}

// Sets hspeed in a create event.
std::string Moves(const std::string& name, int hspeed)
{
    return "code " + name + "\n    push.i " + std::to_string(hspeed) + "\n    pop.v.i builtin.hspeed\n    exit.i\nend\n";
}

// obj_box (sprite, from x 10 at hspeed -4) has outside room (1) and
// intersect boundary (2); obj_p (no sprite, from x 2 at hspeed -1) the same
// (3, 4); obj_v (sprite, from x 30 at hspeed 8) outside view 0 (5) and
// boundary of view 0 (6), view 0 being (0, 0) to (80, 80). Twelve frames.
TEST_F(SpritePackageTest, OutsideAndBoundaryEventsTestTheBoxInRoomAndViews)
{
    std::string source =
        "header project=Outside speed=30\n"
        "code Ctl_Create\n    push.i 0\n    pop.v.i global.frame\n    exit.i\nend\n"
        "code Ctl_Begin\n    push.v global.frame\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frame\n"
        "    exit.i\nend\n"
        "code Ctl_End\n    push.v global.frame\n    push.i 12\n    conv.i.v\n    set.v.v eq\n    bf later\n"
        "    call.i game_end 0\n    popz.v\nlater:\n    exit.i\nend\n" +
        Moves("Box_Create", -4) + Moves("P_Create", -1) + Moves("V_Create", 8) + Shows("Box_Outside", 1) +
        Shows("Box_Boundary", 2) + Shows("P_Outside", 3) + Shows("P_Boundary", 4) + Shows("V_Outside", 5) +
        Shows("V_Boundary", 6) +
        "object obj_ctl\nobject obj_box sprite=0\nobject obj_p\nobject obj_v sprite=0\n"
        "event obj_ctl create 0 Ctl_Create\nevent obj_ctl step 1 Ctl_Begin\nevent obj_ctl step 2 Ctl_End\n"
        "event obj_box create 0 Box_Create\nevent obj_box other 0 Box_Outside\nevent obj_box other 1 Box_Boundary\n"
        "event obj_p create 0 P_Create\nevent obj_p other 0 P_Outside\nevent obj_p other 1 P_Boundary\n"
        "event obj_v create 0 V_Create\nevent obj_v other 40 V_Outside\nevent obj_v other 50 V_Boundary\n"
        "room rm_a flags=1\nview rm_a view=0,0,80,80 port=0,0,80,80\n"
        "instance rm_a obj_ctl 0 0\ninstance rm_a obj_box 10 100\ninstance rm_a obj_p 2 100\n"
        "instance rm_a obj_v 30 10\n";
    WriteSpriteGame(source, SpriteSpec_Square(32));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string want;
    for (int f = 1; f <= 12; ++f) {
        auto line = [&](int kind, bool fires) {
            if (fires)
                want += std::to_string(kind * 100 + f) + "\n";
        };
        // The box (x .. x + 31) leaves the room at x -34 (frame 11) and
        // crosses the edge from x -2 (frame 3); the point leaves at -1.
        line(1, f == 11);
        line(3, f == 3);
        line(2, f >= 3);
        line(4, f >= 3);
        // Past the view's right edge from x 54 (frame 3), out of it from 86.
        line(5, f >= 7);
        line(6, f >= 3);
    }
    EXPECT_EQ(out, want);
}

}  // namespace
