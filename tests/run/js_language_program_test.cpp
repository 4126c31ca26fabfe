// Code that ordinary JavaScript programs write, run as JavaScript-mode games
// by the kinet program: stores of undefined, prototypes read by name,
// methods of numbers, arrays made with holes, properties redefined between
// data and accessor, and the ceiling on script objects within one frame.
// Each program carries the JavaScript it was compiled from; Debian's node
// runs that text as the oracle where the behaviour follows the language.
#include <gtest/gtest.h>

#include <string>

#include "js_node_oracle.h"
#include "js_program_util.h"

namespace {

// Both member stores (o.x) and computed stores (o["z"]) of undefined over a
// property, and of a value over a property holding undefined.
const char* const kUndefinedStoresJs = R"(
var o = {x: 1};
o.x = undefined;
console.log(typeof o.x);
console.log("" + ("x" in o));
o.y = undefined;
o.y = 5;
console.log(o.y);
o["z"] = 1;
o["z"] = undefined;
console.log(typeof o["z"]);
o["z"] = 7;
console.log(o["z"]);
)";

TEST(JsLanguageProgram, UndefinedIsStoredOverPropertiesAndReplacedAgain)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsUndefinedStores version=15 major=1 order=rm js=1
code RoomCode
    num 1
    str x
    js @@NewObject@@ 2
    pop.v.v global.o
    push.v builtin.undefined
    push.v global.o
    pop.v.v member.x
    push.v global.o
    push.v member.x
    js @@typeof@@ 1
    show
    str x
    push.v global.o
    set.v.v js_in
    conv.b.v
    text
    show
    push.v builtin.undefined
    push.v global.o
    pop.v.v member.y
    num 5
    push.v global.o
    pop.v.v member.y
    push.v global.o
    push.v member.y
    show
    num 1
    str z
    push.v global.o
    pop.v.v -10.#100000
    push.v builtin.undefined
    str z
    push.v global.o
    pop.v.v -10.#100000
    str z
    push.v global.o
    push.v -10.#100000
    js @@typeof@@ 1
    show
    num 7
    str z
    push.v global.o
    pop.v.v -10.#100000
    str z
    push.v global.o
    push.v -10.#100000
    show
    exit.i
end
room rm code=RoomCode
)");
    ExpectNode(r, kUndefinedStoresJs, "undefined\ntrue\n5\nundefined\n7\n");
}

// A prototype-based class: the compiler gives "prototype" the first instance
// slot, which is where function objects keep their prototype, so the room
// code names it before any other member. Scripts: 0 F (the constructor),
// 1 M (the method).
const char* const kPrototypesJs = R"(
function F() { this.a = 1; }
function M() { return this.a + 41; }
F.prototype.m = M;
var f = new F();
console.log(f.m());
console.log(typeof F.prototype);
console.log("" + (F.prototype.constructor === F));
console.log(String.prototype.toUpperCase.call("ab"));
F.prototype = {k: 3};
console.log(new F().k);
console.log("" + (f instanceof F));
)";

TEST(JsLanguageProgram, PrototypesAreReadAndWrittenByName)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsPrototypes version=15 major=1 order=rm js=1
script F cvl_F
script M cvl_M
code RoomCode
    fn 0
    pop.v.v global.F
    fn 1
    push.v global.F
    push.v member.prototype
    pop.v.v member.m
    push.v global.F
    js @@new@@ 1
    pop.v.v global.f
    method global.f m 0
    show
    push.v global.F
    push.v member.prototype
    js @@typeof@@ 1
    show
    push.v global.F
    push.v member.prototype
    push.v member.constructor
    push.v global.F
    set.v.v js_seq
    conv.b.v
    text
    show
    str ab
    push.v global.String
    push.v member.prototype
    push.v member.toUpperCase
    push.v global.String
    push.v member.prototype
    push.v member.toUpperCase
    push.v member.call
    call.v 1
    show
    num 3
    str k
    js @@NewObject@@ 2
    push.v global.F
    pop.v.v member.prototype
    push.v global.F
    js @@new@@ 1
    push.v member.k
    show
    push.v global.f
    push.v global.F
    js @@instanceof@@ 2
    text
    show
    exit.i
end
code cvl_F entry=4
    exit.i
    num 1
    this
    pop.v.v member.a
    exit.i
end
code cvl_M entry=4
    exit.i
    this
    push.v member.a
    num 41
    add.v.v js
    ret.v
end
room rm code=RoomCode
)");
    ExpectNode(r, kPrototypesJs, "42\nobject\ntrue\nAB\n3\nfalse\n");
}

const char* const kNumberMethodsJs = R"(
console.log((255).toString(16));
var x = 3.14159;
console.log(x.toFixed(2));
console.log(typeof (7).foo);
console.log("" + ((5).constructor === Number));
)";

// A number taken as an object is a Number object; an instance is still
// reached by its id (read off the instance instance_find gives) through the
// instruction's scope operand (last line).
TEST(JsLanguageProgram, MethodsAreCalledOnNumbers)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsNumberMethods version=15 major=1 order=rm js=1
object obj_holder
code H_Create
    num 12
    pop.v.v self.hp
    exit.i
end
code RoomCode
    num 16
    num 255
    num 255
    push.v member.toString
    call.v 1
    show
    num 3.14159
    pop.v.v global.x
    num 2
    method global.x toFixed 1
    show
    num 7
    push.v member.foo
    js @@typeof@@ 1
    show
    num 5
    push.v member.constructor
    push.v global.Number
    set.v.v js_seq
    conv.b.v
    text
    show
    push.i 0
    conv.i.v
    push.i 0
    conv.i.v
    js instance_find 2
    push.v member.id
    conv.v.i
    push.v stack.hp
    show
    exit.i
end
event obj_holder create 0 H_Create
room rm code=RoomCode
instance rm obj_holder 0 0
)");
    ExpectNode(r, kNumberMethodsJs, "ff\n3.14\nundefined\ntrue\n", "12\n");
}

// Methods of string values: String.prototype's own run on the text itself,
// a method a script adds gets a String object as this. Script 0 Twice.
const char* const kStringMethodsJs = R"(
var s = "a-b-c";
console.log(s.charAt(2));
console.log(s.split("-").length);
console.log("  x ".trim() + "|");
console.log(s.toUpperCase());
console.log(s.slice(1, 3));
console.log(s.indexOf("c"));
function Twice() { return this + this; }
String.prototype.twice = Twice;
console.log("ab".twice());
console.log(s.length);
)";

TEST(JsLanguageProgram, MethodsAreCalledOnStrings)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsStringMethods version=15 major=1 order=rm js=1
script Twice cvl_Twice
code RoomCode
    ; "prototype" named first: the first instance slot
    fn 0
    push.v global.String
    push.v member.prototype
    pop.v.v member.twice
    str a-b-c
    pop.v.v global.s
    num 2
    method global.s charAt 1
    show
    str -
    method global.s split 1
    push.v member.length
    show
    str "  x "
    str "  x "
    push.v member.trim
    call.v 0
    str |
    add.v.v js
    show
    method global.s toUpperCase 0
    show
    num 3
    num 1
    method global.s slice 2
    show
    str c
    method global.s indexOf 1
    show
    str ab
    str ab
    push.v member.twice
    call.v 0
    show
    push.v global.s
    push.v member.length
    show
    exit.i
end
code cvl_Twice entry=4
    exit.i
    this
    this
    add.v.v js
    ret.v
end
room rm code=RoomCode
)");
    ExpectNode(r, kStringMethodsJs, "b\n3\nx|\nA-B-C\n-b\n4\nabab\n5\n");
}

// new Array(n) and Array(n) make n holes: joined they leave the separators,
// "in" does not find them and map never calls its callback for them; one
// argument that is not a number is the only element.
// Script 0 Count counts its calls.
const char* const kArrayHolesJs = R"(
var calls = 0;
function Count(v) { calls = calls + 1; return v; }
console.log(new Array(3).join());
console.log("" + (1 in new Array(3)));
var m = new Array(3).map(Count);
console.log(calls);
console.log(m.length);
console.log("" + (0 in m));
console.log(Array(2).join("-"));
console.log(Array("3").length);
)";

TEST(JsLanguageProgram, ArraysOfALengthHoldHoles)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsArrayHoles version=15 major=1 order=rm js=1
script Count cvl_Count
code RoomCode
    num 0
    pop.v.v global.calls
    num 3
    push.v global.Array
    js @@new@@ 2
    pop.v.v global.a
    method global.a join 0
    show
    num 1
    push.v global.a
    set.v.v js_in
    conv.b.v
    text
    show
    fn 0
    method global.a map 1
    pop.v.v global.m
    push.v global.calls
    show
    push.v global.m
    push.v member.length
    show
    num 0
    push.v global.m
    set.v.v js_in
    conv.b.v
    text
    show
    num 2
    glob
    push.v global.Array
    call.v 1
    pop.v.v global.b
    str -
    method global.b join 1
    show
    ; one argument that is not a number is read as a length
    str 3
    glob
    push.v global.Array
    call.v 1
    push.v member.length
    show
    exit.i
end
code cvl_Count entry=4
    exit.i
    push.v global.calls
    num 1
    add.v.v js
    pop.v.v global.calls
    push.v builtin.argument0
    ret.v
end
room rm code=RoomCode
)");
    ExpectNode(r, kArrayHolesJs, ",,\nfalse\n0\n3\nfalse\n-\n1\n");
}

// Object.defineProperty turns a data property into an accessor and back, and
// replaces an accessor; a property that is not configurable refuses with a
// TypeError; a descriptor of attributes alone keeps the value. Scripts:
// 0 Five, 1 Six (getters).
const char* const kRedefineJs = R"(
function Five() { return 5; }
function Six() { return 6; }
var o = {x: 1};
Object.defineProperty(o, "x", {get: Five});
console.log(o.x);
var p = {};
Object.defineProperty(p, "y", {get: Five, configurable: true});
Object.defineProperty(p, "y", {value: 9});
console.log(p.y);
var q = {};
Object.defineProperty(q, "z", {get: Five, configurable: true});
Object.defineProperty(q, "z", {get: Six});
console.log(q.z);
var r = {};
Object.defineProperty(r, "w", {value: 1});
try {
    Object.defineProperty(r, "w", {get: Five});
    console.log("not reached");
} catch (e) {
    console.log(e.name);
}
console.log(r.w);
var s = {v: 1};
Object.defineProperty(s, "v", {enumerable: false});
console.log(s.v);
console.log(Object.keys(s).length);
)";

TEST(JsLanguageProgram, PropertiesAreRedefinedBetweenDataAndAccessor)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsRedefine version=15 major=1 order=rm js=1
script Five cvl_Five
script Six cvl_Six
code RoomCode
    ; o = {x: 1}; x becomes an accessor
    num 1
    str x
    js @@NewObject@@ 2
    pop.v.v global.o
    fn 0
    str get
    js @@NewObject@@ 2
    str x
    push.v global.o
    method global.Object defineProperty 3
    popz.v
    push.v global.o
    push.v member.x
    show
    ; an accessor becomes a data property
    js @@NewObject@@ 0
    pop.v.v global.p
    num 1
    str configurable
    fn 0
    str get
    js @@NewObject@@ 4
    str y
    push.v global.p
    method global.Object defineProperty 3
    popz.v
    num 9
    str value
    js @@NewObject@@ 2
    str y
    push.v global.p
    method global.Object defineProperty 3
    popz.v
    push.v global.p
    push.v member.y
    show
    ; an accessor is replaced by another
    js @@NewObject@@ 0
    pop.v.v global.q
    num 1
    str configurable
    fn 0
    str get
    js @@NewObject@@ 4
    str z
    push.v global.q
    method global.Object defineProperty 3
    popz.v
    fn 1
    str get
    js @@NewObject@@ 2
    str z
    push.v global.q
    method global.Object defineProperty 3
    popz.v
    push.v global.q
    push.v member.z
    show
    ; a property that is not configurable stays as it is
    js @@NewObject@@ 0
    pop.v.v global.r
    num 1
    str value
    js @@NewObject@@ 2
    str w
    push.v global.r
    method global.Object defineProperty 3
    popz.v
    try c1 -1
    fn 0
    str get
    js @@NewObject@@ 2
    str w
    push.v global.r
    method global.Object defineProperty 3
    popz.v
    print "not reached"
    endtry
c1:
    catch
    push.v member.name
    show
    push.v global.r
    push.v member.w
    show
    ; attributes alone keep the value
    num 1
    str v
    js @@NewObject@@ 2
    pop.v.v global.s
    num 0
    str enumerable
    js @@NewObject@@ 2
    str v
    push.v global.s
    method global.Object defineProperty 3
    popz.v
    push.v global.s
    push.v member.v
    show
    push.v global.s
    method global.Object keys 1
    push.v member.length
    show
    exit.i
end
code cvl_Five entry=4
    exit.i
    num 5
    ret.v
end
code cvl_Six entry=4
    exit.i
    num 6
    ret.v
end
room rm code=RoomCode
)");
    ExpectNode(r, kRedefineJs, "5\n9\n6\nTypeError\n1\n1\n0\n");
}

// Members made by literals, member stores and computed keys are one set of
// properties: own stores shadow the prototype's, an object stays extensible
// when its prototype stops being so, a read-only property keeps
// its value, 300 computed keys read back by member name, and a long-lived
// object keeps its members while each frame's garbage objects go. The last
// line is the runtime's own enumeration order (by name hash, not the order
// names were added).
const char* const kMemberNamesJs = R"(
var o = {a: 1, c: 3};
o.b = 2;
console.log(o.a + o.b + o.c);
console.log(Object.keys(o).length);
var p = {shared: 1};
var q = Object.create(p);
q.shared = 2;
console.log(q.shared + p.shared);
Object.preventExtensions(p);
q.extra = 1;
console.log(q.extra);
Object.defineProperty(o, "fixed", {value: 5});
o.fixed = 6;
console.log(o.fixed);
var big = {};
for (var i = 0; i < 300; i++) big["k" + i] = i;
big.k7 = 700;
console.log(big.k7 + big.k299);
console.log(Object.keys(big).length);
for (var frame = 0; frame < 3; frame++) {
  for (var n = 0; n < 2000; n++) { var g = {x: n}; g.y = g.x + 1; }
  o.a = o.a + g.y - 1999;
}
console.log(o.a);
)";

TEST(JsLanguageProgram, MemberNamesMadeEveryWayAreOneSetOfProperties)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsMemberNames version=15 major=1 order=rm js=1
object obj_holder
code H_Create
    num 0
    pop.v.v global.frames
    num 3
    str c
    num 1
    str a
    js @@NewObject@@ 4
    pop.v.v global.o
    num 2
    push.v global.o
    pop.v.v member.b
    push.v global.o
    push.v member.a
    push.v global.o
    push.v member.b
    add.v.v js
    push.v global.o
    push.v member.c
    add.v.v js
    show
    push.v global.o
    method global.Object keys 1
    push.v member.length
    show
    num 1
    str shared
    js @@NewObject@@ 2
    pop.v.v global.p
    push.v global.p
    method global.Object create 1
    pop.v.v global.q
    num 2
    push.v global.q
    pop.v.v member.shared
    push.v global.q
    push.v member.shared
    push.v global.p
    push.v member.shared
    add.v.v js
    show
    push.v global.p
    method global.Object preventExtensions 1
    popz.v
    num 1
    push.v global.q
    pop.v.v member.extra
    push.v global.q
    push.v member.extra
    show
    num 5
    str value
    js @@NewObject@@ 2
    str fixed
    push.v global.o
    method global.Object defineProperty 3
    popz.v
    num 6
    push.v global.o
    pop.v.v member.fixed
    push.v global.o
    push.v member.fixed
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
    num 300
    set.v.v js_lt
    bt keys
    num 700
    push.v global.big
    pop.v.v member.k7
    push.v global.big
    push.v member.k7
    push.v global.big
    push.v member.k299
    add.v.v js
    show
    push.v global.big
    method global.Object keys 1
    push.v member.length
    show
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
    push.v global.o
    push.v member.a
    push.v global.g
    push.v member.y
    add.v.v js
    num 1999
    sub.v.v js
    push.v global.o
    pop.v.v member.a
    push.v global.frames
    num 1
    add.v.v js
    pop.v.v global.frames
    push.v global.frames
    num 3
    set.v.v js_lt
    bt more
    push.v global.o
    push.v member.a
    show
    push.v global.o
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
    ExpectNode(r, kMemberNamesJs, "6\n3\n3\n1\n5\n999\n300\n4\n", "b,c,a\n");
}

// Number operands of + and the relational operators take a direct path;
// NaN, negative zero and a text operand show that it answers what the
// conversions do. Each row prints a < b, a > b, a <= b, a >= b and a + b.
TEST(JsLanguageProgram, NumberOperatorsAnswerAsTheConversionsDo)
{
    struct Operand {
        const char* js;
        const char* lines;  // pushes the value
    };
    const Operand kNaN{"NaN", "    num 0\n    num 0\n    div.v.v js\n"};
    const Operand kOne{"1", "    num 1\n"}, kTwo{"2", "    num 2\n"}, kHalf{"1.5", "    num 1.5\n"};
    const Operand kNegZero{"-0", "    num -0\n"}, kZero{"0", "    num 0\n"}, kText{"\"2\"", "    str 2\n"};
    const std::pair<Operand, Operand> kRows[] = {
        {kNaN, kOne}, {kOne, kNaN}, {kNegZero, kZero}, {kOne, kTwo}, {kTwo, kOne}, {kTwo, kTwo}, {kHalf, kText},
    };
    std::string js, code;
    for (const auto& [a, b] : kRows) {
        for (const char* op : {"<", ">", "<=", ">="}) {
            js += std::string("console.log(String(") + a.js + " " + op + " " + b.js + "));\n";
            std::string set = std::string(op) == "<" ? "js_lt" : std::string(op) == ">" ? "js_gt"
                              : std::string(op) == "<=" ? "js_le" : "js_ge";
            code += std::string(a.lines) + b.lines + "    set.v.v " + set + "\n    conv.b.v\n    text\n    show\n";
        }
        js += std::string("console.log(String(") + a.js + " + " + b.js + "));\n";
        code += std::string(a.lines) + b.lines + "    add.v.v js\n    text\n    show\n";
    }
    jsprog::Run r = jsprog::BuildAndRun("header project=JsNumberOperators version=15 major=1 order=rm js=1\n"
                                        "code RoomCode\n" + code + "    exit.i\nend\nroom rm code=RoomCode\n");
    ExpectNode(r, js,
               "false\nfalse\nfalse\nfalse\nNaN\n"
               "false\nfalse\nfalse\nfalse\nNaN\n"
               "false\nfalse\ntrue\ntrue\n0\n"
               "true\nfalse\ntrue\nfalse\n3\n"
               "false\ntrue\nfalse\ntrue\n3\n"
               "false\nfalse\ntrue\ntrue\n4\n"
               "true\nfalse\ntrue\nfalse\n1.52\n");
}

// Script objects are bounded where they are made: a loop that makes objects
// within one frame stops at the ceiling (set low here) with the memory
// manager's out-of-memory end, whatever makes them.
struct CeilingCase {
    const char* name;
    const char* maker;  // lines that push one new value
};

class JsObjectCeiling : public ::testing::TestWithParam<CeilingCase> {};

TEST_P(JsObjectCeiling, ALoopThatMakesObjectsEndsAtTheCeiling)
{
    std::string source = std::string("header project=JsCeiling version=15 major=1 order=rm js=1\n"
                                     "code RoomCode\n"
                                     "loop:\n") +
                         GetParam().maker +
                         "    popz.v\n"
                         "    b loop\n"
                         "end\n"
                         "room rm code=RoomCode\n";
    jsprog::Run r = jsprog::BuildAndRun(source, "KINET_JS_OBJECT_MAX=30000");
    EXPECT_EQ(r.status, 255) << r.all;
    EXPECT_NE(r.all.find("Out of Memory allocating"), std::string::npos) << r.all;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsObjectCeiling,
    ::testing::Values(CeilingCase{"object_literals", "    num 1\n    str a\n    js @@NewObject@@ 2\n"},
                      CeilingCase{"array_literals", "    num 1\n    js @@NewArray@@ 1\n"},
                      CeilingCase{"arrays_of_a_length", "    num 4\n    push.v global.Array\n    js @@new@@ 2\n"},
                      CeilingCase{"accessor_pairs", "    num 0\n    num 0\n    js @@NewProperty@@ 2\n"},
                      CeilingCase{"objects_made_by_the_library",
                                  "    glob\n    push.v global.Object\n    call.v 0\n"}),
    [](const ::testing::TestParamInfo<CeilingCase>& info) { return std::string(info.param.name); });

// Below the ceiling the collector frees each frame's garbage: ten frames of
// 20,000 objects each run under a ceiling of 30,000.
TEST(JsLanguageProgram, GarbageOfEachFrameDoesNotCountAgainstTheCeiling)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsCeilingFrames version=15 major=1 order=rm js=1
object obj_maker
code M_Create
    num 0
    pop.v.v global.frames
    exit.i
end
code M_Step
    num 0
    pop.v.v global.n
loop:
    num 1
    str a
    js @@NewObject@@ 2
    popz.v
    push.v global.n
    num 1
    add.v.v js
    pop.v.v global.n
    push.v global.n
    num 20000
    set.v.v js_lt
    bt loop
    push.v global.frames
    num 1
    add.v.v js
    pop.v.v global.frames
    push.v global.frames
    num 10
    set.v.v js_lt
    bt more
    print done
    js game_end 0
    popz.v
more:
    exit.i
end
event obj_maker create 0 M_Create
event obj_maker step 0 M_Step
room rm
instance rm obj_maker 0 0
)",
                                        "KINET_JS_OBJECT_MAX=30000");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "done\n") << r.all;
}

// The same member reads and stores run every frame while each frame leaves
// thousands of names only garbage held, so the collections between the
// frames free atoms: the compiled sites (a name with a property, a name with
// none, a name a library object holds) keep reading what the names hold.
TEST(JsLanguageProgram, MemberSitesReadTheSameAcrossCollectionsThatFreeNames)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsMemberAtoms version=15 major=1 order=rm js=1
object obj_reader
code R_Create
    num 0
    pop.v.v global.frames
    num 0
    pop.v.v global.u
    num 0
    str count
    js @@NewObject@@ 2
    pop.v.v global.o
    exit.i
end
code R_Step
    push.v global.o
    push.v member.count
    num 1
    add.v.v js
    push.v global.o
    pop.v.v member.count
    num 0
    pop.v.v global.n
loop:
    num 1
    str k
    push.v global.u
    add.v.v js
    js @@NewObject@@ 2
    popz.v
    push.v global.u
    num 1
    add.v.v js
    pop.v.v global.u
    push.v global.n
    num 1
    add.v.v js
    pop.v.v global.n
    push.v global.n
    num 3000
    set.v.v js_lt
    bt loop
    push.v global.frames
    num 1
    add.v.v js
    pop.v.v global.frames
    push.v global.o
    push.v member.count
    push.v global.o
    push.v member.absent
    text
    add.v.v js
    num 2.5
    method global.Math floor 1
    text
    add.v.v js
    show
    push.v global.frames
    num 5
    set.v.v js_lt
    bt more
    js game_end 0
    popz.v
more:
    exit.i
end
event obj_reader create 0 R_Create
event obj_reader step 0 R_Step
room rm
instance rm obj_reader 0 0
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "1undefined2\n2undefined2\n3undefined2\n4undefined2\n5undefined2\n") << r.all;
}

// Relational comparisons and arithmetic on two numbers: exact, with NaN
// answering false and infinities equal to themselves, as a value and as the
// condition of a branch, on locals of a function. Script 0 is the function.
TEST(JsLanguageProgram, ComparisonsAndArithmeticOfNumbersFollowTheLanguage)
{
    struct Values {
        const char* name;
        int slot;
        const char* code;  // what makes it
        const char* js;    // the same in the language
    };
    const Values values[] = {
        {"a", 1, "    num 1\n", "1"}, {"b", 2, "    num 1.0000001\n", "1.0000001"},
        {"inf", 3, "    num 1\n    num 0\n    div.v.v js\n", "1 / 0"},
        {"nan", 4, "    num 0\n    num 0\n    div.v.v js\n", "0 / 0"},
        {"c", 5, "    num 0.1\n", "0.1"}, {"d", 6, "    num 0.2\n", "0.2"},
    };
    struct Row {
        const char* left;
        const char* op;
        const char* right;
        const char* form;  // the instruction's mnemonic (a comparison's kind)
        const char* expect;
    };
    const Row comparisons[] = {
        {"a", "<", "b", "js_lt", "true"},       {"b", ">", "a", "js_gt", "true"},
        {"b", "<=", "a", "js_le", "false"},     {"a", ">=", "b", "js_ge", "false"},
        {"inf", "<=", "inf", "js_le", "true"},  {"inf", ">=", "inf", "js_ge", "true"},
        {"nan", "<", "a", "js_lt", "false"},    {"nan", ">=", "a", "js_ge", "false"},
        {"a", ">", "nan", "js_gt", "false"},    {"nan", "<=", "nan", "js_le", "false"},
        {"a", "<=", "a", "js_le", "true"},
    };
    const Row arithmetic[] = {
        {"c", "+", "d", "add", "0.30000000000000004"}, {"inf", "-", "inf", "sub", "NaN"},
        {"c", "*", "d", "mul", "0.020000000000000004"}, {"a", "/", "c", "div", "10"},
        {"d", "-", "c", "sub", "0.1"},                 {"inf", "*", "c", "mul", "Infinity"},
    };
    auto slot = [&](const char* name) {
        for (const Values& v : values)
            if (std::string(name) == v.name)
                return "local.#10000" + std::to_string(v.slot);
        return std::string();
    };
    std::string js = "function cases() {\n";
    std::string body;
    std::string expected;
    for (const Values& v : values) {
        body += std::string(v.code) + "    pop.v.v " + slot(v.name) + "\n";
        js += std::string("var ") + v.name + " = " + v.js + ";\n";
    }
    int label = 0;
    for (const Row& r : comparisons) {
        std::string pair = "    push.v " + slot(r.left) + "\n    push.v " + slot(r.right) + "\n    set.v.v " + r.form + "\n";
        std::string no = "no" + std::to_string(label), done = "done" + std::to_string(label++);
        body += pair + "    conv.b.v\n    text\n    show\n";
        body += pair + "    bf " + no + "\n    print true\n    b " + done + "\n" + no + ":\n    print false\n" + done + ":\n";
        std::string test = std::string(r.left) + " " + r.op + " " + r.right;
        js += "console.log(String(" + test + "));\nconsole.log(" + test + " ? \"true\" : \"false\");\n";
        expected += std::string(r.expect) + "\n" + r.expect + "\n";
    }
    for (const Row& r : arithmetic) {
        body += "    push.v " + slot(r.left) + "\n    push.v " + slot(r.right) + "\n    " + r.form + ".v.v js\n    text\n    show\n";
        js += std::string("console.log(String(") + r.left + " " + r.op + " " + r.right + "));\n";
        expected += std::string(r.expect) + "\n";
    }
    js += "}\ncases();\n";
    jsprog::Run run = jsprog::BuildAndRun(R"(
header project=JsNumbers version=15 major=1 order=rm js=1
script Cases cvl_Cases
code cvl_Cases entry=4
    exit.i
)" + body + R"(    exit.i
end
code RoomCode
    glob
    fn 0
    call.v 0
    popz.v
    exit.i
end
room rm code=RoomCode
)");
    jsprog::ExpectNode(run, js, expected);
}

}  // namespace
