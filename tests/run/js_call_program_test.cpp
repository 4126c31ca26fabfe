// Calls of script functions in JavaScript-mode games run by the kinet
// program: functions that read their Arguments object beside functions that
// never do (and get none), parameters written before `arguments` is read,
// closures two levels deep reading the parameters of the functions around
// them, deep recursion, exceptions thrown through frames without an
// Arguments object, and calls that leave nothing for the collector. Debian's
// node runs the JavaScript each program was compiled from as the oracle.
#include <gtest/gtest.h>

#include <string>

#include "js_node_oracle.h"
#include "js_program_util.h"

namespace {

// Scripts: 0 plain, 1 count, 2 reassigned, 3 bumped, 4 outer, 5 its middle
// function, 6 its inner function, 7 sum, 8 depth, 9 thrower, 10 mid,
// 11 safe, 12 catcher. Parameters are read and written as argument0..n on
// the call's own stack; `arguments` is local slot 0; a closure reads the
// parameters of an enclosing function through that function's Arguments
// object (levels up in bits 8-15, the index in bits 0-7).
const char* const kCallsJs = R"(
function plain(a) { var l = 1; return l + a; }
function count() { return arguments.length; }
function reassigned(a) { "use strict"; a = 9; return arguments[0] + "/" + a; }
function bumped(a) { a = a + 1; return a; }
function outer(a) { return function (b) { return function () { return a + "/" + b; }; }; }
function sum(n) { return n == 0 ? 0 : sum(n - 1) + n; }
function depth(n) { return n == 0 ? arguments.length : arguments.callee(n - 1, n); }
function thrower(x) { throw "boom" + x; }
function mid(a) { var l = a; thrower(l); return l; }
function safe(a) { try { mid(a); } catch (e) { return e + "/" + a; } }
function catcher(a, b) { try { thrower(a); } catch (e) { return e + "/" + arguments.length + "/" + arguments[1]; } }
console.log(plain(5));
console.log(count(1, 2, 3));
console.log(count());
console.log(reassigned(5));
console.log(bumped(5));
console.log(outer(1)(2)());
console.log(sum(1000));
console.log(depth(500));
console.log(safe(3));
try { mid(4); } catch (e) { console.log(e); }
console.log(catcher(1, "x"));
console.log(count(7, 8));
)";

TEST(JsCallProgram, CallsWithAndWithoutArgumentsObjectsGiveTheLanguagesResults)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsCalls version=15 major=1 order=rm js=1
script Plain cvl_Plain
script Count cvl_Count
script Reassigned cvl_Reassigned
script Bumped cvl_Bumped
script Outer cvl_Outer
script Middle cvl_Middle
script Inner cvl_Inner
script Sum cvl_Sum
script Depth cvl_Depth
script Thrower cvl_Thrower
script Mid cvl_Mid
script Safe cvl_Safe
script Catcher cvl_Catcher
code cvl_Plain args=1 entry=4
    exit.i
    num 1
    pop.v.v local.#100001
    push.v local.#100001
    push.v builtin.argument0
    add.v.v js
    ret.v
end
code cvl_Count entry=4
    exit.i
    push.v local.#100000
    push.v member.length
    ret.v
end
code cvl_Reassigned args=1 entry=4
    exit.i
    num 9
    pop.v.v builtin.argument0
    num 0
    push.v local.#100000
    push.v -10.#100000
    str /
    add.v.v js
    push.v builtin.argument0
    add.v.v js
    ret.v
end
code cvl_Bumped args=1 entry=4
    exit.i
    push.v builtin.argument0
    num 1
    add.v.v js
    pop.v.v builtin.argument0
    push.v builtin.argument0
    ret.v
end
code cvl_Outer args=1 entry=4
    exit.i
    fn 5
    ret.v
end
code cvl_Middle args=1 entry=4
    exit.i
    fn 6
    ret.v
end
code cvl_Inner entry=4
    exit.i
    push.v -13.#512
    str /
    add.v.v js
    push.v -13.#256
    add.v.v js
    ret.v
end
code cvl_Sum args=1 entry=4
    exit.i
    push.v builtin.argument0
    num 0
    set.v.v js_eq
    bf more
    num 0
    ret.v
more:
    push.v builtin.argument0
    num 1
    sub.v.v js
    glob
    push.v global.sum
    call.v 1
    push.v builtin.argument0
    add.v.v js
    ret.v
end
code cvl_Depth args=1 entry=4
    exit.i
    push.v builtin.argument0
    num 0
    set.v.v js_eq
    bf deeper
    push.v local.#100000
    push.v member.length
    ret.v
deeper:
    push.v builtin.argument0
    push.v builtin.argument0
    num 1
    sub.v.v js
    push.v local.#100000
    push.v local.#100000
    push.v member.callee
    call.v 2
    ret.v
end
code cvl_Thrower args=1 entry=4
    exit.i
    str boom
    push.v builtin.argument0
    add.v.v js
    js @@throw@@ 1
    popz.v
    exit.i
end
code cvl_Mid args=1 entry=4
    exit.i
    push.v builtin.argument0
    pop.v.v local.#100001
    push.v local.#100001
    glob
    push.v global.thrower
    call.v 1
    popz.v
    push.v local.#100001
    ret.v
end
code cvl_Safe args=1 entry=4
    exit.i
    try caught -1
    push.v builtin.argument0
    glob
    push.v global.mid
    call.v 1
    popz.v
    endtry
    print "not reached"
    exit.i
caught:
    catch
    str /
    add.v.v js
    push.v builtin.argument0
    add.v.v js
    ret.v
end
code cvl_Catcher args=2 entry=4
    exit.i
    try caught -1
    push.v builtin.argument0
    glob
    push.v global.thrower
    call.v 1
    popz.v
    endtry
    print "not reached"
    exit.i
caught:
    catch
    str /
    add.v.v js
    push.v local.#100000
    push.v member.length
    add.v.v js
    str /
    add.v.v js
    num 1
    push.v local.#100000
    push.v -10.#100000
    add.v.v js
    ret.v
end
code RoomCode
    fn 0
    pop.v.v global.plain
    fn 1
    pop.v.v global.count
    fn 2
    pop.v.v global.reassigned
    fn 3
    pop.v.v global.bumped
    fn 4
    pop.v.v global.outer
    fn 7
    pop.v.v global.sum
    fn 8
    pop.v.v global.depth
    fn 9
    pop.v.v global.thrower
    fn 10
    pop.v.v global.mid
    fn 11
    pop.v.v global.safe
    fn 12
    pop.v.v global.catcher
    num 5
    glob
    push.v global.plain
    call.v 1
    show
    num 3
    num 2
    num 1
    glob
    push.v global.count
    call.v 3
    show
    glob
    push.v global.count
    call.v 0
    show
    num 5
    glob
    push.v global.reassigned
    call.v 1
    show
    num 5
    glob
    push.v global.bumped
    call.v 1
    show
    num 1
    glob
    push.v global.outer
    call.v 1
    pop.v.v global.m
    num 2
    glob
    push.v global.m
    call.v 1
    pop.v.v global.i
    glob
    push.v global.i
    call.v 0
    show
    num 1000
    glob
    push.v global.sum
    call.v 1
    show
    num 500
    glob
    push.v global.depth
    call.v 1
    show
    num 3
    glob
    push.v global.safe
    call.v 1
    show
    try caught -1
    num 4
    glob
    push.v global.mid
    call.v 1
    popz.v
    endtry
    print "not reached"
caught:
    catch
    show
    str x
    num 1
    glob
    push.v global.catcher
    call.v 2
    show
    num 8
    num 7
    glob
    push.v global.count
    call.v 2
    show
    exit.i
end
room rm code=RoomCode
)");
    jsprog::ExpectNode(r, kCallsJs, "6\n3\n0\n5/9\n6\n1/2\n500500\n2\nboom3/3\nboom4\nboom1/2/x\n2\n");
}

// Numbers stored straight into locals: over a local that holds an object
// (the object lives on in another local), at every level of a recursion,
// and after a closure has captured the locals (it sees the new value).
// Scripts: 0 Rec, 1 Outer, 2 its inner function.
const char* const kLocalStoresJs = R"(
function rec(n) { var o = { v: n }; var keep = o; o = 1; var r; if (0 < n) r = rec(n - 1); else r = 0; return keep.v + o + r; }
function outer() { var n = 5; var inner = function () { return n; }; n = 7; return inner; }
console.log(rec(20));
console.log(outer()());
var total = 0; for (var i = 0; i < 3; ++i) total += rec(i);
console.log(total);
)";

TEST(JsCallProgram, NumbersStoredIntoLocalsReplaceObjectsAndReachClosures)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsLocalStores version=15 major=1 order=rm js=1
script Rec cvl_Rec
script Outer cvl_Outer
script Inner cvl_Inner
code cvl_Rec args=1 entry=4
    exit.i
    push.v builtin.argument0
    str v
    js @@NewObject@@ 2
    pop.v.v local.#100001
    push.v local.#100001
    pop.v.v local.#100002
    push.d 1
    pop.v.d local.#100001
    num 0
    push.v builtin.argument0
    set.v.v js_lt
    bf base
    push.v builtin.argument0
    num 1
    sub.v.v js
    glob
    push.v global.rec
    call.v 1
    pop.v.v local.#100003
    b sum
base:
    push.d 0
    pop.v.d local.#100003
sum:
    push.v local.#100002
    push.v member.v
    push.v local.#100001
    add.v.v js
    push.v local.#100003
    add.v.v js
    ret.v
end
code cvl_Outer entry=4
    exit.i
    push.v local.arguments
    popz.v
    push.d 5
    pop.v.d local.n
    fn 2
    pop.v.v local.inner
    push.d 7
    pop.v.d local.n
    push.v local.inner
    ret.v
end
code cvl_Inner entry=4
    exit.i
    push.v locals.n
    ret.v
end
code RoomCode
    fn 0
    pop.v.v global.rec
    num 20
    glob
    push.v global.rec
    call.v 1
    show
    glob
    fn 1
    call.v 0
    pop.v.v global.inner
    glob
    push.v global.inner
    call.v 0
    show
    num 0
    pop.v.v global.total
    num 0
    pop.v.v global.i
loop:
    push.v global.i
    glob
    push.v global.rec
    call.v 1
    push.v global.total
    add.v.v js
    pop.v.v global.total
    push.v global.i
    num 1
    add.v.v js
    pop.v.v global.i
    push.v global.i
    num 3
    set.v.v js_lt
    bt loop
    push.v global.total
    show
    exit.i
end
room rm code=RoomCode
)");
    jsprog::ExpectNode(r, kLocalStoresJs, "231\n7\n10\n");
}

// Member reads and stores of object values from compiled code: a counter
// kept in a member, an accessor pair whose functions read and store members
// themselves, objects stored over objects, and a missing member.
// Scripts: 0 GetP, 1 SetP.
const char* const kMembersJs = R"(
var o = { count: 0 };
for (var i = 0; i < 1000; ++i) o.count = o.count + 1;
console.log(o.count);
var acc = { get p() { return this.q + 1; }, set p(v) { this.q = v * 2; }, q: 1 };
for (var j = 0; j < 3; ++j) acc.p = acc.p + 1;
console.log(acc.q);
o.child = { v: 7 };
o.child = { v: o.child.v + 1 };
console.log(o.child.v);
console.log(String(o.missing));
)";

TEST(JsCallProgram, MemberReadsAndStoresOfObjectsRunAccessorsAndKeepValues)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsMembers version=15 major=1 order=rm js=1
script GetP cvl_GetP
script SetP cvl_SetP
code cvl_GetP entry=4
    exit.i
    this
    push.v member.q
    num 1
    add.v.v js
    ret.v
end
code cvl_SetP args=1 entry=4
    exit.i
    push.v builtin.argument0
    num 2
    mul.v.v js
    this
    pop.v.v member.q
    exit.i
end
code RoomCode
    num 0
    str count
    js @@NewObject@@ 2
    pop.v.v global.o
    num 0
    pop.v.v global.i
count:
    push.v global.o
    push.v member.count
    num 1
    add.v.v js
    push.v global.o
    pop.v.v member.count
    push.v global.i
    num 1
    add.v.v js
    pop.v.v global.i
    push.v global.i
    num 1000
    set.v.v js_lt
    bt count
    push.v global.o
    push.v member.count
    show
    fn 0
    fn 1
    js @@NewProperty@@ 2
    str p
    num 1
    str q
    js @@NewObject@@ 4
    pop.v.v global.acc
    num 0
    pop.v.v global.j
accessors:
    push.v global.acc
    push.v member.p
    num 1
    add.v.v js
    push.v global.acc
    pop.v.v member.p
    push.v global.j
    num 1
    add.v.v js
    pop.v.v global.j
    push.v global.j
    num 3
    set.v.v js_lt
    bt accessors
    push.v global.acc
    push.v member.q
    show
    num 7
    str v
    js @@NewObject@@ 2
    push.v global.o
    pop.v.v member.child
    push.v global.o
    push.v member.child
    push.v member.v
    num 1
    add.v.v js
    str v
    js @@NewObject@@ 2
    push.v global.o
    pop.v.v member.child
    push.v global.o
    push.v member.child
    push.v member.v
    show
    push.v global.o
    push.v member.missing
    text
    show
    exit.i
end
room rm code=RoomCode
)");
    jsprog::ExpectNode(r, kMembersJs, "1000\n36\n8\nundefined\n");
}

// A call of a function that calls another one (through the global scope as
// this) frees its locals at return and makes no Arguments object: a frame of
// 50,000 such calls stays under a ceiling of 30,000 script objects.
TEST(JsCallProgram, CallsThatCallOthersLeaveNothingForTheCollector)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsCallGarbage version=15 major=1 order=rm js=1
script Outer cvl_Outer
script Leaf cvl_Leaf
code cvl_Outer args=1 entry=4
    exit.i
    push.v builtin.argument0
    glob
    push.v global.leaf
    call.v 1
    ret.v
end
code cvl_Leaf args=1 entry=4
    exit.i
    push.v builtin.argument0
    num 1
    add.v.v js
    ret.v
end
code RoomCode
    fn 0
    pop.v.v global.outer
    fn 1
    pop.v.v global.leaf
    num 0
    pop.v.v global.n
loop:
    push.v global.n
    glob
    push.v global.outer
    call.v 1
    pop.v.v global.n
    push.v global.n
    num 50000
    set.v.v js_lt
    bt loop
    push.v global.n
    show
    exit.i
end
room rm code=RoomCode
)",
                                        "KINET_JS_OBJECT_MAX=30000");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "50000\n") << r.all;
}

// Locals objects that calls give back and later calls take again: a
// closure reads its maker's local through the locals chain, which an
// unset slot of the closure's own locals passes on (a value a returned call
// left there would answer instead), after a call that threw and after a
// thousand calls of a function with a local of the same name; closures made
// by two calls keep their own locals; a recursion deeper than the objects
// kept gives each level its own locals, twice; an Arguments object outlives
// its call. Scripts: 0 Keep, 1 Mk, 2 its inner function, 3 Own, 4 Rec.
const char* const kReusedLocalsJs = R"(
function keep() { return arguments; }
function mk(v) { var n = v; return function () { return n; }; }
function own(x) { var n = x; if (n == "throw") throw n; return n; }
function rec(d) { var n = d; var below = 0; if (0 < d) below = rec(d - 1); return n + below; }
var first = mk("first");
var second = mk("second");
var args = keep("a", "b", "c");
console.log(own("x"));
try { own("throw"); console.log("not reached"); } catch (e) { console.log(e); }
console.log(first() + "/" + second());
console.log(rec(300));
console.log(rec(300));
for (var i = 0; i < 1000; ++i) own(i);
console.log(first() + "/" + second());
console.log(args.length + "/" + args[0] + "/" + args[2]);
)";

TEST(JsCallProgram, ReusedLocalsStartUnsetAndCapturedOnesStayTheirCalls)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsReusedLocals version=15 major=1 order=rm js=1
script Keep cvl_Keep
script Mk cvl_Mk
script Inner cvl_Inner
script Own cvl_Own
script Rec cvl_Rec
code cvl_Keep entry=4
    exit.i
    push.v local.arguments
    ret.v
end
code cvl_Mk args=1 entry=4
    exit.i
    push.v builtin.argument0
    pop.v.v local.n
    fn 2
    ret.v
end
code cvl_Inner entry=4
    exit.i
    push.v locals.n
    ret.v
end
code cvl_Own args=1 entry=4
    exit.i
    push.v builtin.argument0
    pop.v.v local.n
    push.v local.n
    str throw
    set.v.v js_eq
    bf done
    push.v local.n
    js @@throw@@ 1
    popz.v
    exit.i
done:
    push.v local.n
    ret.v
end
code cvl_Rec args=1 entry=4
    exit.i
    push.v builtin.argument0
    pop.v.v local.n
    num 0
    pop.v.v local.below
    num 0
    push.v builtin.argument0
    set.v.v js_lt
    bf sum
    push.v builtin.argument0
    num 1
    sub.v.v js
    glob
    push.v global.rec
    call.v 1
    pop.v.v local.below
sum:
    push.v local.n
    push.v local.below
    add.v.v js
    ret.v
end
code RoomCode
    fn 0
    pop.v.v global.keep
    fn 1
    pop.v.v global.mk
    fn 3
    pop.v.v global.own
    fn 4
    pop.v.v global.rec
    str first
    glob
    push.v global.mk
    call.v 1
    pop.v.v global.first
    str second
    glob
    push.v global.mk
    call.v 1
    pop.v.v global.second
    str c
    str b
    str a
    glob
    push.v global.keep
    call.v 3
    pop.v.v global.args
    str x
    glob
    push.v global.own
    call.v 1
    show
    try caught -1
    str throw
    glob
    push.v global.own
    call.v 1
    popz.v
    endtry
    print "not reached"
caught:
    catch
    show
    glob
    push.v global.first
    call.v 0
    str /
    add.v.v js
    glob
    push.v global.second
    call.v 0
    add.v.v js
    show
    num 300
    glob
    push.v global.rec
    call.v 1
    show
    num 300
    glob
    push.v global.rec
    call.v 1
    show
    num 0
    pop.v.v global.i
loop:
    push.v global.i
    glob
    push.v global.own
    call.v 1
    popz.v
    push.v global.i
    num 1
    add.v.v js
    pop.v.v global.i
    push.v global.i
    num 1000
    set.v.v js_lt
    bt loop
    glob
    push.v global.first
    call.v 0
    str /
    add.v.v js
    glob
    push.v global.second
    call.v 0
    add.v.v js
    show
    push.v global.args
    push.v member.length
    str /
    add.v.v js
    num 0
    push.v global.args
    push.v -10.#100000
    add.v.v js
    str /
    add.v.v js
    num 2
    push.v global.args
    push.v -10.#100000
    add.v.v js
    show
    exit.i
end
room rm code=RoomCode
)");
    jsprog::ExpectNode(r, kReusedLocalsJs, "x\nthrow\nfirst/second\n45150\n45150\nfirst/second\n3/a/c\n");
}

// Functions the library calls (map's callback) end their own run with
// their return: a local returned as it stands, a value worked out on the
// stack, and a run of callbacks where one throws and the next ones start
// afresh. Scripts: 0 Twice, 1 Next, 2 Picky.
const char* const kCallbacksJs = R"(
var arr = [1, 2, 3];
console.log(arr.map(function (x) { var l = x * 2; return l; }) + "");
console.log(arr.map(function (x) { return x + 1; }) + "");
var picky = function (x) { var l = x; if (l == 2) throw "two"; return l; };
try { arr.map(picky); } catch (e) { console.log(e); }
console.log([5, 3].map(picky) + "");
)";

TEST(JsCallProgram, CallbacksRunFromTheLibraryReturnTheirValues)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsCallbacks version=15 major=1 order=rm js=1
script Twice cvl_Twice
script Next cvl_Next
script Picky cvl_Picky
code cvl_Twice args=1 entry=4
    exit.i
    push.v builtin.argument0
    num 2
    mul.v.v js
    pop.v.v local.l
    push.v local.l
    ret.v
end
code cvl_Next args=1 entry=4
    exit.i
    push.v builtin.argument0
    num 1
    add.v.v js
    ret.v
end
code cvl_Picky args=1 entry=4
    exit.i
    push.v builtin.argument0
    pop.v.v local.l
    push.v local.l
    num 2
    set.v.v js_eq
    bf keep
    str two
    js @@throw@@ 1
    popz.v
    exit.i
keep:
    push.v local.l
    ret.v
end
code RoomCode
    num 3
    num 2
    num 1
    js @@NewArray@@ 3
    pop.v.v global.arr
    fn 0
    method global.arr map 1
    text
    show
    fn 1
    method global.arr map 1
    text
    show
    fn 2
    pop.v.v global.picky
    try caught -1
    push.v global.picky
    method global.arr map 1
    popz.v
    endtry
    print "not reached"
caught:
    catch
    show
    push.v global.picky
    num 3
    num 5
    js @@NewArray@@ 2
    pop.v.v global.other
    method global.other map 1
    text
    show
    exit.i
end
room rm code=RoomCode
)");
    jsprog::ExpectNode(r, kCallbacksJs, "2,4,6\n2,3,4\ntwo\n5,3\n");
}

// A function that calls itself without end stops at the value stack's
// bound (lowered to 16 MiB here, for speed) with the interpreter's error, as
// calls through the handler did; a
// recursion deeper than the object ceiling allows ends with the memory
// manager's out-of-memory end, the locals objects kept for reuse counted
// like any other. Script 0: Down.
TEST(JsCallProgram, RunawayRecursionStopsAtTheStackAndDeepOnesAtTheCeiling)
{
    const std::string source = R"(
header project=JsRunaway version=15 major=1 order=rm js=1
script Down cvl_Down
code cvl_Down args=1 entry=4
    exit.i
    push.v builtin.argument0
    pop.v.v local.n
    push.v local.n
    num 1
    sub.v.v js
    glob
    push.v global.down
    call.v 1
    ret.v
end
code RoomCode
    fn 0
    pop.v.v global.down
    num 0
    glob
    push.v global.down
    call.v 1
    show
    exit.i
end
room rm code=RoomCode
)";
    jsprog::Run stack = jsprog::BuildAndRun(source, "KINET_TEST_VALUE_STACK_LIMIT=16777216");
    EXPECT_NE(stack.status, 0) << stack.all.substr(0, 2000);
    EXPECT_NE(stack.all.find("Value stack overflow"), std::string::npos) << stack.all.substr(0, 2000);
    jsprog::Run ceiling = jsprog::BuildAndRun(source, "KINET_JS_OBJECT_MAX=30000");
    EXPECT_EQ(ceiling.status, 255) << ceiling.all.substr(0, 2000);
    EXPECT_NE(ceiling.all.find("Out of Memory allocating"), std::string::npos) << ceiling.all.substr(0, 2000);
}

}  // namespace
