// A persistent instance carried from room to room in a layer game is drawn
// in every room it arrives in: one whose rooms hold instances of their own
// (each on managed layers of their own), an empty one, and a kept room it
// comes back to. Its draw event paints a box in the room, its GUI event a
// box in the window, and its GUI end event reads the pixels back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

std::string Code(const std::string& name, const std::string& body) { return "code " + name + "\n" + body + "    exit.i\nend\n"; }

std::string Let(const std::string& var, const std::string& value) { return Push(value) + "    pop.v.v " + var + "\n"; }

// var := var + 1
std::string Increment(const std::string& var) { return "    push.v " + var + "\n" + Push("1") + "    add.v.v\n    pop.v.v " + var + "\n"; }

// `body` runs when var equals value.
std::string When(const std::string& var, int value, const std::string& label, const std::string& body)
{
    return "    push.v " + var + "\n" + Push(std::to_string(value)) + "    set.v.v eq\n    bf " + label + "\n" + body + label +
           ":\n";
}

// draw_rectangle over the 10 x 10 box from the instance's position.
const std::string kBoxAtSelf = Push("0") + "    push.v builtin.y\n" + Push("9") + "    add.v.v\n    push.v builtin.x\n" +
                               Push("9") + "    add.v.v\n    push.v builtin.y\n    push.v builtin.x\n"
                               "    call.i draw_rectangle 5\n    popz.v\n";

// obj_player (persistent, in front) starts in the kept room rm_a beside an
// obj_block; each visit lasts four steps, then it goes on to rm_b (an
// obj_block of its own), rm_c (empty) and back to rm_a, where the game ends.
// On the third frame of each visit its GUI end event shows the room's name
// and the pixels of its room box, its GUI box, the block's place and the
// room's colour.
std::string CarryGame()
{
    std::string g = "header project=Carry window=64x48 version=15 major=2 speed=0 order=rm_a,rm_b,rm_c\n";
    g += Code("P_Create", Let("self.frames", "0") + Let("global.visit", "0"));
    g += Code("P_RoomStart", Let("self.frames", "0"));
    std::string next = Increment("global.visit") +
                       When("global.visit", 4, "going", Do("game_end") + "    b done\n") +
                       "    push.v global.visit\n" + Push("3") + "    mod.v.v\n    call.i room_goto 1\n    popz.v\n";
    g += Code("P_Step", Increment("self.frames") + When("self.frames", 4, "done", next));
    g += Code("P_Draw", Do("draw_set_colour", {"65280"}) + kBoxAtSelf);
    g += Code("P_Gui", Do("draw_set_colour", {"255"}) + Do("draw_rectangle", {"50", "0", "59", "9", "0"}));
    g += Code("P_GuiEnd", When("self.frames", 3, "skip",
                               "    push.v builtin.room\n    call.i room_get_name 1\n" + Show() + ShowCall("draw_getpixel", {"12", "12"}) +
                                   ShowCall("draw_getpixel", {"54", "4"}) + ShowCall("draw_getpixel", {"40", "30"}) +
                                   ShowCall("draw_getpixel", {"20", "44"})));
    g += Code("B_Draw", Do("draw_set_colour", {"16711680"}) + kBoxAtSelf);
    g += "object obj_player depth=-5 persistent=1\n"
         "event obj_player create 0 P_Create\nevent obj_player other 4 P_RoomStart\n"
         "event obj_player step 0 P_Step\nevent obj_player draw 0 P_Draw\n"
         "event obj_player draw 64 P_Gui\nevent obj_player draw 75 P_GuiEnd\n"
         "object obj_block depth=10\nevent obj_block draw 0 B_Draw\n"
         "room rm_a width=64 height=48 persistent=1 colour=0\n"
         "room rm_b width=64 height=48 colour=4210752\n"
         "room rm_c width=64 height=48 colour=8421504\n"
         "instance rm_a obj_player 8 8\ninstance rm_a obj_block 36 26\ninstance rm_b obj_block 36 26\n";
    return g;
}

class CarriedInstanceDraw : public ProgramTest {};

// 0xBBGGRR: green 65280 (its room box), red 255 (its GUI box), blue
// 16711680 (a block); the rooms' colours 0, 4210752 and 8421504.
TEST_F(CarriedInstanceDraw, DrawnInEveryRoomItIsCarriedInto)
{
    WriteGame(CarryGame());
    ASSERT_EQ(RunWindowed(), 0) << ReadWholeFile(dir + "/stderr.txt");
    struct Visit {
        const char* room;
        const char* block;
        const char* colour;
    };
    const Visit visits[] = {
        {"rm_a", "16711680", "0"},              // where it starts
        {"rm_b", "16711680", "4210752"},        // a room with an instance of its own
        {"rm_c", "8421504", "8421504"},         // an empty room
        {"rm_a", "16711680", "0"},              // the kept room again, its block still there
    };
    std::string want;
    for (const Visit& v : visits)
        want += std::string(v.room) + "\n65280\n255\n" + v.block + "\n" + v.colour + "\n";
    EXPECT_EQ(WithoutErrorReports(out), want) << out;
}

}  // namespace
