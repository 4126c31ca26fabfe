// JavaScript-mode games run by the kinet program: exceptions across native
// calls, function objects, accessors, Arguments objects, for-in, the global
// object's members and names that scripts must not reach.
#include <gtest/gtest.h>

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

}  // namespace
