// JavaScript-mode games run by the kinet program: exceptions across native
// calls, function objects, accessors, Arguments objects, for-in, the global
// object's members and names that scripts must not reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "js_program_util.h"

namespace {

const char* const kExceptions = R"(
header project=JsExceptions version=15 major=1 order=rm js=1
script Thrower cvl_Thrower
code cvl_Thrower entry=4
    exit.i
    str boom
    js @@throw@@ 1
    popz.v
    exit.i
end
code RoomCode
    ; valueOf that throws, called by a comparison
    fn 0
    str valueOf
    js @@NewObject@@ 2
    pop.v.v global.o
    try c1 -1
    push.v global.o
    num 1
    set.v.v js_lt
    popz.b
    print "not reached 1"
    endtry
c1:
    catch
    show
    ; a getter that throws
    fn 0
    num 0
    js @@NewProperty@@ 2
    str p
    js @@NewObject@@ 2
    pop.v.v global.g
    try c2 -1
    push.v global.g
    push.v member.p
    show
    print "not reached 2"
    endtry
c2:
    catch
    str "getter: "
    add.v.v js
    show
    ; Function.prototype.call, a native, calling the thrower
    try c3 -1
    push.v global.o
    fn 0
    fn 0
    push.v member.call
    call.v 1
    popz.v
    print "not reached 3"
    endtry
c3:
    catch
    str "call: "
    add.v.v js
    show
    ; a try with only a finally: the finally runs, then the outer catch
    try c4 -1
    try -1 f4
    str inner
    js @@throw@@ 1
    popz.v
    print "not reached 4"
f4:
    endtry
    print "finally ran"
    js @@finish_finally@@ 0
    popz.v
    print "not reached 5"
c4:
    catch
    str "outer: "
    add.v.v js
    show
    print done
    exit.i
end
room rm code=RoomCode
)";

TEST(JsProgram, ExceptionsCrossNativeCallsAndFinallyRethrows)
{
    jsprog::Run r = jsprog::BuildAndRun(kExceptions);
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "boom\nboomgetter: \nboomcall: \nfinally ran\ninnerouter: \ndone\n") << r.all;
}

TEST(JsProgram, UnhandledExceptionIsReported)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsUnhandled version=15 major=1 order=rm js=1
code RoomCode
    str lost
    js @@throw@@ 1
    popz.v
    print "not reached"
    exit.i
end
room rm code=RoomCode
)");
    EXPECT_NE(r.all.find("Unable to find a handler for exception lost"), std::string::npos) << r.all;
    EXPECT_EQ(r.output.find("not reached"), std::string::npos) << r.all;
}


// The text form of an object calls its toString with the object as this:
// string() and show_debug_message give what "a" + o gives; an object whose
// toString is not callable still gives nothing.
TEST(JsProgram, TextFormOfAnObjectCallsItsToString)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsToString version=15 major=1 order=rm js=1
script Describe cvl_Describe
code cvl_Describe entry=4
    exit.i
    str "object "
    this
    push.v member.n
    add.v.v js
    ret.v
end
code RoomCode
    str seven
    str n
    fn 0
    str toString
    js @@NewObject@@ 4
    pop.v.v global.o
    push.v global.o
    js string 1
    show
    push.v global.o
    show
    str "a "
    push.v global.o
    add.v.v js
    show
    num 3
    str toString
    js @@NewObject@@ 2
    js string 1
    str "plain:"
    add.v.v js
    show
    exit.i
end
room rm code=RoomCode
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "object seven\nobject seven\na object seven\nplain:\n") << r.all;
}

// Scripts: 0 Maker (a constructor returning another object, which new
// gives instead of the one it made), 1 Outer (makes
// a closure over its local), 2 Inner (reads it), 3 Args3 (three declared
// parameters), 4 GetP and 5 SetP (accessor functions).
const char* const kObjects = R"(
header project=JsObjects version=15 major=1 order=rm js=1
script Maker cvl_Maker
script Outer cvl_Outer
script Inner cvl_Inner
script Args3 cvl_Args3
script GetP cvl_GetP
script SetP cvl_SetP
object obj_thing
shader sh_plain
---
end
code cvl_Maker entry=4
    exit.i
    num 1
    this
    pop.v.v member.a
    num 2
    str b
    js @@NewObject@@ 2
    ret.v
end
code cvl_Outer entry=4
    exit.i
    ; local slot 0 holds the Arguments object: the first local name takes it
    push.v local.arguments
    popz.v
    num 5
    pop.v.v local.n
    fn 2
    ret.v
end
code cvl_Inner entry=4
    exit.i
    push.v locals.n
    ret.v
end
code cvl_Args3 args=3 entry=4
    exit.i
    push.v local.#100000
    push.v member.length
    show
    num 2
    push.v local.#100000
    push.v -10.#100000
    js @@typeof@@ 1
    show
    exit.i
end
code cvl_GetP entry=4
    exit.i
    num 42
    ret.v
end
code cvl_SetP entry=4
    exit.i
    push.v builtin.argument0
    push.v builtin.argument0
    add.v.v js
    this
    pop.v.v member.q
    exit.i
end
code RoomCode
    ; new on a constructor that returns another object gives that object
    fn 0
    pop.v.v global.Maker
    push.v global.Maker
    js @@new@@ 1
    pop.v.v global.m
    push.v global.m
    push.v member.a
    show
    push.v global.m
    push.v member.b
    js @@typeof@@ 1
    show
    push.v global.m
    push.v global.Maker
    js @@instanceof@@ 2
    show
    ; a closure keeps its outer local
    glob
    fn 1
    call.v 0
    pop.v.v global.inner
    glob
    push.v global.inner
    call.v 0
    show
    ; Arguments: one given, three declared
    str one
    glob
    fn 3
    call.v 1
    popz.v
    ; accessors
    fn 4
    fn 5
    js @@NewProperty@@ 2
    str p
    js @@NewObject@@ 2
    pop.v.v global.acc
    push.v global.acc
    push.v member.p
    show
    num 4
    push.v global.acc
    pop.v.v member.p
    push.v global.acc
    push.v member.q
    show
    ; resources by name; cv members are not writable
    glob
    push.v member.resource
    push.v member.obj_thing
    show
    glob
    push.v member.resource
    push.v member.sh_plain
    show
    num 99
    glob
    push.v member.cv
    pop.v.v member.show_debug_message
    glob
    push.v member.cv
    push.v member.show_debug_message
    js @@typeof@@ 1
    show
    exit.i
end
room rm code=RoomCode
)";

TEST(JsProgram, FunctionsAccessorsArgumentsAndGlobals)
{
    jsprog::Run r = jsprog::BuildAndRun(kObjects);
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "undefined\nnumber\n0\n5\n1\nundefined\n42\n8\n0\n0\nfunction\n") << r.all;
}

// for-in over an object whose prototype has names of its own: a name the
// object has itself is listed once with the object's value, and an own
// property that is not enumerable hides the inherited one of that name.
TEST(JsProgram, ForInListsInheritedNamesOnlyWhereNothingNearerHidesThem)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsForIn version=15 major=1 order=rm js=1
code RoomCode
    num 2
    str b
    num 1
    str a
    num 5
    str d
    js @@NewObject@@ 6
    pop.v.v global.p
    push.v global.p
    glob
    push.v member.Object
    glob
    push.v member.Object
    push.v member.create
    call.v 1
    pop.v.v global.o
    num 3
    push.v global.o
    pop.v.v member.a
    num 4
    push.v global.o
    pop.v.v member.c
    num 9
    str value
    js @@NewObject@@ 2
    str b
    push.v global.o
    glob
    push.v member.Object
    glob
    push.v member.Object
    push.v member.defineProperty
    call.v 3
    popz.v
    push.v global.o
    js @@ForInIterator@@ 1
    pop.v.v global.it
next:
    push.v global.it
    js @@ForInIteratorGetNext@@ 1
    pop.v.v global.k
    push.v global.k
    js @@typeof@@ 1
    str undefined
    set.v.v js_eq
    bt done
    push.v global.k
    push.v global.o
    push.v -10.#100000
    push.v global.k
    add.v.v js
    show
    b next
done:
    push.v global.it
    js @@ForInIteratorDelete@@ 1
    popz.v
    push.v global.o
    push.v member.b
    show
    exit.i
end
room rm code=RoomCode
)");
    EXPECT_EQ(r.status, 0) << r.all;
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty()) << r.all;
    EXPECT_EQ(lines.back(), "9") << r.all;  // the hidden own value is still there
    lines.pop_back();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"3a", "4c", "5d"})) << r.all;
}

// game_restart: the ended game's objects are collected at its end while the
// restarted game makes and reads its own.
TEST(JsProgram, RestartedGameRunsOnItsOwnObjects)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsRestart version=15 major=1 order=rm js=1
object obj_holder
code H_Create
    push.v builtin.health
    str v
    js @@NewObject@@ 2
    pop.v.v self.held
    exit.i
end
code H_Step
    push.v self.held
    push.v member.v
    show
    push.v builtin.health
    num 100
    set.v.v js_eq
    bf second
    num 1
    pop.v.v builtin.health
    js game_restart 0
    popz.v
    exit.i
second:
    js game_end 0
    popz.v
    exit.i
end
event obj_holder create 0 H_Create
event obj_holder step 0 H_Step
room rm
instance rm obj_holder 0 0
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "100\n1\n") << r.all;
}

// Internal property names reach nothing: stores, reads, "in", literals and
// calls of an object given a forged code pointer.
TEST(JsProgram, ForgedInternalNamesReachNothing)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsForged version=15 major=1 order=rm js=1
code RoomCode
    num 12345
    str "[[Call_Cpp]]"
    js @@NewObject@@ 2
    pop.v.v global.o
    num 4096
    str "[[Call_Cpp]]"
    push.v global.o
    pop.v.v -10.#100000
    str "[[Call_Cpp]]"
    push.v global.o
    push.v -10.#100000
    js @@typeof@@ 1
    show
    str "[[Class]]"
    push.v global.o
    set.v.v js_in
    pop.v.b global.isIn
    push.v global.isIn
    show
    push.v global.o
    js @@typeof@@ 1
    show
    try c1 -1
    push.v global.o
    push.v global.o
    call.v 0
    print "not reached"
    endtry
c1:
    catch
    push.v member.message
    show
    str "[[Prototype]]"
    push.v global.o
    push.v -10.#100000
    js @@typeof@@ 1
    show
    exit.i
end
room rm code=RoomCode
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "undefined\n0\nobject\nInvalid callv target #1\nundefined\n") << r.all;
}

// Objects held only by an instance of a persistent room while another room
// runs ten frames, by a deactivated instance and by a ds_map survive the
// collector, which runs at the start of every frame.
TEST(JsProgram, CollectorKeepsWhatInstancesAndDataStructuresHold)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsKeep version=15 major=1 order=rm_a,rm_b js=1
object obj_keeper
object obj_sleeper
object obj_counter
code K_Create
    num 7
    str v
    js @@NewObject@@ 2
    pop.v.v self.held
    js ds_map_create 0
    pop.v.v global.map
    num 8
    str v
    js @@NewObject@@ 2
    str k
    push.v global.map
    js ds_map_add 3
    popz.v
    num 0
    pop.v.v global.frames
    push.i 1
    conv.i.v
    js room_goto 1
    popz.v
    exit.i
end
code S_Create
    num 6
    str v
    js @@NewObject@@ 2
    pop.v.v self.held
    push.i 1
    conv.i.v
    js instance_deactivate_object 1
    popz.v
    exit.i
end
code C_Step
    push.v global.frames
    num 1
    add.v.v js
    pop.v.v global.frames
    push.v global.frames
    num 10
    set.v.v js_lt
    bt wait
    push.i 0
    conv.i.v
    js room_goto 1
    popz.v
wait:
    exit.i
end
code K_RoomStart
    push.v global.frames
    num 10
    set.v.v js_lt
    bt first
    push.v self.held
    push.v member.v
    show
    str k
    push.v global.map
    js ds_map_find_value 2
    push.v member.v
    show
    push.i 1
    conv.i.v
    js instance_activate_object 1
    popz.v
    push.v 1.held
    push.v member.v
    show
    js game_end 0
    popz.v
first:
    exit.i
end
event obj_keeper create 0 K_Create
event obj_keeper other 4 K_RoomStart
event obj_sleeper create 0 S_Create
event obj_counter step 0 C_Step
room rm_a persistent=1
room rm_b
instance rm_a obj_sleeper 0 0
instance rm_a obj_keeper 0 0
instance rm_b obj_counter 0 0
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "7\n8\n6\n") << r.all;
}

}  // namespace

namespace {

// A JavaScript-mode room's creation code runs on the global object: what it
// stores on `this` is a global, read back by name and through the global
// scope.
const char* const kRoomCodeThis = R"(
header project=JsRoomThis version=15 major=1 order=rm js=1
code RoomCode
    num 7
    this
    pop.v.v member.stored
    push.v global.stored
    show
    glob
    push.v member.stored
    show
    exit.i
end
room rm code=RoomCode
)";

TEST(JsProgram, RoomCreationCodeRunsOnTheGlobalObject)
{
    jsprog::Run r = jsprog::BuildAndRun(kRoomCodeThis);
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "7\n7\n") << r.all;
}

}  // namespace

// An object store that cannot grow ends the run with the out-of-memory
// report (exit code 255), not an abort. The sanitizer's allocator is told to
// refuse large blocks, so the array's 256 MB store cannot be had.
TEST(JsProgram, ObjectStoreOutOfMemoryEndsWithTheReport)
{
#ifndef KINET_SANITIZED
    GTEST_SKIP() << "needs the sanitizer build's allocator limit";
#endif
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsStoreMemory version=15 major=1 order=rm js=1
code RoomCode
    print "start"
    num 16000000
    push.v global.Array
    push.v global.Array
    call.v 1
    popz.v
    print "not reached"
    exit.i
end
room rm code=RoomCode
)",
                                        "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=64");
    EXPECT_EQ(r.status, 255) << r.all;
    EXPECT_NE(r.all.find("Out of Memory allocating 256000000 bytes\n"), std::string::npos) << r.all;
    // The report reaches the output file too, as every fatal report does.
    EXPECT_EQ(r.output, "start\nOut of Memory allocating 256000000 bytes\n") << r.all;
    EXPECT_EQ(r.all.find("SIGABRT"), std::string::npos) << r.all;
}

// A property table that cannot grow says how much it asked for: an object
// given new names until its table's hash index needs a block above the
// sanitizer's 1 MB limit ends the run with the out-of-memory report and that
// block's size, not an unknown one.
TEST(JsProgram, PropertyTableOutOfMemoryReportsTheSizeAskedFor)
{
#ifndef KINET_SANITIZED
    GTEST_SKIP() << "needs the sanitizer build's allocator limit";
#endif
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsTableMemory version=15 major=1 order=rm js=1
code RoomCode
    print "start"
    js @@NewObject@@ 0
    pop.v.v global.o
    num 0
    pop.v.v global.i
loop:
    push.v global.i
    str k
    push.v global.i
    add.v.v js
    push.v global.o
    pop.v.v -10.#100000
    push.v global.i
    num 1
    add.v.v js
    pop.v.v global.i
    push.v global.i
    num 1000000
    set.v.v js_lt
    bt loop
    print "not reached"
    exit.i
end
room rm code=RoomCode
)",
                                        "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=1");
    EXPECT_EQ(r.status, 255) << r.all;
    const std::string line = "Out of Memory allocating ";
    EXPECT_EQ(r.output.rfind("start\n" + line, 0), 0u) << r.all;
    const size_t at = r.all.find(line);
    ASSERT_NE(at, std::string::npos) << r.all;
    const size_t number = at + line.size();
    EXPECT_GT(std::atoll(r.all.c_str() + number), 1 << 20) << r.all.substr(at);
    EXPECT_EQ(r.all.compare(r.all.find_first_not_of("0123456789", number), 7, " bytes\n"), 0) << r.all.substr(at);
    EXPECT_EQ(r.all.find("SIGABRT"), std::string::npos) << r.all;
}
