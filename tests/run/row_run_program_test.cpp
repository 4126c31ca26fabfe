// A row of step handlers runs instance after instance in one interpreter
// entry: whole games check that each instance's run sees only its own self,
// other and event state, and that what one run does to the row (making,
// destroying, changing or deactivating instances, leaving early, leaving a
// with-block, failing with an error) shows in the later runs exactly as it
// would with one entry per instance.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// Objects by index: 0 obj_a (own step), 1 obj_b (obj_a's child: inherits the
// step), 2 obj_c (own step), 3 obj_end. The room holds obj_a at x 1 and 2,
// obj_b at x 3, obj_c at x 4 (whose create event shows "create") and
// obj_end, which shows "-" at each end step and ends the game after `frames`
// frames.
struct RowCase {
    const char* name;
    std::string aStep;      // obj_a's step (obj_b's too)
    std::string cStep;      // obj_c's step
    int frames;
    const char* want;       // what the steps show, error reports left out
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

std::string ShowText(const std::string& text) { return Push("\"" + text + "\"") + Show(); }

// `body` only for the instance at x == `x`; `label` ends it.
std::string IfX(int x, const std::string& label, const std::string& body)
{
    return "    push.v builtin.x\n" + Push(std::to_string(x)) + "    set.v.v eq\n    bf " + label + "\n" + body + label +
           ":\n";
}

// with (object) { body }
std::string With(int object, const std::string& body)
{
    return "    push.i " + std::to_string(object) + "\n    pushenv wend\nwtop:\n" + body + "wend:\n    popenv wtop\n";
}

std::string Game(const RowCase& c)
{
    return "header project=RowRun version=15 major=2 order=rm_a\n"
           "code A_Step\n" + c.aStep + "    exit.i\nend\n"
           "code C_Step\n" + c.cStep + "    exit.i\nend\n"
           "code A_User0\n    push.v builtin.event_type\n" + Push("100") + "    mul.v.v\n    push.v builtin.event_number\n"
           "    add.v.v\n" + Show() + "    exit.i\nend\n"
           "code A_Destroy\n" + ShowText("destroy") + "    exit.i\nend\n"
           "code C_Create\n" + ShowText("create") + "    exit.i\nend\n"
           "code End_Create\n" + Push("0") + "    pop.v.v global.frame\n    exit.i\nend\n"
           "code End_Step\n    push.v global.frame\n" + Push("1") + "    add.v.v\n    pop.v.v global.frame\n" +
           ShowText("-") + "    push.v global.frame\n" + Push(std::to_string(c.frames)) +
           "    set.v.v lt\n    bt more\n" + Do("game_end") + "more:\n    exit.i\nend\n"
           "object obj_a\nobject obj_b parent=obj_a\nobject obj_c\nobject obj_end\n"
           "event obj_a step 0 A_Step\nevent obj_a other 10 A_User0\nevent obj_a destroy 0 A_Destroy\n"
           "event obj_c step 0 C_Step\nevent obj_c create 0 C_Create\n"
           "event obj_end create 0 End_Create\nevent obj_end step 2 End_Step\n"
           "room rm_a speed=1000\ninstance rm_a obj_a 1 0\ninstance rm_a obj_a 2 0\ninstance rm_a obj_b 3 0\n"
           "instance rm_a obj_c 4 0\ninstance rm_a obj_end 0 0\n";
}

class RowRun : public ProgramTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowRun, EachInstanceRunsAsItsOwnEvent)
{
    WriteGame(Game(GetParam()));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000) << out;
    EXPECT_EQ(WithoutErrorReports(out), "create\n" + std::string(GetParam().want)) << out;
}

const std::string kShowX = ShowVar("builtin.x");

INSTANTIATE_TEST_SUITE_P(
    Cases, RowRun,
    ::testing::Values(
        // event_type, event_number, event_object (obj_b's inherited step
        // names obj_a) and other, also after a nested user event (7 * 100 + 10)
        RowCase{"event state", kShowX + "    push.v builtin.x\n    pop.v.v self.me\n" + Do("event_user", {"0"}) +
                                   ShowVar("builtin.event_type") + ShowVar("builtin.event_number") +
                                   ShowVar("builtin.event_object") + ShowVar("other.me"),
                kShowX + ShowVar("builtin.event_object"), 1,
                "1\n710\n3\n0\n0\n1\n2\n710\n3\n0\n0\n2\n3\n710\n3\n0\n0\n3\n4\n2\n-\n"},
        // an instance made in a step (its create event runs at once) joins
        // the row from the next frame
        RowCase{"made during the row", kShowX + IfX(1, "made", Do("instance_create", {"9", "0", "2"})),
                kShowX, 2, "1\ncreate\n2\n3\n4\n-\n1\ncreate\n2\n3\n4\n9\n-\n"},
        // destroyed in its own step: the run goes on to its end; the
        // instance is gone from the next frame
        RowCase{"destroyed in its own step", kShowX + IfX(2, "gone", Do("instance_destroy") + ShowText("after")), kShowX,
                2, "1\n2\ndestroy\nafter\n3\n4\n-\n1\n3\n4\n-\n"},
        RowCase{"changing object in its own step", kShowX + IfX(2, "change", Do("instance_change", {"2", "0"})),
                kShowX, 2, "1\n2\n3\n4\n-\n1\n3\n4\n2\n-\n"},
        RowCase{"deactivating a later object", kShowX + IfX(1, "off", Do("instance_deactivate_object", {"2"})), kShowX, 2,
                "1\n2\n3\n-\n1\n2\n3\n-\n"},
        // exit ends one instance's run only
        RowCase{"exit", kShowX + IfX(1, "rest", "    exit.i\n") + ShowText("rest"), kShowX, 1,
                "1\n2\nrest\n3\nrest\n4\n-\n"},
        // leaving through exit inside a with-block: the next instance runs
        // as itself
        RowCase{"exit inside a with-block", IfX(1, "own", With(2, kShowX + "    exit.i\n")) + kShowX, kShowX, 1,
                "4\n2\n3\n4\n-\n"}),
    [](const ::testing::TestParamInfo<RowCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// Started with -exit, a game whose handler fails reports the error and ends
// for the other game: the failing run stops at its error, the report names
// the failing instance's object and code, and no later instance of the row
// runs.
class RowRunError : public ProgramTest {};

TEST_F(RowRunError, AFailingRunReportsItselfAndEndsTheRow)
{
    struct Case {
        const char* name;
        std::string aStep, cStep;
        const char* want;
        std::string report;
    };
    const std::string fail = ShowVar("self.missing");
    // the report's object (the handler's), the instance's object and the code
    auto report = [](const std::string& owner, const std::string& self, const std::string& code) {
        return "for object " + owner + ":\n\n\nVariable " + self +
               ".missing(100000, -2147483648) not set before reading it.\nat " + code + "\n";
    };
    const Case cases[] = {
        {"inherited handler", kShowX + IfX(3, "fine", fail) + ShowText("rest"), kShowX,
         "create\n1\nrest\n2\nrest\n3\nback\n", report("obj_a", "obj_b", "A_Step")},
        {"after a change of code", kShowX + ShowText("rest"), kShowX + fail + ShowText("rest"),
         "create\n1\nrest\n2\nrest\n3\nrest\n4\nback\n", report("obj_c", "obj_c", "C_Step")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGame(RoomCodeGame("Back", ShowText("back")));
        ASSERT_EQ(std::rename((dir + "/game.win").c_str(), (dir + "/back.win").c_str()), 0);
        WriteGame(Game(RowCase{c.name, c.aStep, c.cStep, 1, ""}));
        RunHeadless("", "-exit back.win");
        EXPECT_EQ(WithoutErrorReports(out), c.want) << out;
        EXPECT_NE(out.find(c.report), std::string::npos) << out;
    }
}

}  // namespace
