// Text built-ins in a running game with the built-in font (6 pixels per
// character, lines 11 high): measuring follows the line rules, leaves the
// script's string alone, and drawing without a device does nothing harmful.
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class TextProgram : public ProgramTest {};

TEST_F(TextProgram, MeasuringWithTheBuiltInFont)
{
    std::string body = ShowCall("string_width", {"\"Hello\""}) +
                       ShowCall("string_height", {"\"A#B\""}) +
                       ShowCall("string_height", {"\"A#\""}) +
                       ShowCall("string_height", {"\"\""}) +
                       ShowCall("string_width", {"\"A\\\\#B\""}) +
                       ShowCall("string_width_ext", {"\"AB CD\"", "-1", "20"}) +
                       ShowCall("string_height_ext", {"\"AB CD\"", "-1", "20"}) +
                       ShowCall("string_height_ext", {"\"A#B\"", "20", "-1"}) +
                       ShowCall("string_width_ext", {"\"AB\"", "-1", "0"}) +
                       // A character outside the 16-bit range is one character.
                       ShowCall("string_width", {"\"a\xF0\x9F\x98\x80" "b\""}) +
                       Do("draw_set_font", {"12"}) + Do("draw_set_halign", {"1"}) +
                       Do("draw_text", {"10", "10", "2.5"}) +
                       Do("draw_text_ext_transformed_colour", {"0", "0", "\"x#y\"", "-1", "50", "2", "2", "30", "255",
                                                               "255", "0", "0", "1"}) +
                       "    push.s \"still running\"\n    conv.s.v\n" + Show();
    WriteGame(RoomCodeGame("Text", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "30\n22\n11\n0\n18\n12\n22\n31\n0\n12\nstill running\n");
}

TEST_F(TextProgram, MeasuringLeavesTheScriptStringUnchanged)
{
    std::string body = "    push.s \"A#B\"\n    conv.s.v\n    pop.v.v self.s\n"
                       "    push.i 100\n    conv.i.v\n    push.i -1\n    conv.i.v\n    push.v self.s\n"
                       "    call.i string_width_ext 3\n" + Show() +
                       "    push.v self.s\n" + Show();
    WriteGame(RoomCodeGame("TextCopy", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "6\nA#B\n");
}

// Upper and lower case go one character at a time: sharp s stays.
TEST_F(TextProgram, CaseMappingKeepsSharpS)
{
    WriteGame(RoomCodeGame("TextCase", ShowCall("string_upper", {"\"stra\xC3\x9F" "e \xC3\xA9\""}) +
                                           ShowCall("string_lower", {"\"\xE1\xBA\x9E\""})));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "STRA\xC3\x9F" "E \xC3\x89\n\xC3\x9F\n");
}

}  // namespace
