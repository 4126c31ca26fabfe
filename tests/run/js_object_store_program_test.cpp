// Properties of small objects as a JavaScript-mode game sees them: a
// defined read-only property and a getter beside plain members, a table
// grown past a few names, and objects made each frame, collected and made
// again from the pool starting empty. The last two lines are the runtime's
// own enumeration order (by name hash, newest first within one), which the
// objects keep whatever their size. Then computed members keyed by numbers
// that are not array indexes.
#include <gtest/gtest.h>

#include "js_node_oracle.h"
#include "js_program_util.h"

namespace {

// Scripts: 0 Twice.
const char* const kSmallObjectsJs = R"(
function Twice() { return this.a * 2; }
var o = {a: 1, b: 2, c: 3};
o.d = 4;
Object.defineProperty(o, "hidden", {value: 7});
o.hidden = 8;
console.log(o.hidden);
Object.defineProperty(o, "twice", {get: Twice, enumerable: 1});
o.a = 21;
console.log(o.twice);
console.log(Object.keys(o).length);
var big = {};
for (var i = 0; i < 12; i++) big["k" + i] = i;
big.k5 = 50;
console.log(big.k0 + big.k5 + big.k11);
console.log(Object.keys(big).length);
var kept = {v: 1}, fresh = 0;
for (var frame = 0; frame < 3; frame++) {
  for (var n = 0; n < 2000; n++) { var g = {x: n}; g.y = g.x + 1; }
  var e = {};
  fresh = fresh + Object.keys(e).length;
  kept.v = kept.v + g.y - 1999;
}
console.log(kept.v);
console.log(fresh);
)";

// The text and the package do the same work, but the text's three-pass frame loop becomes three
// Step events here, so the 2000 short-lived objects of one pass are left behind before the next
// pass starts. The counters and sums live in globals because they must last from one event to the
// next. Each pass adds the key count of a new {} to fresh, so a single member left over from an
// earlier object would lift that total above 0.
TEST(JsObjectStoreProgram, SmallObjectsKeepAttributesAccessorsAndOrderThroughGrowthAndReuse)
{
    // Arguments are pushed last first, and each member as its value and then its name, so c, b, a
    // followed by @@NewObject@@ 6 builds {a: 1, b: 2, c: 3}; the 6 counts names and values
    // together. "fn 0" takes the script by its position in the list, so a script added before
    // Twice would change the getter. The Step code raises frames before comparing it with 3, so
    // the third event prints the totals and ends the game.
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsSmallObjects version=15 major=1 order=rm js=1
script Twice cvl_Twice
object obj_holder
code cvl_Twice entry=4
    exit.i
    this
    push.v member.a
    num 2
    mul.v.v js
    ret.v
end
code H_Create
    num 0
    pop.v.v global.frames
    num 0
    pop.v.v global.fresh
    num 3
    str c
    num 2
    str b
    num 1
    str a
    js @@NewObject@@ 6
    pop.v.v global.o
    num 4
    push.v global.o
    pop.v.v member.d
    num 7
    str value
    js @@NewObject@@ 2
    str hidden
    push.v global.o
    method global.Object defineProperty 3
    popz.v
    num 8
    push.v global.o
    pop.v.v member.hidden
    push.v global.o
    push.v member.hidden
    show
    num 1
    str enumerable
    fn 0
    str get
    js @@NewObject@@ 4
    str twice
    push.v global.o
    method global.Object defineProperty 3
    popz.v
    num 21
    push.v global.o
    pop.v.v member.a
    push.v global.o
    push.v member.twice
    show
    push.v global.o
    method global.Object keys 1
    push.v member.length
    show
    js @@NewObject@@ 0
    pop.v.v global.big
    num 0
    pop.v.v global.i
keys:
    push.v global.i
    str k
    push.v global.i
    add.v.v js
    push.v global.big
    pop.v.v -10.#100000
    push.v global.i
    num 1
    add.v.v js
    pop.v.v global.i
    push.v global.i
    num 12
    set.v.v js_lt
    bt keys
    num 50
    push.v global.big
    pop.v.v member.k5
    push.v global.big
    push.v member.k0
    push.v global.big
    push.v member.k5
    add.v.v js
    push.v global.big
    push.v member.k11
    add.v.v js
    show
    push.v global.big
    method global.Object keys 1
    push.v member.length
    show
    num 1
    str v
    js @@NewObject@@ 2
    pop.v.v global.kept
    exit.i
end
code H_Step
    num 0
    pop.v.v global.n
garbage:
    push.v global.n
    str x
    js @@NewObject@@ 2
    pop.v.v global.g
    push.v global.g
    push.v member.x
    num 1
    add.v.v js
    push.v global.g
    pop.v.v member.y
    push.v global.n
    num 1
    add.v.v js
    pop.v.v global.n
    push.v global.n
    num 2000
    set.v.v js_lt
    bt garbage
    js @@NewObject@@ 0
    pop.v.v global.e
    push.v global.fresh
    push.v global.e
    method global.Object keys 1
    push.v member.length
    add.v.v js
    pop.v.v global.fresh
    push.v global.kept
    push.v member.v
    push.v global.g
    push.v member.y
    add.v.v js
    num 1999
    sub.v.v js
    push.v global.kept
    pop.v.v member.v
    push.v global.frames
    num 1
    add.v.v js
    pop.v.v global.frames
    push.v global.frames
    num 3
    set.v.v js_lt
    bt more
    push.v global.kept
    push.v member.v
    show
    push.v global.fresh
    show
    push.v global.o
    method global.Object keys 1
    pop.v.v global.ks
    method global.ks join 0
    show
    push.v global.big
    method global.Object keys 1
    pop.v.v global.ks
    method global.ks join 0
    show
    js game_end 0
    popz.v
more:
    exit.i
end
event obj_holder create 0 H_Create
event obj_holder step 0 H_Step
room rm
instance rm obj_holder 0 0
)");
    // The store of 8 is dropped without an error because defineProperty leaves writable false by
    // default, hence 7. The getter reads a when asked, after it became 21, hence 42. Five keys are
    // a, b, c, d and twice, as hidden is not enumerable. 61 is 0 + 50 + 11, which shows that k5
    // was overwritten and not added again. kept.v starts at 1 and gains 2000 - 1999 in each of
    // three passes, giving 4. The two key lists stand apart in the last argument since node orders
    // keys differently.
    jsprog::ExpectNode(r, kSmallObjectsJs, "7\n42\n5\n61\n12\n4\n0\n",
                       "b,c,twice,d,a\nk0,k5,k1,k4,k7,k11,k9,k2,k10,k8,k6,k3\n");
}

// Computed member keys that are numbers but not array indexes (-1, 2.5,
// NaN, 1e21, 4294967295) name the property of their text, on arrays and
// other objects alike, through plain stores, compound assignments, reads,
// in, delete and enumeration; -0 is index 0. The last line is the
// runtime's own order of the names after the elements.
const char* const kNumberKeysJs = R"(
var a = [10, 20];
a[2.5] = 1;
a[-1] = 3;
a[NaN] = 5;
console.log(String(a.hasOwnProperty("2.5")));
console.log(String(a.hasOwnProperty("-1")));
console.log(String(a.hasOwnProperty("NaN")));
console.log(Object.keys(a).length);
console.log(a[2.5] + a[-1] + a[NaN]);
console.log(a[-0]);
console.log(typeof a[0.5]);
console.log(typeof a[1e21]);
console.log(typeof a[4294967295]);
a[1e21] = 7;
a[4294967295] = 9;
console.log(a["1e+21"] + a["4294967295"]);
console.log(a.length);
a[-1] += 1;
var x = -1;
a[x] += 1;
console.log(a["-1"]);
console.log(String(-1 in a));
console.log(String(0.5 in a));
console.log(String(delete a[-1]));
console.log(String(-1 in a));
var seen = [];
for (var k in a) seen.push(k);
var sorted = seen.sort();
console.log(sorted.join());
var ks = Object.keys(a);
var first = ks.slice(0, 2);
console.log(first.join());
var o = {};
o[-1] = 1;
o[2.5] = 2;
o[1] = 3;
o[-1] += 1;
console.log(Object.keys(o).length + ":" + o["-1"] + o["2.5"] + o["1"]);
)";

// The same property is reached by number and by text in turn: stored with one form, then looked up
// with the other, so a key turned into different text on either path shows up as a missing
// property or a wrong sum. The compound assignment is made once with a literal -1 and once through
// the variable x, and both must land on the property that the plain store made.
TEST(JsObjectStoreProgram, NumberKeysThatAreNotIndexesNameTheirTextProperty)
{
    // A computed store expects the value, then the key, then the object on the stack; a read
    // expects the key and then the object. "addto 1" takes the same key and object pair for a
    // compound assignment, and the pop marked t2=8 is a delete that leaves its boolean answer
    // behind. The for-in loop stops when the iterator yields undefined, which cannot be mistaken
    // for a name because names are strings. ks is taken after the delete and kept until the end,
    // where its full order is printed, so the part that works on o must not reuse it.
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsNumberKeys version=15 major=1 order=rm js=1
code RoomCode
    num 20
    num 10
    js @@NewArray@@ 2
    pop.v.v global.a
    num 1
    num 2.5
    push.v global.a
    pop.v.v -10.#100000
    num 3
    num -1
    push.v global.a
    pop.v.v -10.#100000
    num 5
    num NaN
    push.v global.a
    pop.v.v -10.#100000
    str 2.5
    method global.a hasOwnProperty 1
    text
    show
    str -1
    method global.a hasOwnProperty 1
    text
    show
    str NaN
    method global.a hasOwnProperty 1
    text
    show
    push.v global.a
    method global.Object keys 1
    push.v member.length
    show
    num 2.5
    push.v global.a
    push.v -10.#100000
    num -1
    push.v global.a
    push.v -10.#100000
    add.v.v js
    num NaN
    push.v global.a
    push.v -10.#100000
    add.v.v js
    show
    num -0
    push.v global.a
    push.v -10.#100000
    show
    num 0.5
    push.v global.a
    push.v -10.#100000
    js @@typeof@@ 1
    show
    num 1e21
    push.v global.a
    push.v -10.#100000
    js @@typeof@@ 1
    show
    num 4294967295
    push.v global.a
    push.v -10.#100000
    js @@typeof@@ 1
    show
    num 7
    num 1e21
    push.v global.a
    pop.v.v -10.#100000
    num 9
    num 4294967295
    push.v global.a
    pop.v.v -10.#100000
    str 1e+21
    push.v global.a
    push.v -10.#100000
    str 4294967295
    push.v global.a
    push.v -10.#100000
    add.v.v js
    show
    push.v global.a
    push.v member.length
    show
    num -1
    push.v global.a
    addto 1
    num -1
    pop.v.v global.x
    push.v global.x
    push.v global.a
    addto 1
    str -1
    push.v global.a
    push.v -10.#100000
    show
    num -1
    push.v global.a
    set.v.v js_in
    conv.b.v
    text
    show
    num 0.5
    push.v global.a
    set.v.v js_in
    conv.b.v
    text
    show
    num -1
    push.v global.a
    pop.v.v -10.#100000 t2=8
    text
    show
    num -1
    push.v global.a
    set.v.v js_in
    conv.b.v
    text
    show
    js @@NewArray@@ 0
    pop.v.v global.seen
    push.v global.a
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
    method global.seen push 1
    popz.v
    b next
done:
    push.v global.it
    js @@ForInIteratorDelete@@ 1
    popz.v
    method global.seen sort 0
    pop.v.v global.sorted
    method global.sorted join 0
    show
    push.v global.a
    method global.Object keys 1
    pop.v.v global.ks
    num 2
    num 0
    method global.ks slice 2
    pop.v.v global.first
    method global.first join 0
    show
    js @@NewObject@@ 0
    pop.v.v global.o
    num 1
    num -1
    push.v global.o
    pop.v.v -10.#100000
    num 2
    num 2.5
    push.v global.o
    pop.v.v -10.#100000
    num 3
    num 1
    push.v global.o
    pop.v.v -10.#100000
    num -1
    push.v global.o
    addto 1
    push.v global.o
    method global.Object keys 1
    push.v member.length
    str :
    add.v.v js
    str -1
    push.v global.o
    push.v -10.#100000
    add.v.v js
    str 2.5
    push.v global.o
    push.v -10.#100000
    add.v.v js
    str 1
    push.v global.o
    push.v -10.#100000
    add.v.v js
    show
    method global.ks join 0
    show
    exit.i
end
room rm code=RoomCode
)");
    // Five keys are the two elements plus 2.5, -1 and NaN, and their values add up to 1 + 3 + 5 =
    // 9. The length stays 2 after the store at 4294967295, because the largest array index is
    // 4294967294. The property -1 goes from 3 to 5 through two additions, then disappears with the
    // delete. Sorting compares text, so 1e+21 comes before 2.5 and NaN follows the digits. In
    // 3:223 the first 2 is o[-1] after its addition. Only the first two unsorted keys, the
    // elements, are compared with node.
    jsprog::ExpectNode(r, kNumberKeysJs,
                       "true\ntrue\ntrue\n5\n9\n10\nundefined\nundefined\nundefined\n16\n2\n5\n"
                       "true\nfalse\ntrue\nfalse\n0,1,1e+21,2.5,4294967295,NaN\n0,1\n3:223\n",
                       "0,1,NaN,2.5,1e+21,4294967295\n");
}

// A million stores of one number key make one property, not a table entry
// each.
const char* const kNumberKeyStoresJs = R"(
var a = [];
for (var i = 0; i < 1000000; i++) a[-1] = i;
console.log(Object.keys(a).length);
console.log(a[-1]);
)";

// The key count and the final value are checked together: the count shows that repeated stores did
// not add further names, and the value shows that the later stores replaced the earlier ones
// instead of being ignored. The array has no elements, so the one key counted can only come from
// the number key.
TEST(JsObjectStoreProgram, AMillionStoresOfOneNumberKeyKeepOneProperty)
{
    // The key is pushed as a number on every pass, so each store has to find the existing property
    // again from -1 rather than from ready-made text. The test sits at the foot of the loop, after
    // the increment, which matches the text's for loop because i starts at 0, below the limit. The
    // room's creation code runs it all in one go, with no frame in between.
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsNumberKeyStores version=15 major=1 order=rm js=1
code RoomCode
    js @@NewArray@@ 0
    pop.v.v global.a
    num 0
    pop.v.v global.i
loop:
    push.v global.i
    num -1
    push.v global.a
    pop.v.v -10.#100000
    push.v global.i
    num 1
    add.v.v js
    pop.v.v global.i
    push.v global.i
    num 1000000
    set.v.v js_lt
    bt loop
    push.v global.a
    method global.Object keys 1
    push.v member.length
    show
    num -1
    push.v global.a
    push.v -10.#100000
    show
    exit.i
end
room rm code=RoomCode
)");
    // The loop stores 0 to 999999 and leaves when i reaches 1000000, so the last value written is
    // 999999. No separate list for the runtime's own order is needed here, as a single key has
    // only one order.
    jsprog::ExpectNode(r, kNumberKeyStoresJs, "1\n999999\n");
}

}  // namespace
