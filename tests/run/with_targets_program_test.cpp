// Targets of a with block over an object while activation is pending: an
// instance deactivated in an earlier step and activated again in this
// step's event is a target of its object and of its parent at once,
// instance_number agrees with instance_exists, and the queries and with
// blocks by object or over all instances find it; and an instance freed
// while its activation change waits is never walked, nor counted again
// through an instance that takes its freed slot.
#include <gtest/gtest.h>

#include <string>

#include "program_test_util.h"
#include "script_lines.h"

namespace {

using namespace script_lines;

// global.n := the number of passes of a with block over `target`, then shown
// (`tag` tells the labels of two blocks over one target apart).
std::string ShowWithPasses(int target, const std::string& tag = "")
{
    const std::string name = "w" + std::to_string(target < 0 ? 1000 - target : target) + tag;
    const std::string top = name + "top", end = name + "end";
    return "    push.d 0\n    conv.d.v\n    pop.v.v global.n\n    push.i " + std::to_string(target) + "\n    pushenv " + end +
           "\n" + top + ":\n    push.v global.n\n    push.d 1\n    conv.d.v\n    add.v.v\n    pop.v.v global.n\n" + end +
           ":\n    popenv " + top + "\n" + ShowVar("global.n");
}

class WithTargets : public ProgramTest {};

// Objects: 0 ctl, 1 obj (child of 2 par). The controller deactivates obj in
// its first step and activates it in its second (by object, all, or id),
// then counts the with passes over obj and par and shows instance_number and
// instance_exists of both.
TEST_F(WithTargets, InstanceActivatedInThisEventIsATargetOfItsObjectAndParent)
{
    const std::pair<const char*, std::string> activations[] = {
        {"object", Do("instance_activate_object", {"1"})},
        {"all", Do("instance_activate_all")},
        {"id", Do("instance_activate_object", {"global.id"})},
    };
    for (const auto& [how, activate] : activations) {
        const std::string second = activate + ShowWithPasses(1) + ShowWithPasses(2) + ShowCall("instance_number", {"1"}) +
                                   ShowCall("instance_exists", {"1"}) + ShowCall("instance_number", {"2"}) +
                                   ShowCall("instance_exists", {"2"}) + Do("game_end");
        WriteGame("header project=Act version=15 major=1 order=rm\ncode CtlCreate\n    push.d 0\n    conv.d.v\n"
                  "    pop.v.v global.steps\n    exit.i\nend\ncode CtlStep\n    push.v global.steps\n    push.d 1\n"
                  "    conv.d.v\n    add.v.v\n    pop.v.v global.steps\n    push.v global.steps\n    push.d 1\n    conv.d.v\n"
                  "    set.v.v eq\n    bf second\n" + Store("global.id", "instance_find", {"1", "0"}) +
                  Do("instance_deactivate_object", {"1"}) + "    exit.i\nsecond:\n" + second +
                  "    exit.i\nend\nobject ctl\nobject obj parent=par\nobject par\nevent ctl create 0 CtlCreate\n"
                  "event ctl step 0 CtlStep\n"
                  "room rm\ninstance rm ctl 0 0\ninstance rm obj 0 0\n");
        ASSERT_EQ(RunHeadless(), 0) << how << ReadWholeFile(dir + "/stderr.txt") << out;
        EXPECT_EQ(out, "1\n1\n1\n1\n1\n1\n") << how;
    }
}

// Objects: 0 ctl, 1 obj (id 100010 at 50, 50, a 16 x 16 sprite). The
// controller deactivates obj in its first step and activates it in its
// second; the queries then find it, all counts it once, a with block over
// all visits it once and a grid takes its cells.
TEST_F(WithTargets, InstanceActivatedInThisEventIsFoundByTheQueries)
{
    WriteSolidPng("b.png", 16, 0xFF0000FFu);
    const std::string second = Do("instance_activate_object", {"1"}) + ShowCall("instance_find", {"1", "0"}) +
                               ShowCall("instance_nearest", {"0", "0", "1"}) + ShowCall("instance_furthest", {"0", "0", "1"}) +
                               ShowCall("instance_position", {"55", "55", "1"}) +
                               ShowCall("collision_point", {"55", "55", "1", "0", "0"}) + ShowCall("instance_find", {"-3", "1"}) +
                               ShowCall("instance_number", {"-3"}) + ShowWithPasses(-3) +
                               Store("global.grid", "mp_grid_create", {"0", "0", "10", "10", "10", "10"}) +
                               Do("mp_grid_add_instances", {"global.grid", "1", "0"}) +
                               ShowCall("mp_grid_get_cell", {"global.grid", "5", "5"}) + Do("game_end");
    WriteGame("header project=Act version=15 major=1 order=rm\ncode CtlCreate\n    push.d 0\n    conv.d.v\n"
              "    pop.v.v global.steps\n    exit.i\nend\ncode CtlStep\n    push.v global.steps\n    push.d 1\n"
              "    conv.d.v\n    add.v.v\n    pop.v.v global.steps\n    push.v global.steps\n    push.d 1\n    conv.d.v\n"
              "    set.v.v eq\n    bf second\n" + Do("instance_deactivate_object", {"1"}) + "    exit.i\nsecond:\n" + second +
              "    exit.i\nend\ncode ObjCreate\n" + Call("sprite_add", {"\"b.png\"", "1", "0", "0", "0", "0"}) +
              "    pop.v.v builtin.sprite_index\n    exit.i\nend\nobject ctl\nobject obj\nevent ctl create 0 CtlCreate\n"
              "event ctl step 0 CtlStep\nevent obj create 0 ObjCreate\n"
              "room rm\ninstance rm ctl 0 0\ninstance rm obj 50 50 id=100010\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    EXPECT_EQ(out, "100010\n100010\n100010\n100010\n100010\n100010\n2\n2\n-1\n");
}

// Objects: 0 obj, 1 doomed (child of obj), 2 other. Each placed doomed
// deactivates obj (and activates it again) in its create event and destroys
// itself; the room's removal pass frees both before the creation code, with
// their activation change still waiting. The creation code then counts obj,
// makes two others (which may take the freed slots), changes them into obj
// and counts again: each counted once.
TEST_F(WithTargets, InstanceFreedWithItsActivationPendingIsNeverCounted)
{
    const std::pair<const char*, std::string> flips[] = {
        {"deactivated", Do("instance_deactivate_object", {"0"})},
        {"activated again", Do("instance_deactivate_object", {"0"}) + Do("instance_activate_object", {"0"})},
    };
    std::string makeAndChange;
    for (const char* n : {"1", "2"})
        makeAndChange += Store("global.id", "instance_create_depth", {"0", "0", "0", "2"}) +
                         "    push.v global.id\n    conv.v.i\n    pushenv c" + n + "end\nc" + n + "top:\n" +
                         Do("instance_change", {"0", "0"}) + "c" + n + "end:\n    popenv c" + n + "top\n";
    const auto count = [](const char* tag) { return ShowCall("instance_number", {"0"}) + ShowWithPasses(0, tag); };
    for (const auto& [how, flip] : flips) {
        WriteGame("header project=Freed version=15 major=1 order=rm\ncode DoomedCreate\n" + flip +
                  Do("instance_destroy") + "    exit.i\nend\ncode RoomCode\n" + count("a") + makeAndChange + count("b") +
                  "    exit.i\nend\nobject obj\nobject doomed parent=obj\nobject other\n"
                  "event doomed create 0 DoomedCreate\nroom rm code=RoomCode\ninstance rm doomed 0 0\n"
                  "instance rm doomed 0 0\n");
        ASSERT_EQ(RunHeadless(), 0) << how << ReadWholeFile(dir + "/stderr.txt") << out;
        EXPECT_EQ(out, "0\n0\n2\n2\n") << how;
    }
}

}  // namespace
