// A running game's typed buffer writes read their value with the argument
// getter of the data type: a value of a kind that getter does not take ends
// the game with the getter's type error, naming the value's own argument,
// where it used to be written as nothing (a number for a text) or as a
// converted number (a text for f32).
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class ValueKindProgram : public ProgramTest {};

TEST_F(ValueKindProgram, ValuesOfTheWrongKindAreTheGettersTypeError)
{
    struct Case {
        std::string call;
        const char* error;
    } cases[] = {
        {ShowCall("buffer_write", {"self.b", "11", "5"}), "buffer_write argument 3 incorrect type (0) expecting a String (QVGS)"},
        {Do("buffer_poke", {"self.b", "0", "8", "\"1.5\""}), "buffer_poke argument 4 incorrect type (1) expecting a Number (QVGF)"},
        {Do("buffer_fill", {"self.b", "0", "13", "7", "4"}), "buffer_fill argument 4 incorrect type (0) expecting a String (QVGS)"},
        {ShowCall("buffer_write", {"self.b", "8", "\"text\""}), "buffer_write argument 3 incorrect type (1) expecting a Number (QVGF)"},
    };
    for (const Case& c : cases) {
        WriteGame(RoomCodeGame("ValueKinds", Store("self.b", "buffer_create", {"8", "1", "1"}) + c.call +
                                                 "    push.s \"went on\"\n    conv.s.v\n" + Show()));
        RunHeadless();
        EXPECT_NE(out.find(c.error), std::string::npos) << out;
        EXPECT_EQ(out.find("went on"), std::string::npos) << out;
    }
}

}  // namespace
