// The interaction built-ins in a headless game, where no dialog can be
// shown: inputs answer their defaults, questions Yes, file dialogs nothing;
// messages reach standard error with "#" as line breaks; the high-score
// built-ins read and change the table.
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class Interaction : public ProgramTest {};

TEST_F(Interaction, HeadlessDialogsAnswerTheirDefaults)
{
    std::string body = ShowCall("get_string", {"\"Name#?\"", "\"Bob\""}) + ShowCall("get_integer", {"\"n\"", "30"}) +
                       ShowCall("show_question", {"\"sure?\""}) + ShowCall("get_open_filename", {"\"Text|*.txt\"", "\"a\""}) +
                       Do("show_message", {"\"a#b\\\\#c\""}) + ShowCall("show_message_ext", {"\"x\"", "\"\"", "\"\"", "\"\""}) +
                       ShowCall("load_info", {"\"x\""});
    WriteGame(RoomCodeGame("Talk", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "Bob\n30\n1\n\n1\n0\n");
    std::string err = ReadWholeFile(dir + "/stderr.txt");
    EXPECT_NE(err.find("a\nb#c"), std::string::npos) << err;
    // Why nothing appeared is said once, not once per dialog.
    const std::string said = "No dialog can be shown here (no display)";
    size_t first = err.find(said);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(said, first + 1), std::string::npos) << err;
}

// A default longer than the dialog's 8,193 bytes is cut at a character
// start: accepted unchanged (here, headless, as the default answer), the
// game gets whole characters only.
TEST_F(Interaction, LongDialogDefaultIsCutAtACharacterStart)
{
    const std::string x8191(8191, 'x');
    const std::string defaults[] = {
        x8191 + "x\xC3\xA9",     // the cut falls inside a 2-byte character
        x8191 + "\xC3\xA9y",     // a 2-byte character that fits whole
        x8191 + "\xE2\x82\xAC",  // the cut falls inside a 3-byte character
    };
    std::string body;
    for (const std::string& text : defaults)
        body += Call("get_string", {"\"p\"", "\"" + text + "\""}) + "    call.i string_byte_length 1\n" + Show();
    WriteGame(RoomCodeGame("Talk", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "8192\n8193\n8191\n");
}

TEST_F(Interaction, HighScoreBuiltinsUseTheTable)
{
    std::string body = Do("highscore_clear") + Do("highscore_add", {"\"ann\"", "50"}) + Do("highscore_add", {"\"bo\"", "70"}) +
                       ShowCall("highscore_name", {"1"}) + ShowCall("highscore_value", {"1"}) +
                       ShowCall("highscore_value", {"2"}) + Do("highscore_set_strings", {"\"Top\"", "\"<none>\"", "\"Esc\""}) +
                       Do("highscore_clear") + ShowCall("highscore_name", {"10"});
    WriteGame(RoomCodeGame("Scores", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "bo\n70\n50\n<none>\n");
}

}  // namespace

namespace {

// os_type answers os_windows (0), the system the game was built for, and
// os_version Windows 10.0 (10 x 65536), whatever the kernel's version.
TEST_F(Interaction, PlatformIdentityVariables)
{
    std::string body = "    push.v builtin.os_type\n" + Show() + "    push.v builtin.os_device\n" + Show() +
                       "    push.v builtin.os_browser\n" + Show() + "    push.v builtin.browser_width\n" + Show() +
                       "    push.v builtin.os_version\n" + Show();
    WriteGame(RoomCodeGame("Facts", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0\n-1\n-1\n640\n655360\n");
}

}  // namespace

namespace {

// The GUI size follows the back buffer until set (a negative size counts as
// unset), and the application surface's enabled flag reads back.
TEST_F(Interaction, GuiSizeAndApplicationSurfaceRows)
{
    std::string body = Do("display_set_gui_size", {"-5", "10"}) + ShowCall("display_get_gui_width") +
                       ShowCall("display_get_gui_height") + Do("display_set_gui_size", {"320", "240"}) +
                       ShowCall("display_get_gui_width") + Do("display_set_gui_maximise") +
                       ShowCall("display_get_gui_width") + ShowCall("application_surface_is_enabled") +
                       Do("application_surface_enable", {"0"}) + ShowCall("application_surface_is_enabled");
    WriteGame(RoomCodeGame("Gui", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "640\n10\n320\n640\n1\n0\n");
}

}  // namespace
