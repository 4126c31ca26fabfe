// The clipboard built-ins in a real window on Xvfb: a game places a text on
// the clipboard, reads it back, and empties it with an empty text.
#include <gtest/gtest.h>

#include <string>

#include "run/script_lines.h"
#include "run/xvfb_program_test.h"

using namespace script_lines;

namespace {

class ClipboardOnXvfb : public XvfbProgramTest {};

TEST_F(ClipboardOnXvfb, TextRoundTrips)
{
    std::string body = Do("clipboard_set_text", {"\"caf\xC3\xA9 #1\""}) + ShowCall("clipboard_has_text") +
                       ShowCall("clipboard_get_text") + Do("clipboard_set_text", {"\"\""}) +
                       ShowCall("clipboard_has_text") + Do("game_end");
    WriteGame(RoomCodeGame("Clip", body));
    ASSERT_EQ(RunOnXvfb(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\ncaf\xC3\xA9 #1\n0\n");
}

}  // namespace
