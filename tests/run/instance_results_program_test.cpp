// What the instance built-ins answer in a running game: in JavaScript mode
// instance_create (and its depth form) and instance_find give the instance
// itself, whose built-in variables read and write through it, or null; and
// instance_number counts an instance whose object change waits for the end
// of the event once, by the object it has now, as instance_exists and
// instance_find find it; object_set_parent moves an object's instances to
// the lists of its new ancestors.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Call;
using script_lines::Do;
using script_lines::Show;
using script_lines::ShowCall;
using script_lines::Store;

class InstanceResultsGame : public ProgramTest {};

// typeof of the value on top, shown.
std::string ShowTypeOf() { return "    call.i @@typeof@@ 1\n" + Show(); }
// The value on top as the language's text (value + ""), shown.
std::string ShowText() { return "    push.s \"\"\n    conv.s.v\n    add.v.v js\n" + Show(); }

TEST_F(InstanceResultsGame, JavaScriptModeCreateAndFindGiveTheInstance)
{
    const std::string body =
        Store("global.a", "instance_create", {"10", "20", "0"}) + "    push.v global.a\n" + ShowTypeOf() +
        "    push.v global.a\n    push.v member.x\n" + Show() +
        // a store through the value reaches the instance's own x
        "    push.d 5\n    conv.d.v\n    push.v global.a\n    pop.v.v member.x\n" + Call("instance_find", {"0", "0"}) +
        "    push.v member.x\n" + Show() + Call("instance_find", {"0", "0"}) + "    push.v member.y\n" + Show() +
        Call("instance_create_depth", {"1", "2", "7", "0"}) + "    push.v member.depth\n" + Show() +
        // none found, none created: null
        Call("instance_find", {"0", "2"}) + ShowTypeOf() + Call("instance_find", {"0", "2"}) + ShowText() +
        Call("instance_create", {"0", "0", "9"}) + ShowText();
    WriteGame("header project=JsInstances version=15 major=2 order=rm_a js=1\ncode RoomCode\n" + body +
              "    exit.i\nend\nobject obj_a\nroom rm_a code=RoomCode\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(WithoutErrorReports(out), "object\n10\n5\n20\n7\nobject\nnull\nnull\n");
    EXPECT_EQ(OutCount("Creating instance for non-existing object: 9"), 1u) << out;
}

TEST_F(InstanceResultsGame, NumberAndExistsTakeAnInstanceWithAPendingObjectChangeOnce)
{
    // Two of Gamma; the first turns Delta and back to Gamma in one event,
    // then the second turns Delta: 2 and 0, then 1 and 1 (each count shown
    // with instance_exists of the object), and instance_find(Delta, 0) is
    // none, then the second.
    const auto with = [](const std::string& instance, const std::string& body, const std::string& label) {
        return "    push.v " + instance + "\n    conv.v.i\n    pushenv " + label + "_end\n" + label + ":\n" + body + label +
               "_end:\n    popenv " + label + "\n";
    };
    const std::string counts = ShowCall("instance_number", {"0"}) + ShowCall("instance_exists", {"0"}) +
                               ShowCall("instance_number", {"1"}) + ShowCall("instance_exists", {"1"}) +
                               ShowCall("instance_find", {"1", "0"});
    const std::string body = Store("global.g1", "instance_create", {"0", "0", "0"}) +
                             Store("global.g2", "instance_create", {"0", "0", "0"}) +
                             with("global.g1", Do("instance_change", {"1", "0"}) + Do("instance_change", {"0", "0"}), "w1") +
                             counts + with("global.g2", Do("instance_change", {"1", "0"}), "w2") + counts;
    WriteGame(script_lines::RoomCodeGame("PendingChange", body) + "object Gamma\nobject Delta\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "2\n1\n0\n0\n-4\n1\n1\n1\n1\n100002\n");
}

TEST_F(InstanceResultsGame, ReparentingMovesTheInstancesToTheNewAncestors)
{
    // Child starts under Parent and is moved under Other: its instance counts
    // for Other and no longer for Parent (whose list would otherwise keep it
    // after it is deleted), back under Parent the other way round, and with
    // no parent at all under neither.
    const std::string counts = ShowCall("instance_number", {"0"}) + ShowCall("instance_number", {"2"});
    const std::string body = Store("global.c", "instance_create", {"0", "0", "1"}) + counts +
                             Do("object_set_parent", {"1", "2"}) + counts + ShowCall("instance_find", {"2", "0"}) +
                             Do("object_set_parent", {"1", "0"}) + counts + Do("object_set_parent", {"1", "-1"}) + counts;
    WriteGame(script_lines::RoomCodeGame("Reparent", body) + "object Parent\nobject Child parent=Parent\nobject Other\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\n0\n0\n1\n100001\n1\n0\n0\n0\n");
}

}  // namespace
