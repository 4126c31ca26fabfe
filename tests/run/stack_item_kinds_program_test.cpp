// Package code whose instructions take items of other kinds than their
// types say (hand-written bytecode can) stops the load with a message
// naming the entry, the instruction and what it found, instead of running
// into what the items hold.
#include <gtest/gtest.h>

#include "run/program_test_util.h"

namespace {

class StackItemKindsProgram : public ProgramTest {
protected:
    // A game whose one room runs `code` as its creation code.
    static std::string Game(const std::string& code)
    {
        return "header project=Kinds version=15 major=2 order=rm\ncode RoomCode\n" + code + "end\nroom rm code=RoomCode\n";
    }
};

TEST_F(StackItemKindsProgram, WrongItemsStopTheLoadWithWhatIsWrong)
{
    struct Case {
        const char* name;
        const char* code;
        const char* message;  // after "CODE entry 0 (RoomCode): "
    };
    const Case cases[] = {
        {"exit over four texts", "    push.s \"a\"\n    push.s \"b\"\n    push.s \"c\"\n    push.s \"d\"\n    exit.i\n",
         "at byte 32: exit.i takes a value but finds a text"},
        // four ints whose bottom one reads as a string kind when taken as a value
        {"popz.v over ints", "    push.i 1\n    push.i 0\n    push.i 64\n    push.i 1\n    popz.v\n    exit.i\n",
         "at byte 32: popz.v takes a value but finds a 4-byte item"},
        {"ret.v over ints", "    push.i 1\n    push.i 0\n    push.i 64\n    push.i 1\n    ret.v\n",
         "at byte 32: ret.v takes a value but finds a 4-byte item"},
        {"ret.v over a text", "    push.s \"a\"\n    ret.v\n", "at byte 8: ret.v takes a value but finds a text"},
        {"pop.v.v over an int", "    push.i 5\n    pop.v.v global.n\n    exit.i\n",
         "at byte 8: pop.v.v takes a value but finds a 4-byte item"},
        {"conv.i.v over a value", "    push.i 1\n    conv.i.v\n    conv.i.v\n    popz.v\n    exit.i\n",
         "at byte 12: conv.i.v takes a 4-byte item but finds a value"},
        {"after a branch", "    push.i 1\n    bt other\n    push.d 2\n    conv.d.v\n    popz.v\n    exit.i\nother:\n"
                           "    push.d 3\n    popz.v\n    exit.i\n",
         "popz.v takes a value but finds an 8-byte item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGame(Game(c.code));
        EXPECT_EQ(RunHeadless(), 1);
        const std::string err = ReadWholeFile(dir + "/stderr.txt");
        EXPECT_NE(err.find("is damaged: chunk CODE: CODE entry 0 (RoomCode): "), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

// The same shapes with the items their types say run as written.
TEST_F(StackItemKindsProgram, MatchingItemsRun)
{
    WriteGame(Game("    push.s \"a\"\n    conv.s.v\n    push.i 7\n    conv.i.v\n    popz.v\n    pop.v.v global.n\n"
                   "    push.v global.n\n    call.i show_debug_message 1\n    popz.v\n    exit.i\n"));
    EXPECT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "a\n");
}

}  // namespace
