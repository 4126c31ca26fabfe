// Action built-ins in a running game: the calling instance's motion (right
// away and after frames), the question actions, instance creation, change
// and destruction, score, lives and health with their "no more" events,
// messages and questions without a desktop, web pages and the particle
// slots.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// One case: lines to run, then what they show (one value a line).
struct Case {
    std::string lines;
    std::string expected;
};

std::string Relative(bool on) { return Do("action_set_relative", {on ? "1" : "0"}); }

class ActionProgram : public ProgramTest {
protected:
    // The cases in the create event of one obj_self instance at (32, 48) of
    // a 200 x 100 room; `extra` adds package lines. The room's creation code
    // ends the headless run, unless frames are to run.
    void RunCases(const std::vector<Case>& cases, const std::string& extra = "", const std::string& room = "",
                  bool frames = false)
    {
        std::string body, expected;
        for (const Case& c : cases) {
            body += c.lines;
            expected += c.expected;
        }
        WriteGame("header project=Actions version=15 major=2 order=rm_a,rm_b\ncode SelfCreate\n" + body +
                  "    exit.i\nend\nobject obj_self\nevent obj_self create 0 SelfCreate\n" +
                  (frames ? "" : "code RoomCode\n    exit.i\nend\n") + "room rm_a width=200 height=100 " +
                  (frames ? "" : "code=RoomCode ") + room + "\ninstance rm_a obj_self 32 48\n" + extra + "room rm_b\n");
        ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(Results(), expected);
    }
    // The shown values without the reported error blocks.
    std::string Results() const { return WithoutErrorReports(out); }
};

TEST_F(ActionProgram, MotionActionsMoveTheCallingInstance)
{
    RunCases({
        {Do("action_move_to", {"100", "50"}) + ShowVar("builtin.x") + ShowVar("builtin.y"), "100\n50\n"},
        {Relative(true) + Do("action_move_to", {"5", "-5"}) + Relative(false) + ShowVar("builtin.x") + ShowVar("builtin.y"), "105\n45\n"},
        {Do("action_snap", {"16", "16"}) + ShowVar("builtin.x") + ShowVar("builtin.y"), "112\n48\n"},
        {Do("action_move_start") + ShowVar("builtin.x") + ShowVar("builtin.y"), "32\n48\n"},
        {Do("action_set_motion", {"90", "2"}) + ShowVar("builtin.hspeed") + ShowVar("builtin.vspeed"), "0\n-2\n"},
        {Relative(true) + Do("action_set_hspeed", {"3"}) + Relative(false) + ShowVar("builtin.hspeed"), "3\n"},
        {Do("action_reverse_xdir") + Do("action_reverse_ydir") + ShowVar("builtin.hspeed") + ShowVar("builtin.vspeed"), "-3\n2\n"},
        // The fifth keypad position alone stops the instance.
        {Do("action_move", {"\"000010000\"", "5"}) + ShowVar("builtin.speed") + ShowVar("builtin.direction"), "0\n0\n"},
        {Do("action_set_motion", {"0", "4"}) + Do("action_move", {"\"000000000\"", "7"}) + ShowVar("builtin.speed"), "4\n"},
        {Do("action_move", {"\"0000000000\"", "1"}) + ShowVar("builtin.speed"), "4\n"},
        {Do("action_move", {"\"000000001\"", "3"}) + ShowVar("builtin.direction") + ShowVar("builtin.speed"), "45\n3\n"},
        {Relative(true) + Do("action_move", {"\"000000001\"", "1"}) + Relative(false) + ShowVar("builtin.speed"), "4\n"},
        {Do("action_set_gravity", {"270", "0.5"}) + Relative(true) + Do("action_set_gravity", {"10", "0.25"}) +
             Relative(false) + ShowVar("builtin.gravity_direction") + ShowVar("builtin.gravity"),
         "280\n0.75\n"},
        {Do("action_set_friction", {"0.5"}) + ShowVar("builtin.friction"), "0.50\n"},
        {Do("action_set_hspeed", {"-2"}) + Do("action_move_to", {"-10", "50"}) + Do("action_wrap", {"0"}) + ShowVar("builtin.x"),
         "190\n"},
        {Do("action_move_to", {"-10", "-10"}) + Do("action_wrap", {"1"}) + ShowVar("builtin.x") + ShowVar("builtin.y"), "-10\n90\n"},
        // Snapped to a grid as large as the room, every free place is (0, 0).
        {Do("action_move_random", {"200", "100"}) + ShowVar("builtin.x") + ShowVar("builtin.y"), "0\n0\n"},
    });
    EXPECT_EQ(OutCount("Wrong argument to action_move()."), 1u) << out;
}

// A room without spread along an axis gives that axis's low end, as
// move_random does.
TEST_F(ActionProgram, MoveRandomInARoomWithoutSpreadTakesTheLowEnd)
{
    RunCases({{Do("action_move_random", {"0", "0"}) + ShowVar("builtin.x") + ShowVar("builtin.y"), "0\n0\n"}}, "", "width=0 height=0");
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

// Frames run: the end-step event shows the position after each motion step
// and ends the game after the third.
TEST_F(ActionProgram, MotionActionsAfterSteps)
{
    std::string endStep = ShowVar("builtin.x") + ShowVar("builtin.y") + "    push.v self.n\n    push.d 1\n    conv.d.v\n    add.v.v\n"
                          "    pop.v.v self.n\n    push.v self.n\n    push.d 3\n    conv.d.v\n    set.v.v eq\n"
                          "    bf more\n" + Do("game_end") + "more:\n";
    RunCases({{"    push.d 0\n    pop.v.d self.n\n" + Do("action_move_point", {"62", "88", "5"}),
               "35\n52\n38\n56\n41\n60\n"}},
             "code SelfEndStep\n" + endStep + "    exit.i\nend\nevent obj_self step 2 SelfEndStep\n", "", true);
}

TEST_F(ActionProgram, QuestionActionsAnswerOneOrZero)
{
    RunCases({
        {ShowCall("action_if_variable", {"1", "2", "1"}), "1\n"},
        {ShowCall("action_if_variable", {"2", "1", "1"}), "0\n"},
        {ShowCall("action_if_variable", {"\"abc\"", "\"abd\"", "1"}), "1\n"},
        {ShowCall("action_if_variable", {"\"abc\"", "\"abc\"", "0"}), "1\n"},
        {ShowCall("action_if_variable", {"\"b\"", "\"a\"", "2"}), "1\n"},
        {ShowCall("action_if_variable", {"3", "3", "3"}), "1\n"},
        {ShowCall("action_if_variable", {"3", "3", "4"}), "1\n"},
        {ShowCall("action_if_variable", {"3", "4", "4"}), "0\n"},
        {ShowCall("action_if_variable", {"\"abc\"", "3", "0"}), "0\n"},
        {ShowCall("action_if", {"7"}), "7\n"},
        {ShowCall("action_if", {"\"yes\""}), "yes\n"},
        {ShowCall("action_if_dice", {"1"}), "1\n"},
        {ShowCall("action_if_dice", {"0.5"}), "1\n"},
        {ShowCall("action_if_aligned", {"16", "16"}), "1\n"},
        {ShowCall("action_if_aligned", {"5", "0"}), "0\n"},
        {ShowCall("action_if_aligned", {"0", "-1"}), "1\n"},
        // Without sprites nothing can be met anywhere.
        {ShowCall("action_if_empty", {"0", "0", "1"}), "1\n"},
        {ShowCall("action_if_collision", {"0", "0", "0"}), "0\n"},
        {ShowCall("action_if_mouse", {"0"}), "1\n"},
        {ShowCall("action_if_mouse", {"1"}), "0\n"},
        {ShowCall("action_if_previous_room"), "0\n"},
        {ShowCall("action_if_next_room"), "1\n"},
        {ShowCall("action_if_score", {"0", "0"}), "1\n"},
        {ShowCall("action_cd_present"), "0\n"},
    });
    EXPECT_EQ(OutCount("Cannot compare arguments."), 1u) << out;
}

// The legacy sound layer names missing sounds; the audio engine answers
// for them itself. There is no CD drive.
TEST_F(ActionProgram, SoundAndCdActions)
{
    std::string body = Do("action_sound", {"99", "0"}) + Do("action_sound", {"99", "1"}) + Do("action_end_sound", {"99"}) +
                       ShowCall("action_if_sound", {"99"}) + Do("action_cd_play", {"1", "2"}) + Do("action_cd_pause") +
                       ShowCall("action_cd_playing") + ShowCall("action_cd_present");
    RunCases({{body, "0\n0\n0\n"}});
    EXPECT_EQ(OutCount("Trying to play non-existing sound."), 2u) << out;
    EXPECT_EQ(OutCount("Trying to stop non-existing sound."), 1u) << out;
}

// Replacing needs an existing resource and an existing file; the sprite
// keeps its own settings and takes the new file's frames.
TEST_F(ActionProgram, ReplaceActionsCheckResourceAndFile)
{
    ASSERT_EQ(std::system(("cd '" + dir + "' && /usr/bin/python3 -c \"from PIL import Image; "
                           "Image.new('RGBA', (8, 4), (0, 255, 0, 255)).save('one.png'); "
                           "Image.new('RGBA', (8, 4), (255, 0, 0, 255)).save('strip.png')\"")
                              .c_str()),
              0);
    std::string add = Call("sprite_add", {"\"one.png\"", "1", "0", "0", "3", "2"}) + "    pop.v.v self.spr\n";
    std::string replace = "    push.d 4\n    conv.d.v\n    push.s \"strip.png\"\n    conv.s.v\n    push.v self.spr\n"
                          "    call.i action_replace_sprite 3\n    popz.v\n";
    std::string missingFile = "    push.d 1\n    conv.d.v\n    push.s \"none.png\"\n    conv.s.v\n    push.v self.spr\n"
                              "    call.i action_replace_sprite 3\n    popz.v\n";
    std::string query = "    push.v self.spr\n    call.i sprite_get_number 1\n" + Show() +
                        "    push.v self.spr\n    call.i sprite_get_width 1\n" + Show() +
                        "    push.v self.spr\n    call.i sprite_get_xoffset 1\n" + Show();
    RunCases({
        {Do("action_replace_sprite", {"40", "\"one.png\"", "1"}) + Do("action_replace_sound", {"40", "\"one.png\""}) +
             Do("action_replace_background", {"40", "\"one.png\""}),
         ""},
        {add + missingFile + query, "1\n8\n3\n"},
        {replace + query, "4\n2\n3\n"},
    });
    EXPECT_EQ(OutCount("Trying to replace non-existing resource."), 3u) << out;
    EXPECT_EQ(OutCount("File does not exist."), 1u) << out;
}

// The window and game actions without a desktop: the cursor, full screen,
// a short sleep with and without a redraw, the high-score table shown with
// its eleven unused arguments, and a saved game.
TEST_F(ActionProgram, WindowAndGameActions)
{
    RunCases({
        {Do("action_set_cursor", {"-1", "0"}) + ShowVar("builtin.cursor_sprite") + ShowCall("window_get_cursor"), "-1\n-1\n"},
        {Do("action_set_cursor", {"3", "1"}) + ShowVar("builtin.cursor_sprite") + ShowCall("window_get_cursor"), "3\n0\n"},
        {Do("action_fullscreen", {"2"}) + ShowCall("window_get_fullscreen") + Do("action_fullscreen", {"0"}) +
             ShowCall("window_get_fullscreen") + Do("action_fullscreen", {"1"}) + ShowCall("window_get_fullscreen"),
         "1\n0\n0\n"},
        {Do("action_sleep", {"5", "0"}) + Do("action_sleep", {"5", "1"}) + Do("action_sleep", {"-5", "0"}), ""},
        {Do("action_highscore_show", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) +
             Do("action_highscore_clear"),
         ""},
        {Do("action_save_game", {"\"act.sav\""}) + ShowCall("file_exists", {"\"act.sav\""}), "1\n"},
    });
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

// Relative alarms count on from a running alarm and set a stopped one; the
// time-line actions set the instance's time-line fields.
TEST_F(ActionProgram, AlarmsAndTimelines)
{
    RunCases({
        {Relative(true) + Do("action_set_alarm", {"30", "0"}) + Relative(false) + ShowCall("alarm_get", {"0"}), "30\n"},
        {Do("action_set_alarm", {"5", "1"}) + Relative(true) + Do("action_set_alarm", {"30", "1"}) + Relative(false) +
             ShowCall("alarm_get", {"1"}),
         "35\n"},
        {Do("action_set_alarm", {"5", "12"}) + ShowCall("alarm_get", {"11"}), "-1\n"},
        {Do("action_timeline_set", {"0", "4", "1", "1"}) + ShowVar("builtin.timeline_index") + ShowVar("builtin.timeline_position") +
             ShowVar("builtin.timeline_running") + ShowVar("builtin.timeline_loop"),
         "0\n4\n0\n1\n"},
        {Do("action_timeline_start") + Relative(true) + Do("action_set_timeline_position", {"2"}) +
             Do("action_set_timeline_speed", {"1"}) + Relative(false) + ShowVar("builtin.timeline_running") +
             ShowVar("builtin.timeline_position") + ShowVar("builtin.timeline_speed"),
         "1\n6\n2\n"},
        {Do("action_timeline_stop") + ShowVar("builtin.timeline_running") + ShowVar("builtin.timeline_position"), "0\n0\n"},
    }, "timeline tl_a\n");
}

// action_execute_script passes exactly five arguments and returns the
// script's value; action_inherited runs the parent's handler.
TEST_F(ActionProgram, CodeActions)
{
    std::string extra =
        "code ScrSum\n    push.v builtin.argument_count\n" + Show() +
        "    push.v builtin.argument0\n    push.v builtin.argument4\n    add.v.v\n    ret.v\nend\n"
        "script scr_sum ScrSum\n"
        "code PCreate\n    push.s \"parent create\"\n    conv.s.v\n" + Show() + "    exit.i\nend\n"
        "code CCreate\n    push.s \"child create\"\n    conv.s.v\n" + Show() + Do("action_inherited") + "    exit.i\nend\n"
        "object obj_p\nevent obj_p create 0 PCreate\nobject obj_c parent=obj_p\nevent obj_c create 0 CCreate\n";
    RunCases({
        {ShowCall("action_execute_script", {"0", "1", "2", "3", "4", "5"}), "5\n6\n"},
        {Do("instance_create", {"0", "0", "2"}), "child create\nparent create\n"},
    }, extra);
}

// obj_a shows where it was created; obj_b shows its create and destroy
// events; obj_self creates, changes and destroys instances.
TEST_F(ActionProgram, InstanceActionsCreateChangeAndDestroy)
{
    std::string objects =
        "code ACreate\n    push.s \"a at\"\n    conv.s.v\n" + Show() + ShowVar("builtin.x") + ShowVar("builtin.y") + ShowVar("builtin.speed") +
        ShowVar("builtin.direction") + "    exit.i\nend\n"
        "code BCreate\n    push.s \"b create\"\n    conv.s.v\n" + Show() + "    exit.i\nend\n"
        "code BDestroy\n    push.s \"b destroy\"\n    conv.s.v\n" + Show() + "    exit.i\nend\n"
        "object obj_a\nevent obj_a create 0 ACreate\nobject obj_b\nevent obj_b create 0 BCreate\n"
        "event obj_b destroy 0 BDestroy\n";
    RunCases({
        {Do("action_create_object", {"1", "10", "20"}), "a at\n10\n20\n0\n0\n"},
        {Relative(true) + Do("action_create_object", {"1", "10", "0"}) + Relative(false), "a at\n42\n48\n0\n0\n"},
        {Do("action_create_object_motion", {"1", "5", "6", "3", "90"}), "a at\n5\n6\n3\n90\n"},
        {Do("action_create_object", {"9", "0", "0"}) + ShowCall("instance_number", {"1"}), "3\n"},
        {Do("action_create_object_random", {"9", "-1", "12", "2", "0", "0"}) + ShowCall("instance_number", {"2"}), "b create\n1\n"},
        {Do("action_create_object_random", {"9", "-1", "12", "20", "0", "0"}) + ShowCall("instance_number", {"2"}), "1\n"},
        {ShowCall("action_if_number", {"1", "4", "1"}), "1\n"},
        {ShowCall("action_if_number", {"1", "3", "1"}), "0\n"},
        {ShowCall("action_if_number", {"1", "3", "0"}), "1\n"},
        // obj_self turns into obj_b with events: obj_self has no destroy
        // event, obj_b's create runs; then it destroys itself.
        {Do("action_change_object", {"2", "1"}) + ShowVar("builtin.object_index"), "b create\n2\n"},
        {Do("action_kill_object") + Do("action_kill_object") + ShowCall("instance_number", {"2"}), "b destroy\n1\n"},
    }, objects);
    EXPECT_EQ(OutCount("Creating instance for non-existing object: 9"), 1u) << out;
}

// obj_w has the no-more-lives (other 6) and no-more-health (other 9) events.
TEST_F(ActionProgram, ScoreLivesAndHealthWithTheirEvents)
{
    std::string watcher =
        "code NoLives\n    push.s \"no more lives\"\n    conv.s.v\n" + Show() + "    exit.i\nend\n"
        "code NoHealth\n    push.s \"no more health\"\n    conv.s.v\n" + Show() + "    exit.i\nend\n"
        "object obj_w\nevent obj_w other 6 NoLives\nevent obj_w other 9 NoHealth\ninstance rm_a obj_w 0 0\n";
    RunCases({
        {Do("action_set_score", {"40"}) + Relative(true) + Do("action_set_score", {"2"}) + Relative(false) +
             ShowVar("builtin.score"),
         "42\n"},
        {ShowCall("action_if_score", {"42", "0"}) + ShowCall("action_if_score", {"50", "1"}) +
             ShowCall("action_if_score", {"50", "2"}),
         "1\n1\n0\n"},
        {Do("action_set_life", {"3"}) + Do("action_set_life", {"0"}) + Do("action_set_life", {"0"}) + ShowVar("builtin.lives"),
         "no more lives\n0\n"},
        {Do("action_set_life", {"2"}) + Relative(true) + Do("action_set_life", {"-2"}) + Relative(false) +
             ShowCall("action_if_life", {"1", "1"}),
         "no more lives\n1\n"},
        {Do("action_set_health", {"5"}) + Relative(true) + Do("action_set_health", {"-5"}) + Relative(false) +
             ShowVar("builtin.health"),
         "no more health\n0\n"},
        {Do("action_set_health", {"-1"}) + ShowCall("action_if_health", {"0", "1"}), "1\n"},
        {Do("action_set_caption", {"1", "\"S: \"", "1", "\"L: \"", "0", "\"H: \""}) + ShowVar("builtin.caption_score") +
             ShowVar("builtin.show_lives") + ShowVar("builtin.show_health") + ShowVar("builtin.caption_health"),
         "S: \n1\n0\nH: \n"},
    }, watcher);
}

// Without a desktop the message reaches standard error with "#" as line
// breaks, and the question counts as answered yes.
TEST_F(ActionProgram, MessagesAndQuestionsWithoutADesktop)
{
    RunCases({
        {Do("action_message", {"\"one#two\\\\#three\""}), ""},
        {ShowCall("action_if_question", {"\"sure?\""}), "1\n"},
        {Do("action_show_info") + Do("action_show_video", {"\"intro.mpg\"", "1", "0"}), ""},
    });
    EXPECT_NE(ReadWholeFile(dir + "/stderr.txt").find("one\ntwo#three"), std::string::npos)
        << ReadWholeFile(dir + "/stderr.txt");
}

// Other schemes, "file:" text and addresses with no host never reach the
// opener; a stand-in opener early on PATH records what it was given.
TEST_F(ActionProgram, WebpageOpensOnlyWebAddresses)
{
    const std::string bin = WriteStandInOpener("a + '\\n'");
    std::string body = Do("action_webpage", {"\"file:///etc/passwd\""}) + Do("action_webpage", {"\"ftp://host/x\""}) +
                       Do("action_webpage", {"\"javascript:alert(1)\""}) + Do("action_webpage", {"\"http://\""}) +
                       Do("action_webpage", {"\"https://example.org/a b;c\""}) + Do("action_webpage", {"5"});
    WriteGame("header project=Web version=15 major=2 order=rm_a\ncode RoomCode\n" + body +
              "    exit.i\nend\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(RunHeadless("PATH='" + bin + "':\"$PATH\""), 0) << ReadWholeFile(dir + "/stderr.txt");
    // The opener runs on its own; give it a moment to write.
    std::system(("for i in 1 2 3 4 5 6 7 8 9 10; do test -s '" + dir + "/opened.txt' && break; sleep 0.2; done").c_str());
    EXPECT_EQ(ReadWholeFile(dir + "/opened.txt"), "https://example.org/a b;c\n");
    EXPECT_EQ(OutCount("Failed to open the webpage."), 5u) << out;
}

// action_webpage opens what url_open opens: a mail address, and a file
// beside the game as its file address (the stand-in opener parses what it
// is given as an opener does); a file named by "file:" text and a name
// that is no file are still refused.
TEST_F(ActionProgram, WebpageOpensMailAndFilesLikeUrlOpen)
{
    std::ofstream(dir + "/two words.txt") << "here";
    const std::string bin =
        WriteStandInOpener("'%s %s %s\\n' % (a, u.scheme, os.path.isfile(urllib.parse.unquote(u.path)))");
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);
    const std::string folder = real;
    struct {
        std::string address, opened;
    } cases[] = {
        {"mailto:someone@example.org", "mailto:someone@example.org mailto False\n"},
        {"two words.txt", "file://" + folder + "/two%20words.txt file True\n"},
        {"file://" + folder + "/two%20words.txt", ""},
        {"missing.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::remove((dir + "/opened.txt").c_str());
        WriteGame(RoomCodeGame("Web", Do("action_webpage", {"\"" + c.address + "\""})));
        ASSERT_EQ(RunHeadless("PATH='" + bin + "':\"$PATH\""), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(OutCount("Failed to open the webpage."), c.opened.empty() ? 1u : 0u) << out;
        // The opener runs on its own: wait for its line when one is owed (a
        // refused address never starts it).
        std::string opened = ReadWholeFile(dir + "/opened.txt");
        for (int i = 0; i < 100 && !c.opened.empty() && opened.empty(); ++i) {
            usleep(100000);
            opened = ReadWholeFile(dir + "/opened.txt");
        }
        EXPECT_EQ(opened, c.opened);
    }
}

// The particle actions' slot checks: slots outside 0..15 and emitters never
// created are reported, and the game goes on.
TEST_F(ActionProgram, ParticleActionsWithoutAParticleSystem)
{
    RunCases({
        {Do("action_partsyst_create", {"0"}) + Do("action_parttype_life", {"16", "10", "20"}) +
             Do("action_parttype_life", {"-1", "10", "20"}) + Do("action_parttype_color", {"3", "1", "255", "0", "1", "0"}) +
             Do("action_partemit_create", {"99", "0", "0", "10", "0", "10"}) +
             Do("action_partemit_burst", {"0", "0", "10"}) + Do("action_partemit_stream", {"2", "40", "10"}) +
             Do("action_parttype_secondary", {"0", "1", "2", "77", "1"}) + Do("action_partemit_destroy", {"3"}) +
             Do("action_partsyst_clear") + Do("action_partsyst_destroy") +
             Do("action_effect", {"0", "10", "10", "1", "255", "1"}),
         ""},
        {"    push.s \"still running\"\n    conv.s.v\n" + Show(), "still running\n"},
    });
    EXPECT_EQ(OutCount("Particle type slot must be between 0 and 15."), 4u) << out;
    EXPECT_EQ(OutCount("Particle emitter slot must be between 0 and 15."), 1u) << out;
    EXPECT_EQ(OutCount("The particle emitter must first be created."), 1u) << out;
}

}  // namespace
