// object_delete called by one of the object's own events in a real game:
// the event runs to its end, the object's other instances run no more of its
// events, and the game runs on.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Do;
using script_lines::ShowCall;

class ObjectDeleteGame : public ProgramTest {};

// obj_t (two instances) deletes itself in the given event and prints a text
// built afterwards; obj_e's end-step event ends the game in the first frame.
TEST_F(ObjectDeleteGame, AnEventThatDeletesItsOwnObjectRunsToItsEnd)
{
    const std::pair<std::string, std::string> cases[] = {
        {"create", "before\nafter the delete\nend\n"},
        {"step", "before\nafter the delete\nend\n"},
    };
    for (const auto& [event, expected] : cases) {
        const std::string game =
            "header project=ObjectSelfDelete version=15 major=2 order=rm_a\n"
            "code T_Event\n" + ShowCall("string", {"\"before\""}) + Do("object_delete", {"0"}) +
            "    push.s \"after\"\n    conv.s.v\n    push.s \" the delete\"\n    conv.s.v\n    add.v.v\n"
            "    call.i show_debug_message 1\n    popz.v\n    exit.i\nend\n"
            "code E_EndStep\n" + ShowCall("string", {"\"end\""}) + Do("game_end") + "    exit.i\nend\n"
            "object obj_t\nevent obj_t " + event + " 0 T_Event\n"
            "object obj_e\nevent obj_e step 2 E_EndStep\n"
            "room rm_a width=100 height=100\ninstance rm_a obj_t 0 0\ninstance rm_a obj_t 10 0\ninstance rm_a obj_e 0 0\n";
        WriteGame(game);
        ASSERT_EQ(RunWindowed(), 0) << event << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, expected) << event;
    }
}

}  // namespace
