// Names a JavaScript-mode game reads at global scope that the runtime
// provides: the built-in variables (read and written through their getters
// and setters), the built-in functions called as function
// values, and the global parse functions and Math.round, whose answers are
// the language's (node runs the same text as the oracle).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_node_oracle.h"
#include "js_program_util.h"

namespace {

// Global built-in variables by bare name: reads give the variable's value,
// stores go to its setter, a store to a read-only one is dropped, and the
// values agree with the same members of "cv". An array variable reads and
// writes its first element (view 0's xview).
TEST(JsGlobalScopeProgram, BuiltinVariablesReadAndWriteThroughTheScopeChain)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsGlobalBuiltins version=15 major=1 order=rm js=1
code RoomCode
    ; typeof room_speed, room_speed + 1
    push.v chain.room_speed
    js @@typeof@@ 1
    show
    push.v chain.room_speed
    num 1
    add.v.v js
    show
    ; room_speed = 20: the room's speed, as cv.room_speed reads it
    num 20
    pop.v.v chain.room_speed
    push.v chain.room_speed
    show
    push.v global.cv
    push.v member.room_speed
    show
    ; score = 12; score + 1, cv.score
    num 12
    pop.v.v chain.score
    push.v chain.score
    num 1
    add.v.v js
    show
    push.v global.cv
    push.v member.score
    show
    ; health = 55.5
    num 55.5
    pop.v.v chain.health
    push.v chain.health
    text
    show
    ; os_type is read-only: a store leaves it
    push.v chain.os_type
    pop.v.v global.before
    num 99
    pop.v.v chain.os_type
    push.v chain.os_type
    push.v global.before
    set.v.v js_seq
    conv.b.v
    text
    show
    push.v chain.os_type
    push.v global.cv
    push.v member.os_type
    set.v.v js_seq
    conv.b.v
    text
    show
    push.v chain.os_type
    js @@typeof@@ 1
    show
    ; fps (read-only) and mouse_x are numbers; fps = 12345 is dropped
    num 12345
    pop.v.v chain.fps
    push.v chain.fps
    num 12345
    set.v.v js_seq
    conv.b.v
    text
    show
    push.v chain.fps
    js @@typeof@@ 1
    show
    push.v chain.mouse_x
    js @@typeof@@ 1
    show
    ; view_xview, an array variable, is its first view's: 10, then 25
    push.v chain.view_xview
    show
    num 25
    pop.v.v chain.view_xview
    push.v global.cv
    push.v member.view_xview
    show
    ; the value stored in a global variable is a plain number
    push.v chain.room_speed
    pop.v.v global.copy
    push.v global.copy
    num 2
    mul.v.v js
    show
    exit.i
end
room rm speed=45 code=RoomCode
view rm view=10,0,100,100
view rm view=30,0,100,100
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output,
              "number\n46\n20\n20\n13\n12\n55.5\ntrue\ntrue\nnumber\nfalse\nnumber\nnumber\n10\n25\n40\n")
        << r.all;
}

// An instance stores global built-in variables in its own variables.
TEST(JsGlobalScopeProgram, BuiltinVariableStoredInAnInstanceVariable)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsBuiltinInInstance version=15 major=1 order=rm js=1
object obj_a
code A_Create
    push.v chain.room_speed
    pop.v.v self.spd
    push.v self.spd
    num 2
    mul.v.v js
    show
    num 7
    pop.v.v chain.score
    push.v chain.score
    pop.v.v self.points
    push.v self.points
    js @@typeof@@ 1
    show
    push.v self.points
    show
    js game_end 0
    popz.v
    exit.i
end
event obj_a create 0 A_Create
room rm speed=45
instance rm obj_a 0 0
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "90\nnumber\n7\n") << r.all;
}

// An accessor property a game defines on the global object runs for its
// bare name too: the getter gives the value, the setter gets the global
// object as this. Scripts: 0 G (getter), 1 S (setter, this.q = 2 * value).
TEST(JsGlobalScopeProgram, GlobalAccessorPropertiesRunForBareNames)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsGlobalAccessors version=15 major=1 order=rm js=1
script G cvl_G
script S cvl_S
code cvl_G entry=4
    exit.i
    num 42
    ret.v
end
code cvl_S entry=4
    exit.i
    push.v builtin.argument0
    num 2
    mul.v.v js
    this
    pop.v.v member.q
    exit.i
end
code RoomCode
    ; Object.defineProperty(global, "gp", {get: G, set: S})
    fn 0
    str get
    fn 1
    str set
    js @@NewObject@@ 4
    str gp
    glob
    method global.Object defineProperty 3
    popz.v
    push.v chain.gp
    show
    push.v chain.gp
    js @@typeof@@ 1
    show
    num 5
    pop.v.v chain.gp
    glob
    push.v member.q
    show
    exit.i
end
room rm code=RoomCode
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "42\nnumber\n10\n") << r.all;
}

// Built-in functions called as function values give their results: members
// of "cv", a bare name, Function.prototype.call, with numbers, texts, an
// array and a map (values with references of their own).
TEST(JsGlobalScopeProgram, BuiltinFunctionsCalledAsValuesGiveTheirResults)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsBuiltinValues version=15 major=1 order=rm js=1
code RoomCode
    num -3
    method global.cv abs 1
    show
    str abc
    method global.cv string_length 1
    show
    str 5
    method global.cv real 1
    num 1
    add.v.v js
    show
    ; abs(-3) by its bare name
    num -3
    push.v builtin.undefined
    push.v chain.abs
    call.v 1
    show
    num -3
    push.v builtin.undefined
    push.v chain.abs
    call.v 1
    js @@typeof@@ 1
    show
    str ab
    method global.cv string_upper 1
    str !
    add.v.v js
    show
    num 3
    str ab
    method global.cv string_repeat 2
    show
    ; an array: b[0] = "x", b[1] = "yz"
    str x
    push.i 0
    pop.v.v global.b[]
    str yz
    push.i 1
    pop.v.v global.b[]
    push.v global.b
    method global.cv array_length_1d 1
    show
    num 1
    push.v global.b
    method global.cv array_get 2
    show
    ; a map: m["k"] = "v"
    method global.cv ds_map_create 0
    pop.v.v global.m
    str v
    str k
    push.v global.m
    method global.cv ds_map_add 3
    popz.v
    str k
    push.v global.m
    method global.cv ds_map_find_value 2
    show
    ; cv.abs.call(undefined, -8)
    num -8
    push.v builtin.undefined
    push.v global.cv
    push.v member.abs
    push.v global.cv
    push.v member.abs
    push.v member.call
    call.v 2
    show
    ; twice in a row from one function object
    push.v global.cv
    push.v member.string_length
    pop.v.v global.len
    str abcd
    push.v builtin.undefined
    push.v global.len
    call.v 1
    str ab
    push.v builtin.undefined
    push.v global.len
    call.v 1
    add.v.v js
    show
    exit.i
end
room rm code=RoomCode
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "3\n3\n6\n3\nnumber\nAB!\nababab\n2\nyz\nv\n8\n6\n") << r.all;
}

// A built-in called as a function value starts from undefined: one that
// writes no result gives undefined (directly and through
// Function.prototype.call), one that writes a real, 0 included, gives it.
TEST(JsGlobalScopeProgram, BuiltinsThatWriteNoResultGiveUndefinedAsFunctionValues)
{
    jsprog::Run r = jsprog::BuildAndRun(R"(
header project=JsBuiltinNoResult version=15 major=1 order=rm js=1
code RoomCode
    num 255
    method global.cv draw_set_colour 1
    js @@typeof@@ 1
    show
    num 255
    method global.cv draw_set_colour 1
    js is_undefined 1
    show
    ; cv.draw_set_colour.call(undefined, 255)
    num 255
    push.v builtin.undefined
    push.v global.cv
    push.v member.draw_set_colour
    push.v global.cv
    push.v member.draw_set_colour
    push.v member.call
    call.v 2
    js @@typeof@@ 1
    show
    str missing.txt
    method global.cv file_exists 1
    js @@typeof@@ 1
    show
    str missing.txt
    method global.cv file_exists 1
    show
    exit.i
end
room rm code=RoomCode
)");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, "undefined\n1\nundefined\nnumber\n0\n") << r.all;
}

// One argument of a call: its assembler lines and its JavaScript text.
struct Arg {
    std::string assembler;
    std::string js;
};

Arg Text(const std::string& assemblerEscaped, const std::string& js)
{
    return {"    push.s \"" + assemblerEscaped + "\"\n    conv.s.v\n", js};
}
Arg Text(const std::string& plain) { return Text(plain, "\"" + plain + "\""); }
Arg Num(const std::string& n) { return {"    num " + n + "\n", n}; }
Arg Name(const std::string& global) { return {"    push.v global." + global + "\n", global}; }

struct Call {
    std::string function;  // parseInt, parseFloat or Math.round
    std::vector<Arg> args;
    bool reciprocal = false;  // show 1 / result (tells -0 from 0)
};

// Each row prints String(result) (or String(1 / result)).
void Emit(const Call& c, std::string* assembler, std::string* js)
{
    std::string call = c.function + "(";
    for (size_t i = 0; i < c.args.size(); ++i)
        call += (i > 0 ? ", " : "") + c.args[i].js;
    call += ")";
    *js += "console.log(String(" + (c.reciprocal ? "1 / " + call : call) + "));\n";
    if (c.reciprocal)
        *assembler += "    num 1\n";
    for (size_t i = c.args.size(); i-- > 0;)
        *assembler += c.args[i].assembler;
    const std::string n = std::to_string(c.args.size());
    if (c.function == "Math.round")
        *assembler += "    method global.Math round " + n + "\n";
    else
        *assembler += "    push.v builtin.undefined\n    push.v global." + c.function + "\n    call.v " + n + "\n";
    if (c.reciprocal)
        *assembler += "    div.v.v js\n";
    *assembler += "    text\n    show\n";
}

TEST(JsGlobalScopeProgram, ParseIntParseFloatAndMathRoundGiveTheLanguagesAnswers)
{
    const std::vector<Call> calls = {
        {"parseInt", {Text("4294967297")}},
        {"parseInt", {Text("\\x0b12", "\"\\v12\"")}},
        {"parseInt", {Text("\\xc2\\xa0\\xe2\\x80\\xa8\\x0c -0x1A", "\"\\u00a0\\u2028\\f -0x1A\"")}},
        {"parseInt", {Text("\\xef\\xbb\\xbf\\xe3\\x80\\x80" "77", "\"\\ufeff\\u3000" "77\"")}},
        {"parseInt", {Text("\\xe2\\x80\\x8b" "5", "\"\\u200b" "5\"")}},
        {"parseInt", {Text("ff"), Num("16")}},
        {"parseInt", {Text("0x1A"), Num("16")}},
        {"parseInt", {Text("0x1A"), Num("10")}},
        {"parseInt", {Text("777"), Num("8")}},
        {"parseInt", {Text("zz"), Num("37")}},
        {"parseInt", {Text("12"), Num("4294967306")}},
        {"parseInt", {Text("123456789012345678901234567890")}},
        {"parseInt", {Text("0x1fffffffffffff1")}},
        {"parseInt", {Text("-9007199254740993")}},
        {"parseInt", {Text("-0")}, true},
        {"parseInt", {Text("")}},
        {"parseFloat", {Text("Infinity")}},
        {"parseFloat", {Text("  -Infinityx")}},
        {"parseFloat", {Text("1e999")}},
        {"parseFloat", {Text("\\x0b 3.5e2xyz", "\"\\v 3.5e2xyz\"")}},
        {"parseFloat", {Text("\\xc2\\xa0.5", "\"\\u00a0.5\"")}},
        {"parseFloat", {Text("infinity")}},
        {"parseFloat", {Text("-0")}, true},
        {"parseFloat", {Text("1e-400")}},
        {"Math.round", {Num("2.5")}},
        {"Math.round", {Num("-2.5")}},
        {"Math.round", {Num("3000000000.6")}},
        {"Math.round", {Num("-3000000000.5")}},
        {"Math.round", {Num("0.49999999999999994")}},
        {"Math.round", {Num("-0.5")}, true},
        {"Math.round", {Num("0.2")}, true},
        {"Math.round", {Num("1e300")}},
        {"Math.round", {Name("NaN")}},
        {"Math.round", {Name("Infinity")}},
    };
    std::string assembler, js;
    for (const Call& c : calls)
        Emit(c, &assembler, &js);
    jsprog::Run r = jsprog::BuildAndRun("header project=JsParseRound version=15 major=1 order=rm js=1\ncode RoomCode\n" +
                                        assembler + "    exit.i\nend\nroom rm code=RoomCode\n");
    jsprog::ExpectNode(r, js,
                       "4294967297\n12\n-26\n77\nNaN\n255\n26\n0\n511\nNaN\n12\n1.2345678901234568e+29\n"
                       "144115188075855860\n-9007199254740992\n-Infinity\nNaN\n"
                       "Infinity\n-Infinity\nInfinity\n350\n0.5\nNaN\n-Infinity\n0\n"
                       "3\n-2\n3000000001\n-3000000000\n0\n-Infinity\nInfinity\n1e+300\nNaN\nInfinity\n");
}

}  // namespace
