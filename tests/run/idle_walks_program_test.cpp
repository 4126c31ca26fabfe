// The frame's walks pass instances that have nothing to do for them (no
// speed, no change of position, invisible, no sprite, no running time line)
// until something gives them work again: instances idle for two frames are
// changed in the step of frame 3 through each setter that can give a walk
// work, and the following frames show that the walk took them up again.
#include <gtest/gtest.h>

#include <string>

#include "program_test_util.h"
#include "run/sprite_game_util.h"

namespace {

const char* const kShow = "    call.i show_debug_message 1\n    popz.v\n";

std::string PushInt(int value) { return "    push.i " + std::to_string(value) + "\n    conv.i.v\n"; }

// A call whose arguments are given first to last (pushed last to first),
// the result dropped.
std::string Call(const std::string& name, std::initializer_list<int> args)
{
    std::string code;
    for (auto at = std::rbegin(args); at != std::rend(args); ++at)
        code += PushInt(*at);
    return code + "    call.i " + name + " " + std::to_string(args.size()) + "\n    popz.v\n";
}

std::string Store(const std::string& variable, int value) { return PushInt(value) + "    pop.v.v builtin." + variable + "\n"; }
std::string StoreReal(const std::string& variable, const char* value)
{
    return "    push.d " + std::string(value) + "\n    pop.v.d builtin." + variable + "\n";
}

// `body` when global.frame is `frame`.
std::string OnFrame(const std::string& label, int frame, const std::string& body)
{
    return "    push.v global.frame\n" + PushInt(frame) + "    set.v.v eq\n    bf " + label + "\n" + body + label + ":\n";
}

// obj_ctl counts frames in its begin step and ends the game in its end step
// of frame `last`; it comes after the instances of the room, whose end steps
// of that frame still run. `rest` adds code, objects and events. Game speed
// 0 runs the frames without waiting.
std::string Game(int major, int last, const std::string& rest, const std::string& instances, int speed = 0)
{
    return "header project=Idle version=15 major=" + std::to_string(major) + " speed=" + std::to_string(speed) +
           " order=rm_a\n" +
           "path p_line 0 0 100 100 0 100\n"
           "code Ctl_Create\n" + PushInt(0) + "    pop.v.v global.frame\n    exit.i\nend\n"
           "code Ctl_Begin\n    push.v global.frame\n" + PushInt(1) + "    add.v.v\n    pop.v.v global.frame\n"
           "    exit.i\nend\n"
           "code Ctl_End\n" + OnFrame("keep", last, "    call.i game_end 0\n    popz.v\n") + "    exit.i\nend\n" +
           rest + "object obj_ctl\nevent obj_ctl create 0 Ctl_Create\nevent obj_ctl step 1 Ctl_Begin\n"
           "event obj_ctl step 2 Ctl_End\nroom rm_a\n" + instances + "instance rm_a obj_ctl 0 0\n";
}

class IdleWalks : public ProgramTest {};

// obj_i (invisible, no sprite) stands still for two frames; its step of
// frame 3 runs `change`, and its end step shows `shown` in frames 1 to 5.
TEST_F(IdleWalks, AnIdleInstanceGivenWorkMidFrameIsWalkedAgain)
{
    struct Case {
        const char* what;
        std::string change;
        const char* shown;
        const char* want;
    };
    const Case cases[] = {
        {"hspeed", Store("hspeed", 2), "x", "0\n0\n2\n4\n6\n"},
        {"vspeed", Store("vspeed", 2), "y", "0\n0\n2\n4\n6\n"},
        {"speed", Store("speed", 3), "x", "0\n0\n3\n6\n9\n"},
        {"direction then speed", Store("direction", 90) + Store("speed", 2), "y", "0\n0\n-2\n-4\n-6\n"},
        {"motion_set", Call("motion_set", {90, 2}), "y", "0\n0\n-2\n-4\n-6\n"},
        {"motion_add", Call("motion_add", {0, 1}), "x", "0\n0\n1\n2\n3\n"},
        {"gravity", Store("gravity", 1), "y", "0\n0\n1\n3\n6\n"},
        {"friction and speed", Store("friction", 1) + Store("speed", 3), "x", "0\n0\n2\n3\n3\n"},
        {"path_start", Call("path_start", {0, 4, 0, 0}), "x", "0\n0\n4\n8\n12\n"},
        // the frame start copies the position into the previous one
        {"x", Store("x", 10), "xprevious", "0\n0\n0\n10\n10\n"},
        {"xprevious", Store("xprevious", 50), "xprevious", "0\n0\n50\n0\n0\n"},
        {"yprevious", Store("yprevious", 50), "yprevious", "0\n0\n50\n0\n0\n"},
        {"path_position", StoreReal("path_position", "0.5"), "path_positionprevious", "0\n0\n0\n0.50\n0.50\n"},
        {"path_positionprevious", StoreReal("path_positionprevious", "0.25"), "path_positionprevious",
         "0\n0\n0.25\n0\n0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rest = "code I_Step\n" + OnFrame("done", 3, c.change) + "    exit.i\nend\n" +
                                 "code I_End\n    push.v builtin." + c.shown + "\n" + kShow + "    exit.i\nend\n" +
                                 "object obj_i visible=0\nevent obj_i step 0 I_Step\nevent obj_i step 2 I_End\n";
        WriteGame(Game(2, 5, rest, "instance rm_a obj_i 0 0\n"));
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.want);
    }
}

// The frame start's copy of the position into the previous one is owed by
// an instance that only moved and made when it is next read or changed: it
// must show as if made at the frame start. obj_m moves by (4, 2) in its step
// of frames 1 to 3 and shows xprevious, yprevious and path_positionprevious
// in its end step; obj_r's step (before obj_m's in the row) runs `early`
// with obj_m.
TEST_F(IdleWalks, APreviousPositionShowsTheFrameStartWhoeverReadsOrChangesItFirst)
{
    const std::string showPrevious =
        "    push.v builtin.xprevious\n" + std::string(kShow) + "    push.v builtin.yprevious\n" + kShow;
    auto withMover = [](const std::string& body) {
        return "    push.i 1\n    pushenv wend\nwtop:\n" + body + "wend:\n    popenv wtop\n";
    };
    struct Case {
        const char* what;
        std::string early;
        const char* want;  // per frame: obj_r's lines, then obj_m's xprevious and yprevious
    };
    const Case cases[] = {
        {"read before its step", withMover(showPrevious),
         "0\n0\n0\n0\n4\n2\n4\n2\n8\n4\n8\n4\n12\n6\n12\n6\n12\n6\n12\n6\n"},
        {"moved by another before its step", OnFrame("f3", 3, withMover(Store("x", 30))),
         "0\n0\n4\n2\n8\n4\n34\n6\n34\n6\n"},
        {"previous values set before its step", OnFrame("f2", 2, withMover(Store("xprevious", 50))),
         "0\n0\n50\n2\n8\n4\n12\n6\n12\n6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rest =
            "code R_Step\n" + c.early + "    exit.i\nend\n"
            "code M_Step\n    push.v global.frame\n" + PushInt(3) + "    set.v.v le\n    bf still\n"
            "    push.v builtin.x\n    push.d 4\n    add.d.v\n    pop.v.v builtin.x\n"
            "    push.v builtin.y\n    push.d 2\n    add.d.v\n    pop.v.v builtin.y\nstill:\n    exit.i\nend\n"
            "code M_End\n" + showPrevious + "    exit.i\nend\n"
            "object obj_r visible=0\nevent obj_r step 0 R_Step\n"
            "object obj_m visible=0\nevent obj_m step 0 M_Step\nevent obj_m step 2 M_End\n";
        WriteGame(Game(2, 5, rest, "instance rm_a obj_m 0 0\ninstance rm_a obj_r 0 0\n"));
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.want);
    }
}

// obj_v (visible) shows the frame in its draw event; it is hidden in its
// step of frame 2 and shown again in that of frame 4, with and without room
// layers. obj_h (invisible, no draw event) turns into obj_v in frame 4 and
// takes its visibility and its draw event from then on; obj_k (visible, no
// sprite, no draw event) inherits obj_v's draw event from frame 3. The game
// ends in the end step of frame 6, before its draw.
TEST_F(IdleWalks, AHiddenInstanceDrawsAgainOnceShown)
{
    struct Case {
        const char* what;
        int major;
        const char* object;
        const char* want;
    };
    const Case cases[] = {
        {"visible, layers", 2, "obj_v", "1\n4\n5\n"},
        {"visible, no layers", 1, "obj_v", "1\n4\n5\n"},
        {"instance_change, layers", 2, "obj_h", "4\n5\n"},
        {"instance_change, no layers", 1, "obj_h", "4\n5\n"},
        // visible, but without sprite or draw handler until its object
        // takes obj_v as parent in frame 3
        {"object_set_parent, layers", 2, "obj_k", "3\n4\n5\n"},
        {"object_set_parent, no layers", 1, "obj_k", "3\n4\n5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rest =
            "code V_Step\n" + OnFrame("hide", 2, Store("visible", 0)) + OnFrame("show", 4, Store("visible", 1)) +
            "    exit.i\nend\n" + "code H_Step\n" + OnFrame("turn", 4, Call("instance_change", {0, 0})) +
            "    exit.i\nend\n" + "code V_Draw\n    push.v global.frame\n" + kShow + "    exit.i\nend\n" +
            "code K_Step\n" + OnFrame("adopt", 3, Call("object_set_parent", {2, 0})) + "    exit.i\nend\n" +
            "object obj_v\nobject obj_h visible=0\nobject obj_k\nevent obj_v step 0 V_Step\n"
            "event obj_v draw 0 V_Draw\nevent obj_h step 0 H_Step\nevent obj_k step 0 K_Step\n";
        WriteGame(Game(c.major, 6, rest, "instance rm_a " + std::string(c.object) + " 0 0\n"));
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.want);
    }
}

// obj_t has a time line whose moments 0 to 9 show their number; it is set
// (not running) at creation and started in the step of frame 3.
TEST_F(IdleWalks, ATimeLineStartedMidFrameRuns)
{
    std::string moments;
    std::string rest;
    for (int m = 0; m < 10; ++m) {
        rest += "code M_" + std::to_string(m) + "\n" + PushInt(m) + kShow + "    exit.i\nend\n";
        moments += "moment tl_a " + std::to_string(m) + " M_" + std::to_string(m) + "\n";
    }
    rest += "code T_Create\n" + Store("timeline_index", 0) + "    exit.i\nend\n" + "code T_Step\n" +
            OnFrame("go", 3, Store("timeline_running", 1)) + "    exit.i\nend\n" +
            "timeline tl_a\n" + moments +
            "object obj_t visible=0\nevent obj_t create 0 T_Create\nevent obj_t step 0 T_Step\n";
    WriteGame(Game(2, 5, rest, "instance rm_a obj_t 0 0\n"));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0\n1\n");
}

// obj_p (no instance) handles animation end, which an instance without a
// sprite raises every step; obj_i, without a sprite and at first without
// that handler, takes obj_p as parent in its step of frame 3 (or turns into
// obj_p) and raises the event from the next frame's start (before the
// frame count goes up in the begin step: frames 4 and 5 show 3 and 4).
TEST_F(IdleWalks, AnInstanceGivenAnAnimationEndHandlerMidFrameRaisesIt)
{
    const std::string adopt = Call("object_set_parent", {1, 0});
    const std::string change = Call("instance_change", {0, 0});
    for (const std::string* how : {&adopt, &change}) {
        SCOPED_TRACE(how == &adopt ? "object_set_parent" : "instance_change");
        const std::string rest = "code I_Step\n" + OnFrame("done", 3, *how) + "    exit.i\nend\n" +
                                 "code P_End\n    push.v global.frame\n" + kShow + "    exit.i\nend\n" +
                                 "object obj_p visible=0\nobject obj_i visible=0\nevent obj_p other 7 P_End\n"
                                 "event obj_i step 0 I_Step\n";
        WriteGame(Game(2, 5, rest, "instance rm_a obj_i 0 0\n"));
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, "3\n4\n");
    }
}

class IdleImageWalk : public SpritePackageTest {};

// obj_i has no sprite for two frames (its image stays where it is); the
// step of frame 3 gives it the sprite of two frames, directly or by
// changing into obj_s, whose sprite it is. Its end step shows image_index.
TEST_F(IdleImageWalk, AnInstanceGivenASpriteMidFrameAnimates)
{
    struct Case {
        const char* what;
        std::string change;
    };
    const Case cases[] = {
        {"sprite_index", Store("sprite_index", 0)},
        {"instance_change", Call("instance_change", {1, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rest = "code I_Step\n" + OnFrame("done", 3, c.change) + "    exit.i\nend\n" +
                                 "code I_End\n    push.v builtin.image_index\n" + kShow + "    exit.i\nend\n" +
                                 "object obj_i visible=0\nevent obj_i step 0 I_Step\nevent obj_i step 2 I_End\n"
                                 "object obj_s sprite=0 visible=0\nevent obj_s step 2 I_End\n";
        WriteSpriteGame(Game(2, 5, rest, "instance rm_a obj_i 0 0\n", 30));
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, "0\n0\n0\n1\n0\n");
    }
}

// obj_i (visible, no sprite, no draw event) on a room layer draws nothing
// for two frames; the step of frame 3 gives it the 32 x 32 sprite, which the
// default drawing draws from then on: obj_ctl's GUI end event shows the
// pixel at (5, 5), the room's grey before, the sprite's colour after.
TEST_F(IdleImageWalk, AVisibleInstanceGivenASpriteMidFrameIsDrawn)
{
    const std::string rest = "code I_Step\n" + OnFrame("done", 3, Store("sprite_index", 0)) + "    exit.i\nend\n" +
                             "code Pixel\n" + PushInt(5) + PushInt(5) + "    call.i draw_getpixel 2\n" + kShow +
                             "    exit.i\nend\n" + "object obj_i\nevent obj_i step 0 I_Step\n";
    WriteSpriteGame(Game(2, 5, rest, "instance rm_a obj_i 0 0\n", 30) + "event obj_ctl draw 75 Pixel\n",
                    SpriteSpec_Square(32));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "12632256\n12632256\n3368601\n3368601\n");
}

}  // namespace
