// Physics worlds in running games timed by the game speed: a world made with
// its room, one made by physics_world_create and one in a duplicated room
// all step by the game speed, so a falling ball lands where it does whatever
// the room speed is. A contact's two collision events both run even when the
// first removes a fixture, and simultaneous contacts raise their events in a
// fixed order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "run/sprite_game_util.h"

using namespace script_lines;

namespace {

// How the room's world comes to be.
enum class WorldFrom { RoomLoad, Create, DuplicatedRoom };

class PhysicsProgram : public ProgramTest {
protected:
    // A ball with a circle fixture falls for 20 frames in a game with game
    // speed 60 and a physics room of `roomSpeed`; it shows its y then (in
    // thousandths of a pixel) and ends the game.
    std::string Game(WorldFrom from, int roomSpeed) const
    {
        const std::string speed = std::to_string(roomSpeed);
        const std::string physicsRoom = "speed=" + speed + (from == WorldFrom::Create ? "" : " physics=1 scale=0.1");
        std::string source = "header project=PhysicsSpeed version=15 major=2 speed=60 order=rm_start,rm_ball\n";
        // The start room sends the game to the ball room, or to a copy of it.
        source += "code Start_Create\n";
        if (from == WorldFrom::DuplicatedRoom)
            source += Call("room_duplicate", {"1"}) + "    call.i room_goto 1\n    popz.v\n";
        else
            source += Do("room_goto", {"1"});
        source += "    exit.i\nend\n"
                  "code Ctrl_Create\n";
        if (from == WorldFrom::Create)
            source += Do("physics_world_create", {"0.1"});
        source += "    exit.i\nend\n"
                  "code Ball_Create\n"
                  "    push.i 0\n    conv.i.v\n    pop.v.v self.k\n"
                  "    call.i physics_fixture_create 0\n    pop.v.v self.f\n"
                  "    push.i 8\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_set_circle_shape 2\n    popz.v\n"
                  "    push.i 1\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_set_density 2\n    popz.v\n"
                  "    push.i -1\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_bind 2\n    popz.v\n"
                  "    exit.i\nend\n"
                  "code Ball_Step\n"
                  "    push.v self.k\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.k\n"
                  "    push.v self.k\n    push.i 20\n    conv.i.v\n    set.v.v eq\n    bf done\n"
                  "    push.v builtin.y\n    push.i 1000\n    conv.i.v\n    mul.v.v\n    call.i floor 1\n" +
                  Show() + "    call.i game_end 0\n    popz.v\n"
                  "done:\n    exit.i\nend\n"
                  "object obj_start\nobject obj_ctrl\nobject obj_ball\n"
                  "event obj_start create 0 Start_Create\n"
                  "event obj_ctrl create 0 Ctrl_Create\n"
                  "event obj_ball create 0 Ball_Create\nevent obj_ball step 0 Ball_Step\n"
                  "room rm_start speed=" + speed + "\n"
                  "room rm_ball " + physicsRoom + "\n"
                  "instance rm_start obj_start 0 0\n"
                  "instance rm_ball obj_ctrl 0 0\n"
                  "instance rm_ball obj_ball 100 100\n";
        return source;
    }
};

TEST_F(PhysicsProgram, WorldsStepByTheGameSpeedWhateverTheRoomSpeed)
{
    const struct {
        const char* name;
        WorldFrom from;
    } cases[] = {{"room load", WorldFrom::RoomLoad}, {"physics_world_create", WorldFrom::Create},
                 {"duplicated room", WorldFrom::DuplicatedRoom}};
    std::string first;
    for (const auto& c : cases) {
        std::string shown[2];
        for (int k = 0; k < 2; ++k) {
            WriteGame(Game(c.from, k == 0 ? 60 : 30));
            ASSERT_EQ(RunHeadless(), 0) << c.name << ReadWholeFile(dir + "/stderr.txt");
            shown[k] = out;
        }
        // The ball fell, and by the same distance at both room speeds.
        ASSERT_FALSE(shown[0].empty()) << c.name;
        EXPECT_GT(std::stod(shown[0]), 100000.0) << c.name;
        EXPECT_EQ(shown[1], shown[0]) << c.name;
        // Every way of making the world gives the same fall.
        if (first.empty())
            first = shown[0];
        EXPECT_EQ(shown[0], first) << c.name;
    }
}

// A ball lands on the ground; each collision handler removes its own
// instance's fixture. Whichever event of the pair runs first, the partner's
// event still runs, once.
TEST_F(PhysicsProgram, BothEventsOfAContactRunWhenTheFirstRemovesAFixture)
{
    auto bind = [](const std::string& shape) {
        return "    call.i physics_fixture_create 0\n    pop.v.v self.f\n" + shape +
               "    push.i -1\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_bind 2\n    pop.v.v self.bound\n"
               "    push.v self.f\n    call.i physics_fixture_delete 1\n    popz.v\n";
    };
    auto hit = [](const std::string& text) {
        return "    push.s \"" + text + "\"\n    conv.s.v\n" + Show() +
               "    push.v self.bound\n    push.v builtin.id\n    call.i physics_remove_fixture 2\n    popz.v\n";
    };
    const std::string box = "    push.i 10\n    conv.i.v\n    push.i 60\n    conv.i.v\n    push.v self.f\n"
                            "    call.i physics_fixture_set_box_shape 3\n    popz.v\n";
    const std::string circle = "    push.i 8\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_set_circle_shape 2\n"
                               "    popz.v\n    push.i 1\n    conv.i.v\n    push.v self.f\n"
                               "    call.i physics_fixture_set_density 2\n    popz.v\n";
    WriteGame("header project=PhysicsContacts version=15 major=2 speed=60 order=rm_a\n"
              "code Ground_Create\n" + bind(box) + "    exit.i\nend\n"
              "code Ball_Create\n" + bind(circle) +
              "    push.i 0\n    conv.i.v\n    pop.v.v self.k\n    exit.i\nend\n"
              "code Ground_Hit\n" + hit("ground hit") + "    exit.i\nend\n"
              "code Ball_Hit\n" + hit("ball hit") + "    exit.i\nend\n"
              "code Ball_Step\n"
              "    push.v self.k\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.k\n"
              "    push.v self.k\n    push.i 150\n    conv.i.v\n    set.v.v eq\n    bf done\n"
              "    call.i game_end 0\n    popz.v\n"
              "done:\n    exit.i\nend\n"
              "object obj_ground\nobject obj_ball\n"
              "event obj_ground create 0 Ground_Create\nevent obj_ground collision 1 Ground_Hit\n"
              "event obj_ball create 0 Ball_Create\nevent obj_ball collision 0 Ball_Hit\nevent obj_ball step 0 Ball_Step\n"
              "room rm_a speed=60 physics=1 scale=0.1\n"
              "instance rm_a obj_ground 100 120\n"
              "instance rm_a obj_ball 100 50\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_TRUE(out == "ground hit\nball hit\n" || out == "ball hit\nground hit\n") << out;
}

// Several contacts at once: three balls land on the ground in the same
// frame, a fourth just above the middle one lands on it a frame later, and a
// fifth presses into the middle one from the side from the start. Each
// collision handler shows the frame, its own id and the other's; the order
// and number of the events, frame by frame, stay as pinned here.
TEST_F(PhysicsProgram, SimultaneousContactsRaiseTheirEventsInAFixedOrder)
{
    const std::string hit = "    push.v global.k\n    call.i string 1\n    push.s \" \"\n    conv.s.v\n    add.v.v\n"
                            "    push.v builtin.id\n    call.i string 1\n    add.v.v\n"
                            "    push.s \" \"\n    conv.s.v\n    add.v.v\n"
                            "    push.v other.me\n    call.i string 1\n    add.v.v\n" + Show();
    auto bind = [](const std::string& shape) {
        return "    push.v builtin.id\n    pop.v.v self.me\n"
               "    call.i physics_fixture_create 0\n    pop.v.v self.f\n" + shape +
               "    push.i -1\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_bind 2\n    popz.v\n"
               "    push.v self.f\n    call.i physics_fixture_delete 1\n    popz.v\n";
    };
    const std::string box = Do("physics_fixture_set_box_shape", {"self.f", "150", "10"});
    const std::string ball = Do("physics_fixture_set_circle_shape", {"self.f", "8"}) +
                             Do("physics_fixture_set_density", {"self.f", "1"});
    WriteGame("header project=PhysicsOrder version=15 major=2 speed=60 order=rm_a\n"
              "code Ctrl_Create\n    push.i 0\n    conv.i.v\n    pop.v.v global.k\n    exit.i\nend\n"
              "code Ctrl_Step\n"
              "    push.v global.k\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.k\n"
              "    push.v global.k\n    push.i 10\n    conv.i.v\n    set.v.v eq\n    bf done\n" +
              Do("game_end") + "done:\n    exit.i\nend\n"
              "code Ground_Create\n" + bind(box) + "    exit.i\nend\n"
              "code Ball_Create\n" + bind(ball) + "    exit.i\nend\n"
              "code Hit\n" + hit + "    exit.i\nend\n"
              "object obj_ctrl\nobject obj_ground\nobject obj_ball\n"
              "event obj_ctrl create 0 Ctrl_Create\nevent obj_ctrl step 0 Ctrl_Step\n"
              "event obj_ground create 0 Ground_Create\nevent obj_ground collision 2 Hit\n"
              "event obj_ball create 0 Ball_Create\nevent obj_ball collision 1 Hit\nevent obj_ball collision 2 Hit\n"
              "room rm_a speed=60 physics=1 scale=0.01\n"
              "instance rm_a obj_ctrl 0 0\n"
              "instance rm_a obj_ground 160 120\n"
              "instance rm_a obj_ball 60 95\n"
              "instance rm_a obj_ball 160 95\n"
              "instance rm_a obj_ball 260 95\n"
              "instance rm_a obj_ball 160 79\n"
              "instance rm_a obj_ball 175 95\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    // Per frame, the pairs in the order their events run: the first id's
    // event, then the other's. 100002 is the ground, 100004 the middle ball.
    const struct {
        int frame;
        std::vector<std::pair<int, int>> pairs;
    } frames[] = {
        {1, {{100004, 100007}}},
        {2, {{100004, 100007}}},
        {3, {{100004, 100007}}},
        {4, {{100004, 100007}}},
        {5, {{100004, 100007}}},
        {6, {{100004, 100007}}},
        {7, {{100002, 100003}, {100002, 100004}, {100002, 100005}, {100002, 100007}, {100004, 100007}}},
        {8, {{100002, 100003}, {100002, 100005}, {100002, 100004}, {100004, 100006}, {100004, 100007}, {100002, 100007}}},
        {9, {{100002, 100003}, {100002, 100005}, {100002, 100004}, {100004, 100006}, {100004, 100007}, {100002, 100007}}},
    };
    std::string expected;
    for (const auto& f : frames) {
        for (const auto& [a, b] : f.pairs) {
            const std::string k = std::to_string(f.frame) + " ";
            expected += k + std::to_string(a) + " " + std::to_string(b) + "\n";
            expected += k + std::to_string(b) + " " + std::to_string(a) + "\n";
        }
    }
    EXPECT_EQ(out, expected);
}

}  // namespace

namespace {

// Instances of an object with physics get their body whichever create call
// makes them: in a world with gravity, balls made by instance_create and by
// instance_create_depth both fall (each shows 1 when its y grew in 10 steps).
TEST_F(SpritePackageTest, InstancesMadeAtADepthGetTheirPhysicsBody)
{
    const std::string source =
        "header project=PhysicsDepth speed=60\n"
        "code Ctrl_Create\n" + Do("instance_create", {"100", "100", "1"}) +
        Do("instance_create_depth", {"200", "100", "-5", "1"}) + "    exit.i\nend\n"
        "code Ball_Create\n    push.i 0\n    conv.i.v\n    pop.v.v self.k\n    exit.i\nend\n"
        "code Ball_Step\n"
        "    push.v self.k\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.k\n"
        "    push.v self.k\n    push.i 10\n    conv.i.v\n    set.v.v eq\n    bf done\n"
        "    push.v builtin.y\n    push.i 100\n    conv.i.v\n    set.v.v gt\n    conv.b.v\n" + Show() +
        "    push.v builtin.depth\n    push.i 0\n    conv.i.v\n    set.v.v lt\n    bf done\n" + Do("game_end") +
        "done:\n    exit.i\nend\n"
        "object obj_ctrl\nobject obj_ball sprite=0 physics_circle=8\n"
        "event obj_ctrl create 0 Ctrl_Create\n"
        "event obj_ball create 0 Ball_Create\nevent obj_ball step 0 Ball_Step\n"
        "room rm_a speed=60 physics=1 scale=0.1\ninstance rm_a obj_ctrl 0 0\n";
    WriteSpriteGame(source);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\n1\n");
}

// Speeds per step count the steps of a game timed by the game speed as the
// timing source gives them, fractions included: at 12.5 steps a second and
// 0.1 metres a pixel, 25 pixels a second is 2 a step, and 4 a step is 50 a
// second.
TEST_F(PhysicsProgram, SpeedsPerStepUseAFractionalGameSpeedWhole)
{
    const std::string set = "    push.d 25\n    pop.v.d builtin.phy_linear_velocity_x\n"
                            "    push.v builtin.phy_speed_x\n" + Show() +
                            "    push.d 4\n    pop.v.d builtin.phy_speed_x\n"
                            "    push.v builtin.phy_linear_velocity_x\n" + Show();
    WriteGame("header project=PhysicsFps version=15 major=2 order=rm_a\n"
              "code Ball_Create\n" + Do("game_set_speed", {"12.5", "0"}) +
              "    call.i physics_fixture_create 0\n    pop.v.v self.f\n" +
              Do("physics_fixture_set_circle_shape", {"self.f", "8"}) +
              Do("physics_fixture_set_density", {"self.f", "1"}) + Do("physics_fixture_bind", {"self.f", "-1"}) +
              "    exit.i\nend\n"
              "code Ball_Step\n" + set + Do("game_end") + "    exit.i\nend\n"
              "object obj_ball\nevent obj_ball create 0 Ball_Create\nevent obj_ball step 0 Ball_Step\n"
              "room rm_a speed=30 physics=1 scale=0.1 gravity_y=0\ninstance rm_a obj_ball 50 50\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "2\n50\n");
}

}  // namespace
