// The standard objects in a JavaScript-mode game run by the kinet program:
// Math.random follows the generator seeded at game preparation, and the
// library's methods and errors reach the game.
#include <gtest/gtest.h>

#include "js_expression_util.h"
#include "js_program_util.h"

namespace {

// Code for a method call pushes the arguments first and then the object twice: one copy feeds the
// member lookup, the other stays as the receiver. The three Math.random calls must stay the first
// draws of the run, since an extra draw before them would shift the expected numbers. In the two
// try blocks the line "not reached" follows the call that should throw, so a call that returns
// normally shows up as extra output.
const char* const kLibrary = R"(
header project=JsLibrary version=15 major=1 order=rm js=1
code RoomCode
    ; the first three values of the generator seeded with 2101988
    push.v global.Math
    push.v global.Math
    push.v member.random
    call.v 0
    push.v global.String
    push.v global.String
    call.v 1
    show
    push.v global.Math
    push.v global.Math
    push.v member.random
    call.v 0
    push.v global.String
    push.v global.String
    call.v 1
    show
    push.v global.Math
    push.v global.Math
    push.v member.random
    call.v 0
    push.v global.String
    push.v global.String
    call.v 1
    show
    ; [3, 1, 2].sort() sorts in place
    num 3
    num 1
    num 2
    js @@NewArray@@ 3
    pop.v.v global.a
    push.v global.a
    push.v global.a
    push.v member.sort
    call.v 0
    popz.v
    push.v global.a
    push.v global.a
    push.v member.join
    call.v 0
    show
    ; a sort with a comparator that is not callable throws a TypeError
    try c0 -1
    str x
    push.v global.a
    push.v global.a
    push.v member.sort
    call.v 1
    popz.v
    print "not reached"
    endtry
c0:
    catch
    str ""
    add.v.v js
    show
    ; new String('ab'): Object.keys gives its indices; an index past the
    ; length is no own property
    str ab
    push.v global.String
    js @@new@@ 2
    pop.v.v global.s
    push.v global.s
    push.v global.Object
    push.v global.Object
    push.v member.keys
    call.v 1
    pop.v.v global.k
    push.v global.k
    push.v global.k
    push.v member.join
    call.v 0
    show
    str 5
    push.v global.s
    push.v global.s
    push.v member.hasOwnProperty
    call.v 1
    str ""
    add.v.v js
    show
    ; RegExp exists only as a name
    try c1 -1
    push.v global.RegExp
    push.v global.RegExp
    call.v 0
    popz.v
    print "not reached"
    endtry
c1:
    catch
    str ""
    add.v.v js
    show
    print done
    exit.i
end
room rm code=RoomCode
)";

TEST(JsLibraryProgram, RandomIsSeededAtPreparationAndLibraryErrorsAreCaught)
{
    jsprog::Run r = jsprog::BuildAndRun(kLibrary);
    // The whole output is compared, so the order of the program's show lines matters. Each random
    // value is a whole number over 32768: 0.48016357421875 is 15734 / 32768, then come 17252 /
    // 32768 and 2291 / 32768.
    EXPECT_EQ(r.output,
              "0.48016357421875\n0.5264892578125\n0.069915771484375\n"
              "1,2,3\nTypeError: Could not call comparison function from Array.prototype.sort\n"
              "0,1\nfalse\nReferenceError: unimplemented function\ndone\n")
        << r.all;
}

// The seeded generator's 72,403rd value is its largest, 32767: Math.random
// still stays below 1, so an index made from it stays inside its array.
TEST(JsLibraryProgram, RandomNeverReachesOne)
{
    // The loop draws 80000 values, enough to pass the 72,403rd, and adds one to ones whenever a
    // draw is 1 or more. With 32768 as the divisor the largest draw is 32767 / 32768, just below
    // 1. Lowering the loop limit under 72403 would leave the test passing without reaching that
    // value.
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsRandomBelowOne version=15 major=1 order=rm js=1
code RoomCode
    num 0
    pop.v.v global.ones
    num 0
    pop.v.v global.i
next:
    push.v global.Math
    push.v global.Math
    push.v member.random
    call.v 0
    num 1
    set.v.v js_ge
    bf below
    push.v global.ones
    num 1
    add.v.v js
    pop.v.v global.ones
below:
    push.v global.i
    num 1
    add.v.v js
    pop.v.v global.i
    push.v global.i
    num 80000
    set.v.v js_lt
    bt next
    push.v global.ones
    show
    exit.i
end
room rm code=RoomCode
)");
    EXPECT_EQ(r.output, "0\n") << r.all;
}

// A time zone offset may follow the minutes or the seconds of a date-time
// text, not only its milliseconds.
TEST(JsLibraryProgram, DateParseTakesTheOffsetAfterAnyTimeField)
{
    using namespace jsexpr;
    const Value date = Global("Date");
    // The expected milliseconds are the local time minus the offset. Midnight of 2000-01-01 in UTC
    // is 946684800000, so +01:00 takes off 3600000 and gives 946681200000. 10:00 at -05:30 is
    // 15:30 UTC, which adds 55800000 and gives 946740600000.
    jsexpr::ExpectRows("JsDateOffsets", "", {
        {{}, Method(date, "parse", {Text("2000-01-01T00:00:00+01:00")}), "number:946681200000"},
        {{}, Method(date, "parse", {Text("2000-01-01T10:00-05:30")}), "number:946740600000"},
        {{}, Method(date, "parse", {Text("2000-01-01T00:00:00.500+01:00")}), "number:946681200500"},
        {{}, Method(date, "parse", {Text("2000-01-01T10:00Z")}), "number:946720800000"},
    });
}

}  // namespace
