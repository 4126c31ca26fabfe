// Properties of small objects as a JavaScript-mode game sees them: a
// defined read-only property and a getter beside plain members, a table
// grown past a few names, and objects made each frame, collected and made
// again from the pool starting empty. The last two lines are the runtime's
// own enumeration order (by name hash, newest first within one), which the
// objects keep whatever their size.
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

TEST(JsObjectStoreProgram, SmallObjectsKeepAttributesAccessorsAndOrderThroughGrowthAndReuse)
{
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
    jsprog::ExpectNode(r, kSmallObjectsJs, "7\n42\n5\n61\n12\n4\n0\n",
                       "b,c,twice,d,a\nk0,k5,k1,k4,k7,k11,k9,k2,k10,k8,k6,k3\n");
}

}  // namespace
