// A small platformer played to its end, as its author would write it: a
// persistent player falls onto the ground of each of three rooms, runs right
// picking up coins and goes on at the right edge; its GUI event draws the
// score bar. Every room entered and coin taken is written to log.txt, which
// the game never closes, and the boss of the last room reads a variable it
// never set, which ends the game. What the player saw in each room is read
// back from the screen; what the log holds is read from the save folder.
#include <gtest/gtest.h>

#include <string>

#include "program_test_util.h"

namespace {

// Colours (0xBBGGRR): player 65280 green, score bar 16777215 white, coins
// 65535 yellow, ground 32768 dark green; the rooms 4194304, 4210752 and
// 8421504. The player runs 4 pixels a frame from x 8 while it falls onto
// the ground (its top at y 48, reached in the 8th frame), meets the coins
// at x 40 and 64 of the first room and x 48 of the second, and leaves at
// x 88 (its 20th frame).
const char* const kPlatformer = R"(
header project=Platformer window=96x64 version=15 major=2 speed=60 order=rm_1,rm_2,rm_3
script scr_log S_Log
script scr_box S_Box
# scr_log(text): one line of the log
code S_Log args=1
    push.v builtin.argument0
    push.v global.log
    call.i file_text_write_string 2
    popz.v
    push.v global.log
    call.i file_text_writeln 1
    popz.v
    exit.i
end
# scr_box(colour, width): a filled box of that width, 8 high, at x, y
code S_Box args=2
    push.v builtin.argument0
    call.i draw_set_colour 1
    popz.v
    push.i 0
    conv.i.v
    push.v builtin.y
    push.i 7
    conv.i.v
    add.v.v
    push.v builtin.x
    push.v builtin.argument1
    add.v.v
    push.i 1
    conv.i.v
    sub.v.v
    push.v builtin.y
    push.v builtin.x
    call.i draw_rectangle 5
    popz.v
    exit.i
end
# one 8 x 8 image gives every object its collision box
code P_Create
    push.i 1
    conv.i.v
    push.i 0
    conv.i.v
    push.i 0
    conv.i.v
    push.i 0
    conv.i.v
    push.i 1
    conv.i.v
    push.s "tile.png"
    conv.s.v
    call.i sprite_add 6
    pop.v.v global.spr
    push.v global.spr
    pop.v.v builtin.sprite_index
    push.i 0
    pop.v.i global.score
    push.s "log.txt"
    conv.s.v
    call.i file_text_open_write 1
    pop.v.v global.log
    push.s "start"
    conv.s.v
    call.i scr_log 1
    popz.v
    exit.i
end
code P_RoomStart
    push.i 8
    pop.v.i builtin.x
    push.i 8
    pop.v.i builtin.y
    push.i 0
    pop.v.i self.vy
    push.i 0
    pop.v.i self.frames
    push.s "enter "
    conv.s.v
    push.v builtin.room
    call.i room_get_name 1
    add.v.v
    push.s " score "
    conv.s.v
    add.v.v
    push.v global.score
    call.i string 1
    add.v.v
    call.i scr_log 1
    popz.v
    exit.i
end
# gravity; landing on the ground; running right; the next room at the edge
code P_Step
    push.v self.frames
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v self.frames
    push.v self.vy
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v self.vy
    push.i 1
    conv.i.v
    push.v builtin.y
    push.v self.vy
    add.v.v
    push.v builtin.x
    call.i place_meeting 3
    conv.v.b
    bf falling
land:
    push.i 1
    conv.i.v
    push.v builtin.y
    push.i 1
    conv.i.v
    add.v.v
    push.v builtin.x
    call.i place_meeting 3
    conv.v.b
    bt landed
    push.v builtin.y
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v builtin.y
    b land
landed:
    push.i 0
    pop.v.i self.vy
    b run
falling:
    push.v builtin.y
    push.v self.vy
    add.v.v
    pop.v.v builtin.y
run:
    push.v builtin.x
    push.i 4
    conv.i.v
    add.v.v
    pop.v.v builtin.x
    push.v builtin.x
    push.v builtin.room_width
    push.i 8
    conv.i.v
    sub.v.v
    set.v.v ge
    bf stay
    call.i room_goto_next 0
    popz.v
stay:
    exit.i
end
code P_Draw
    push.i 8
    conv.i.v
    push.i 65280
    conv.i.v
    call.i scr_box 2
    popz.v
    exit.i
end
# the score bar: one pixel a point, from x 2 to 2 + score
code P_Gui
    push.i 16777215
    conv.i.v
    call.i draw_set_colour 1
    popz.v
    push.i 0
    conv.i.v
    push.i 5
    conv.i.v
    push.i 2
    conv.i.v
    push.v global.score
    add.v.v
    push.i 2
    conv.i.v
    push.i 2
    conv.i.v
    call.i draw_rectangle 5
    popz.v
    exit.i
end
# in the 16th frame of each room: the room, the score, and the pixels of the
# player, of the bar's last column and of the column after it
code P_GuiEnd
    push.v self.frames
    push.i 16
    conv.i.v
    set.v.v eq
    bf skip
    push.v builtin.room
    call.i room_get_name 1
    call.i show_debug_message 1
    popz.v
    push.v global.score
    call.i show_debug_message 1
    popz.v
    push.v builtin.y
    push.i 4
    conv.i.v
    add.v.v
    push.v builtin.x
    push.i 4
    conv.i.v
    add.v.v
    call.i draw_getpixel 2
    call.i show_debug_message 1
    popz.v
    push.i 3
    conv.i.v
    push.i 2
    conv.i.v
    push.v global.score
    add.v.v
    call.i draw_getpixel 2
    call.i show_debug_message 1
    popz.v
    push.i 3
    conv.i.v
    push.i 3
    conv.i.v
    push.v global.score
    add.v.v
    call.i draw_getpixel 2
    call.i show_debug_message 1
    popz.v
skip:
    exit.i
end
# the ground: the image stretched over the room's width
code G_Create
    push.v global.spr
    pop.v.v builtin.sprite_index
    push.i 12
    pop.v.i builtin.image_xscale
    exit.i
end
code G_Draw
    push.i 96
    conv.i.v
    push.i 32768
    conv.i.v
    call.i scr_box 2
    popz.v
    exit.i
end
code C_Create
    push.v global.spr
    pop.v.v builtin.sprite_index
    exit.i
end
code C_Draw
    push.i 8
    conv.i.v
    push.i 65535
    conv.i.v
    call.i scr_box 2
    popz.v
    exit.i
end
code C_Touch
    push.v global.score
    push.i 10
    conv.i.v
    add.v.v
    pop.v.v global.score
    push.s "coin"
    conv.s.v
    call.i scr_log 1
    popz.v
    call.i instance_destroy 0
    popz.v
    exit.i
end
code B_Create
    push.i 0
    pop.v.i self.wait
    exit.i
end
# the boss wakes in its 18th frame and reads its hit points, never set
code B_Step
    push.v self.wait
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v self.wait
    push.v self.wait
    push.i 18
    conv.i.v
    set.v.v eq
    bf sleep
    push.s "boss wakes"
    conv.s.v
    call.i scr_log 1
    popz.v
    push.v self.hp
    call.i show_debug_message 1
    popz.v
sleep:
    exit.i
end
object obj_player depth=-5 persistent=1
object obj_ground depth=10
object obj_coin
object obj_boss
event obj_player create 0 P_Create
event obj_player other 4 P_RoomStart
event obj_player step 0 P_Step
event obj_player draw 0 P_Draw
event obj_player draw 64 P_Gui
event obj_player draw 75 P_GuiEnd
event obj_ground create 0 G_Create
event obj_ground draw 0 G_Draw
event obj_coin create 0 C_Create
event obj_coin draw 0 C_Draw
event obj_coin collision obj_player C_Touch
event obj_boss create 0 B_Create
event obj_boss step 0 B_Step
room rm_1 width=96 height=64 speed=60 colour=4194304
room rm_2 width=96 height=64 speed=60 colour=4210752
room rm_3 width=96 height=64 speed=60 colour=8421504
instance rm_1 obj_player 8 8
instance rm_1 obj_ground 0 48
instance rm_1 obj_coin 40 40
instance rm_1 obj_coin 64 40
instance rm_2 obj_ground 0 48
instance rm_2 obj_coin 48 40
instance rm_3 obj_ground 0 48
instance rm_3 obj_boss 80 40
)";

class PlatformerScenario : public ProgramTest {};

TEST_F(PlatformerScenario, PlayerAndScoreBarShowInEveryRoomAndTheLogOutlivesTheLastRoomsError)
{
    WriteGame(kPlatformer);
    WriteSolidPng("tile.png", 8, 0xFFFFFFFF);
    ASSERT_EQ(RunHeadless(), 255) << ReadWholeFile(dir + "/stderr.txt");

    // Each room: its name, the score, then the player, the bar's end and
    // the room's own colour just past the bar.
    EXPECT_EQ(WithoutErrorReports(out),
              "rm_1\n20\n65280\n16777215\n4194304\n"
              "rm_2\n30\n65280\n16777215\n4210752\n"
              "rm_3\n30\n65280\n16777215\n8421504\n")
        << out;
    EXPECT_NE(out.find("Variable obj_boss.hp("), std::string::npos) << out;
    EXPECT_NE(out.find("not set before reading it."), std::string::npos) << out;
    EXPECT_EQ(ReadWholeFile(dir + "/save/Platformer/log.txt"),
              "start\r\nenter rm_1 score 0\r\ncoin\r\ncoin\r\nenter rm_2 score 20\r\ncoin\r\n"
              "enter rm_3 score 30\r\nboss wakes\r\n");
}

}  // namespace
