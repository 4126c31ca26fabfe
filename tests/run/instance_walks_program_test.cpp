// The frame's walks over a room's instances while code run by the walk
// changes the room: instances made by an animation-end event (the image
// walk) or an end-of-path event (the motion walk) are visited in the same
// walk exactly when they land after the instance that followed the maker,
// and those made by a draw event when they land ahead of the draw walk;
// deactivated instances leave the motion walk; and the layer draw shows every frame's instances after creations,
// destructions and depth changes.
#include <gtest/gtest.h>

#include <string>

#include "program_test_util.h"

namespace {

const char* const kShow = "    call.i show_debug_message 1\n    popz.v\n";

std::string PushInt(int value) { return "    push.i " + std::to_string(value) + "\n    conv.i.v\n"; }

// The game ends once global.frame reaches `last`.
std::string EndAt(int last)
{
    return "    push.v global.frame\n" + PushInt(last) + "    set.v.v eq\n    bf keep\n    call.i game_end 0\n" +
           "    popz.v\nkeep:\n    exit.i\nend\n";
}

// global.frame += 1, then the end check.
std::string CountFrames(const std::string& name, int last)
{
    return "code " + name + "\n    push.v global.frame\n" + PushInt(1) + "    add.v.v\n    pop.v.v global.frame\n" +
           EndAt(last);
}

// instance_create_depth(0, 0, depth, object), the result dropped.
std::string CreateAtDepth(int depth, int object)
{
    return PushInt(object) + PushInt(depth) + PushInt(0) + PushInt(0) + "    call.i instance_create_depth 4\n    popz.v\n";
}

class InstanceWalks : public ProgramTest {};

// Objects: 0 obj_ctl, 1 obj_walker (the maker), 2 obj_c (made at depths
// -10, 0 and 10), 3 obj_d (depth 5). The room holds obj_ctl, obj_walker and
// obj_d, so the list is ctl, walker, d; the made instances go before ctl,
// between walker and d, and after d. Every obj_c and obj_d moves at hspeed 3
// and shows depth * 1000 + image_index * 100 + x at its first end step.
TEST_F(InstanceWalks, InstancesMadeDuringAWalkAreVisitedWhenTheyLandAfterTheNextOne)
{
    struct Case {
        const char* what;
        const char* walkerCreate;  // the walker's create event body
        int makerEvent;            // other-event number of the maker
        const char* want;          // obj_c at -10, 0, 10, then obj_d
    };
    const std::string startPath = PushInt(1) + PushInt(0) + PushInt(4) + PushInt(0) + "    call.i path_start 4\n    popz.v\n";
    const Case cases[] = {
        // the image walk runs before motion: all four move this frame; only
        // the instance after d has its image advanced
        {"animation end", "", 7, "-9997\n3\n10103\n5103\n"},
        // the motion walk: only the instance after d moves this frame
        {"end of path", startPath.c_str(), 8, "-10000\n0\n10003\n5103\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string maker = "code Maker\n    push.v global.made\n" + PushInt(0) + "    set.v.v eq\n    bf done\n" +
                                  PushInt(1) + "    pop.v.v global.made\n" + CreateAtDepth(-10, 2) + CreateAtDepth(0, 2) +
                                  CreateAtDepth(10, 2) + "done:\n    exit.i\nend\n";
        const std::string source =
            "header project=Walks version=15 major=1 speed=0 order=rm_a\n"
            "path p_short 0 0 100 1 0 100\n"
            "code Ctl_Create\n" + PushInt(0) + "    pop.v.v global.frame\n" + PushInt(0) + "    pop.v.v global.made\n"
            "    exit.i\nend\n" + CountFrames("Ctl_End", 3) +
            "code Walker_Create\n" + c.walkerCreate + "    exit.i\nend\n" + maker +
            "code C_Create\n" + PushInt(3) + "    pop.v.v builtin.hspeed\n" + PushInt(0) + "    pop.v.v self.shown\n"
            "    exit.i\nend\n"
            "code C_End\n    push.v self.shown\n" + PushInt(0) + "    set.v.v eq\n    bf done\n" + PushInt(1) +
            "    pop.v.v self.shown\n    push.v builtin.depth\n" + PushInt(1000) + "    mul.v.v\n"
            "    push.v builtin.image_index\n" + PushInt(100) + "    mul.v.v\n    add.v.v\n    push.v builtin.x\n"
            "    add.v.v\n" + kShow + "done:\n    exit.i\nend\n"
            "object obj_ctl\nobject obj_walker\nobject obj_c\nobject obj_d depth=5\n"
            "event obj_ctl create 0 Ctl_Create\nevent obj_ctl step 2 Ctl_End\n"
            "event obj_walker create 0 Walker_Create\nevent obj_walker other " + std::to_string(c.makerEvent) + " Maker\n"
            "event obj_c create 0 C_Create\nevent obj_c step 2 C_End\n"
            "event obj_d create 0 C_Create\nevent obj_d step 2 C_End\n"
            "room rm_a\ninstance rm_a obj_ctl 0 0\ninstance rm_a obj_walker 0 0\ninstance rm_a obj_d 0 0\n";
        WriteGame(source);
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.want);
    }
}

// obj_m moves at hspeed 2 and shows x at each end step; obj_ctl deactivates
// it in the begin step of frame 2 and activates it again in that of frame 4:
// the motion walks of frames 2 and 3 leave it where it was (the game ends
// in obj_ctl's end step of frame 6, before obj_m's).
TEST_F(InstanceWalks, DeactivatedInstancesStayOutOfTheMotionWalk)
{
    auto onFrame = [](const std::string& label, int frame, const std::string& call) {
        return "    push.v global.frame\n" + PushInt(frame) + "    set.v.v eq\n    bf " + label + "\n" + PushInt(1) +
               "    call.i " + call + " 1\n    popz.v\n" + label + ":\n";
    };
    const std::string source =
        "header project=Deactivate version=15 major=1 speed=0 order=rm_a\n"
        "code Ctl_Create\n" + PushInt(0) + "    pop.v.v global.frame\n    exit.i\nend\n"
        "code Ctl_Begin\n    push.v global.frame\n" + PushInt(1) + "    add.v.v\n    pop.v.v global.frame\n" +
        onFrame("off", 2, "instance_deactivate_object") + onFrame("on", 4, "instance_activate_object") +
        "    exit.i\nend\ncode Ctl_End\n" + EndAt(6) +
        "code M_Create\n" + PushInt(2) + "    pop.v.v builtin.hspeed\n    exit.i\nend\n"
        "code M_End\n    push.v builtin.x\n" + kShow + "    exit.i\nend\n"
        "object obj_ctl\nobject obj_m\n"
        "event obj_ctl create 0 Ctl_Create\nevent obj_ctl step 1 Ctl_Begin\nevent obj_ctl step 2 Ctl_End\n"
        "event obj_m create 0 M_Create\nevent obj_m step 2 M_End\n"
        "room rm_a\ninstance rm_a obj_ctl 0 0\ninstance rm_a obj_m 0 0\n";
    WriteGame(source);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "2\n4\n6\n");
}

// A room without layers draws from the deepest instance: obj_walker (depth
// 0, drawn first) makes obj_c instances at depths 10, 0 and -10 in its first
// draw. The first two land behind it and wait for the next frame; the one at
// -10 lands before obj_d (-5), still ahead, and is drawn this frame. Each
// obj_c shows its depth at its first draw.
TEST_F(InstanceWalks, InstancesMadeDuringTheDrawAreDrawnWhenStillAhead)
{
    const std::string source =
        "header project=DrawWalk version=15 major=1 speed=0 order=rm_a\n"
        "code Ctl_Create\n" + PushInt(0) + "    pop.v.v global.frame\n" + PushInt(0) + "    pop.v.v global.made\n"
        "    exit.i\nend\n" + CountFrames("Ctl_End", 3) +
        "code Maker\n    push.v global.made\n" + PushInt(0) + "    set.v.v eq\n    bf done\n" + PushInt(1) +
        "    pop.v.v global.made\n" + CreateAtDepth(10, 2) + CreateAtDepth(0, 2) + CreateAtDepth(-10, 2) +
        "done:\n    exit.i\nend\n"
        "code C_Create\n" + PushInt(0) + "    pop.v.v self.shown\n    exit.i\nend\n"
        "code C_Draw\n    push.v self.shown\n" + PushInt(0) + "    set.v.v eq\n    bf done\n" + PushInt(1) +
        "    pop.v.v self.shown\n    push.v builtin.depth\n" + kShow + "done:\n    exit.i\nend\n"
        "object obj_ctl\nobject obj_walker\nobject obj_c\nobject obj_d depth=-5\n"
        "event obj_ctl create 0 Ctl_Create\nevent obj_ctl step 2 Ctl_End\nevent obj_walker draw 0 Maker\n"
        "event obj_c create 0 C_Create\nevent obj_c draw 0 C_Draw\n"
        "room rm_a\ninstance rm_a obj_ctl 0 0\ninstance rm_a obj_walker 0 0\ninstance rm_a obj_d 0 0\n";
    WriteGame(source);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "-10\n10\n0\n");
}

// obj_p instances, one made each begin step (frame f makes n = f at depth 0
// for odd f, 10 for even f); n 1 destroys itself in step 3, n 2 moves to
// depth -5 in step 4. Each draw shows frame * 100 + n, deepest layer first.
TEST_F(InstanceWalks, LayerDrawFollowsInstancesMadeDestroyedAndMovedBetweenFrames)
{
    auto ifFrameIs = [](const std::string& label, int n, int frame, const std::string& body) {
        return "    push.v self.n\n" + PushInt(n) + "    set.v.v eq\n    bf " + label + "\n    push.v global.frame\n" +
               PushInt(frame) + "    set.v.v eq\n    bf " + label + "\n" + body + label + ":\n";
    };
    const std::string source =
        "header project=Draws version=15 major=2 speed=0 order=rm_a\n"
        "code Ctl_Create\n" + PushInt(0) + "    pop.v.v global.frame\n    exit.i\nend\n" +
        "code Ctl_Begin\n    push.v global.frame\n" + PushInt(1) + "    add.v.v\n    pop.v.v global.frame\n" +
        PushInt(1) + "    push.v global.frame\n" + PushInt(2) + "    mod.v.v\n    sub.v.v\n" + PushInt(10) +
        "    mul.v.v\n    pop.v.v global.layerdepth\n" + PushInt(1) + "    push.v global.layerdepth\n" + PushInt(0) + PushInt(0) +
        "    call.i instance_create_depth 4\n    popz.v\n    exit.i\nend\ncode Ctl_End\n" + EndAt(6) +
        "code P_Create\n    push.v global.frame\n    pop.v.v self.n\n    exit.i\nend\n"
        "code P_Step\n" + ifFrameIs("keep", 1, 3, "    call.i instance_destroy 0\n    popz.v\n") +
        ifFrameIs("stay", 2, 4, PushInt(-5) + "    pop.v.v builtin.depth\n") + "    exit.i\nend\n"
        "code P_Draw\n    push.v global.frame\n" + PushInt(100) + "    mul.v.v\n    push.v self.n\n    add.v.v\n" + kShow +
        "    exit.i\nend\n"
        "object obj_ctl\nobject obj_p\n"
        "event obj_ctl create 0 Ctl_Create\nevent obj_ctl step 1 Ctl_Begin\nevent obj_ctl step 2 Ctl_End\n"
        "event obj_p create 0 P_Create\nevent obj_p step 0 P_Step\nevent obj_p draw 0 P_Draw\n"
        "room rm_a\ninstance rm_a obj_ctl 0 0\n";
    WriteGame(source);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "101\n202\n201\n302\n303\n404\n403\n402\n504\n503\n505\n502\n");
}

}  // namespace
