// A JavaScript-mode game keeps an instance as an object value (this) in a
// global, an array, an object property or a data structure, and the
// instance then goes away: destroyed, left behind by a room change, or
// deleted at game end or restart. Neither the collector (each frame and at
// game end) nor a later read may follow the value to the deleted instance:
// every kept value reads as null.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "js_program_util.h"

namespace {

// BODY runs in the frame whose number (from 1) is N.
std::string OnFrame(int n, const std::string& body)
{
    const std::string skip = "skip" + std::to_string(n);
    return "    push.v global.frame\n    num " + std::to_string(n) + "\n    set.v.v js_seq\n    bf " + skip + "\n" + body +
           skip + ":\n";
}

const std::string kGameEnd = "    call.i game_end 0\n    popz.v\n";

// typeof and text of the kept value in every place it was kept.
const std::string kReport = R"(    push.v global.keep
    js @@typeof@@ 1
    show
    push.v global.keep
    text
    show
    num 0
    push.v global.arr
    push.v -10.#100000
    text
    show
    push.v global.obj
    push.v member.k
    text
    show
    push.i 0
    conv.i.v
    push.v global.list
    call.i ds_list_find_value 2
    text
    show
)";

struct DeadCase {
    const char* name;
    std::string keeperStep;   // obj_keeper's step event
    std::string watcherStep;  // obj_watcher's end-step event, after global.frame counts up
    std::string expected;     // the game's output
};

void PrintTo(const DeadCase& c, std::ostream* os) { *os << c.name; }

// obj_keeper keeps itself in global.keep, an array, an object property and
// a ds_list; obj_watcher (persistent) counts frames and acts.
std::string Game(const DeadCase& c)
{
    return R"(header project=JsDeadInstance version=15 major=2 order=rm_a,rm_b js=1
code KeeperCreate
    this
    pop.v.v global.keep
    this
    js @@NewArray@@ 1
    pop.v.v global.arr
    this
    str k
    js @@NewObject@@ 2
    pop.v.v global.obj
    call.i ds_list_create 0
    pop.v.v global.list
    this
    push.v global.list
    call.i ds_list_add 2
    popz.v
    exit.i
end
code KeeperStep
)" + c.keeperStep +
           R"(    exit.i
end
code WatcherCreate
    num 0
    pop.v.v global.frame
    exit.i
end
code WatcherStep
    push.v global.frame
    num 1
    add.v.v js
    pop.v.v global.frame
)" + c.watcherStep +
           R"(    exit.i
end
object obj_keeper
event obj_keeper create 0 KeeperCreate
event obj_keeper step 0 KeeperStep
object obj_watcher persistent=1
event obj_watcher create 0 WatcherCreate
event obj_watcher step 2 WatcherStep
room rm_a
instance rm_a obj_watcher 0 0
instance rm_a obj_keeper 8 8
room rm_b
)";
}

const std::string kDead = "object\nnull\nnull\nnull\nnull\n";

class JsDeadInstanceProgram : public ::testing::TestWithParam<DeadCase> {};

TEST_P(JsDeadInstanceProgram, KeptValuesOfADeletedInstanceReadAsNull)
{
    jsprog::Run r = jsprog::BuildAndRun(Game(GetParam()));
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, GetParam().expected) << r.all;
    EXPECT_EQ(r.all.find("Fatal signal"), std::string::npos) << r.all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsDeadInstanceProgram,
    ::testing::Values(
        // Still alive when the game ends: the end collection runs after the
        // room's instances are deleted.
        DeadCase{"AliveAtGameEnd", "", OnFrame(2, "    print alive\n" + kGameEnd), "alive\n"},
        // instance_destroy, then frame 3's collection, then the reads.
        DeadCase{"Destroyed", OnFrame(1, "    call.i instance_destroy 0\n    popz.v\n"),
                 OnFrame(3, kReport + kGameEnd), kDead},
        // Not persistent: deleted when the game goes to rm_b.
        DeadCase{"LeftInTheOldRoom", "", OnFrame(1, "    num 1\n    call.i room_goto 1\n    popz.v\n") + OnFrame(3, kReport + kGameEnd),
                 kDead},
        // game_restart deletes every instance while the data structures
        // stay: the restarted game (its keeper's list is the second one)
        // reads the first list's kept value.
        DeadCase{"Restarted", "",
                 OnFrame(1, "    push.v global.list\n    num 0\n    set.v.v js_seq\n    bf again\n"
                            "    call.i game_restart 0\n    popz.v\n    b done\nagain:\n"
                            "    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n    call.i ds_list_find_value 2\n"
                            "    text\n    show\n" +
                                kGameEnd + "done:\n"),
                 "null\n"}),
    [](const ::testing::TestParamInfo<DeadCase>& info) { return std::string(info.param.name); });

}  // namespace
