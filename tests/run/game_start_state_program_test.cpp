// What a game starts with and what its end resets, in real runs: the window
// cursor follows the option that shows the system cursor, texture
// interpolation follows the header, and a restarted game gets them again
// with the default render states, whatever the ended game changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Call;
using script_lines::Do;
using script_lines::ShowCall;
using script_lines::Store;

// Shows the cursor, the alpha test switch and whether a 2 x 1 surface (red,
// blue) stretched to 64 x 4 is still pure red a little left of its middle,
// as it is only without interpolation.
std::string ShowState()
{
    return ShowCall("window_get_cursor") + ShowCall("draw_get_alpha_test") +
           Store("global.a", "surface_create", {"2", "1"}) + Do("surface_set_target", {"global.a"}) +
           Do("draw_clear", {"255"}) + Do("draw_set_colour", {"16711680"}) +
           Do("draw_rectangle", {"1", "0", "2", "1", "0"}) + Do("surface_reset_target") +
           Store("global.b", "surface_create", {"64", "4"}) + Do("surface_set_target", {"global.b"}) +
           Do("draw_clear", {"0"}) + Do("draw_surface_stretched", {"global.a", "0", "0", "64", "4"}) +
           Do("surface_reset_target") + ShowCall("surface_getpixel", {"global.a", "0", "0"}) +
           ShowCall("surface_getpixel", {"global.a", "1", "0"}) + Call("surface_getpixel", {"global.b", "24", "1"}) +
           "    push.i 255\n    conv.i.v\n    set.v.v eq\n    conv.b.v\n" + script_lines::Show();
}

// In its first step the first run shows its state, changes the cursor, the
// alpha test and the interpolation, and restarts; the restarted game shows its
// state and ends.
std::string Game(const std::string& headerFlags, const std::string& optionFlags)
{
    std::string step = "    push.v self.shown\n    push.i 0\n    conv.i.v\n    set.v.v eq\n    bf done\n"
                       "    push.i 1\n    pop.v.i self.shown\n" +
                       Call("file_exists", {"\"again\""}) + "    push.i 1\n    conv.i.v\n    set.v.v eq\n    bt second\n" +
                       ShowState() + Do("window_set_cursor", {"-4"}) + Do("draw_set_alpha_test", {"1"}) +
                       Do("texture_set_interpolation", {headerFlags == "8" ? "0" : "1"}) +
                       Store("global.f", "file_text_open_write", {"\"again\""}) + Do("file_text_close", {"global.f"}) +
                       Do("game_restart") + "    exit.i\nsecond:\n" + ShowState() + Do("game_end") + "done:\n    exit.i\n";
    return "header project=StartState version=15 major=2 speed=60 flags=" + headerFlags + " order=rm_a\n"
           "option flags=" + optionFlags + "\ncode C\n    push.i 0\n    pop.v.i self.shown\n    exit.i\nend\n"
           "code S\n" + step + "end\nobject obj\nevent obj create 0 C\nevent obj step 0 S\n"
           "room rm_a speed=60\ninstance rm_a obj 0 0\n";
}

class GameStartState : public ProgramTest {};

TEST_F(GameStartState, CursorInterpolationAndRenderStatesAtEachStart)
{
    struct Case {
        const char* name;
        const char* headerFlags;
        const char* optionFlags;
        const char* shown;  // cursor, alpha test, pure red; for each start
    } cases[] = {
        {"cursor_shown_no_interpolation", "0", "0x10", "0\n0\n255\n16711680\n1\n0\n0\n255\n16711680\n1\n"},
        {"cursor_hidden_interpolation", "8", "0", "-1\n0\n255\n16711680\n0\n-1\n0\n255\n16711680\n0\n"},
    };
    for (const Case& c : cases) {
        WriteGame(Game(c.headerFlags, c.optionFlags));
        std::system(("rm -rf '" + dir + "/save'").c_str());
        ASSERT_EQ(RunHeadless(), 0) << c.name << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.shown) << c.name;
    }
}

}  // namespace
