// Arrays in a JavaScript-mode game as the language has them: elements stored
// one by one or pushed are enumerated like literal ones, an index past the
// length is no property, the methods convert undefined, null and other
// odd positions as the language does and take undefined and null as values,
// and "01" names no element. A runtime value the language does not have
// (a pointer) still stops the game, with the method's name in the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_node_oracle.h"
#include "js_program_util.h"

namespace {

// One printed line: the JavaScript that prints it and the code that leaves
// the same text on the stack (the runner shows it).
struct ArrayRow {
    const char* js;
    const char* code;
};

// for (var k in V) s += k + "=" + V[k] + ";" over global V, leaving s on
// the stack; labels carry the tag.
std::string ForInText(const std::string& v, const std::string& tag)
{
    return "    str \"\"\n    pop.v.v global.s\n    push.v global." + v +
           "\n    js @@ForInIterator@@ 1\n    pop.v.v global.it\n"
           "next" + tag + ":\n    push.v global.it\n    js @@ForInIteratorGetNext@@ 1\n    pop.v.v global.k\n"
           "    push.v global.k\n    js @@typeof@@ 1\n    str undefined\n    set.v.v js_eq\n    bt done" + tag + "\n"
           "    push.v global.s\n    push.v global.k\n    add.v.v js\n    str \"=\"\n    add.v.v js\n"
           "    push.v global.k\n    push.v global." + v + "\n    push.v -10.#100000\n    add.v.v js\n"
           "    str \";\"\n    add.v.v js\n    pop.v.v global.s\n    b next" + tag + "\n"
           "done" + tag + ":\n    push.v global.it\n    js @@ForInIteratorDelete@@ 1\n    popz.v\n    push.v global.s\n";
}

TEST(JsArrayProgram, StoredElementsEnumerateAndMethodsConvertAsTheLanguage)
{
    const std::string forB1 = ForInText("b", "1"), forB2 = ForInText("b", "2");
    const ArrayRow rows[] = {
        // b = []; b[0] = 1; b[1] = 2: stored elements are enumerable
        {"var b = []; b[0] = 1; b[1] = 2; console.log(Object.keys(b).join());",
         "    js @@NewArray@@ 0\n    pop.v.v global.b\n"
         "    num 1\n    num 0\n    push.v global.b\n    pop.v.v -10.#100000\n"
         "    num 2\n    num 1\n    push.v global.b\n    pop.v.v -10.#100000\n"
         "    push.v global.b\n    method global.Object keys 1\n    pop.v.v global.ks\n    method global.ks join 0\n"},
        {"var s = ''; for (var k in b) s += k + '=' + b[k] + ';'; console.log(s);", forB1.c_str()},
        // and so are pushed ones
        {"b.push(3); console.log(Object.keys(b).join());",
         "    num 3\n    method global.b push 1\n    popz.v\n"
         "    push.v global.b\n    method global.Object keys 1\n    pop.v.v global.ks\n    method global.ks join 0\n"},
        {"s = ''; for (var k in b) s += k + '=' + b[k] + ';'; console.log(s);", forB2.c_str()},
        {"var u = [1]; u.unshift(0); console.log(Object.keys(u).join());",
         "    num 1\n    js @@NewArray@@ 1\n    pop.v.v global.u\n    num 0\n    method global.u unshift 1\n    popz.v\n"
         "    push.v global.u\n    method global.Object keys 1\n    pop.v.v global.ks\n    method global.ks join 0\n"},
        // an index past the length is no property
        {"console.log(String(5 in [1,2]));",
         "    num 5\n    num 2\n    num 1\n    js @@NewArray@@ 2\n    set.v.v js_in\n    conv.b.v\n    text\n"},
        {"console.log(String(1000000000 in [1,2]));",
         "    num 1000000000\n    num 2\n    num 1\n    js @@NewArray@@ 2\n    set.v.v js_in\n    conv.b.v\n    text\n"},
        {"console.log(String(1 in [1,2]));",
         "    num 1\n    num 2\n    num 1\n    js @@NewArray@@ 2\n    set.v.v js_in\n    conv.b.v\n    text\n"},
        {"var p = [1,2]; console.log(String(p.hasOwnProperty(5)));",
         "    num 2\n    num 1\n    js @@NewArray@@ 2\n    pop.v.v global.p\n    num 5\n"
         "    method global.p hasOwnProperty 1\n    text\n"},
        {"console.log(String(5 in new String('ab')));",
         "    num 5\n    str ab\n    push.v global.String\n    js @@new@@ 2\n    set.v.v js_in\n    conv.b.v\n    text\n"},
        // positions: undefined and null convert, an end left undefined is the length
        {"var c = [1,2,3]; console.log(c.slice(undefined).join());",
         "    num 3\n    num 2\n    num 1\n    js @@NewArray@@ 3\n    pop.v.v global.c\n"
         "    push.v builtin.undefined\n    method global.c slice 1\n    pop.v.v global.r\n    method global.r join 0\n"},
        {"console.log(c.slice(1, undefined).join());",
         "    push.v builtin.undefined\n    num 1\n    method global.c slice 2\n    pop.v.v global.r\n"
         "    method global.r join 0\n"},
        {"console.log(c.slice(null).join());",
         "    push.v builtin.null\n    method global.c slice 1\n    pop.v.v global.r\n    method global.r join 0\n"},
        {"console.log(c.slice(1, null).length);",
         "    push.v builtin.null\n    num 1\n    method global.c slice 2\n    push.v member.length\n    text\n"},
        {"console.log(c.slice(Infinity).length);",
         "    push.v global.Infinity\n    method global.c slice 1\n    push.v member.length\n    text\n"},
        {"console.log(c.splice(null, 1).join() + '|' + c.join());",
         "    num 1\n    push.v builtin.null\n    method global.c splice 2\n    pop.v.v global.r\n"
         "    method global.r join 0\n    str \"|\"\n    add.v.v js\n    method global.c join 0\n    add.v.v js\n"},
        {"console.log(String(Date.parse(undefined)));",
         "    push.v builtin.undefined\n    method global.Date parse 1\n    text\n"},
        {"console.log([].join.call({}));",
         "    js @@NewObject@@ 0\n    js @@NewArray@@ 0\n    push.v member.join\n"
         "    pop.v.v global.f\n    method global.f call 1\n"},
        // undefined and null are values: no separator, elements themselves
        {"var d = [1,2]; console.log(d.join(undefined));",
         "    num 2\n    num 1\n    js @@NewArray@@ 2\n    pop.v.v global.d\n"
         "    push.v builtin.undefined\n    method global.d join 1\n"},
        {"var e = [1].concat(undefined, null); console.log(typeof e[1]);",
         "    push.v builtin.null\n    push.v builtin.undefined\n    num 1\n    js @@NewArray@@ 1\n"
         "    pop.v.v global.one\n    method global.one concat 2\n    pop.v.v global.e\n"
         "    num 1\n    push.v global.e\n    push.v -10.#100000\n    js @@typeof@@ 1\n"},
        {"console.log(String(e[2]));", "    num 2\n    push.v global.e\n    push.v -10.#100000\n    text\n"},
        // "01" is a name, not element 1
        {"console.log(String(d['01']) + ' ' + d['1']);",
         "    str 01\n    push.v global.d\n    push.v -10.#100000\n    text\n    str \" \"\n    add.v.v js\n"
         "    str 1\n    push.v global.d\n    push.v -10.#100000\n    add.v.v js\n"},
    };
    std::string js, code;
    for (const ArrayRow& row : rows) {
        js += std::string(row.js) + "\n";
        code += std::string(row.code) + "    show\n";
    }
    // JSON.stringify writes every element, in the runtime's own JSON form
    code += "    push.v global.b\n    method global.JSON stringify 1\n    show\n";
    // splice with a start alone deletes nothing (ECMAScript 5's deleteCount
    // of undefined, where later editions delete to the end)
    code += "    num 3\n    num 2\n    num 1\n    js @@NewArray@@ 3\n    pop.v.v global.c\n"
            "    push.v builtin.null\n    method global.c splice 1\n    push.v member.length\n    text\n"
            "    str \"|\"\n    add.v.v js\n    method global.c join 0\n    add.v.v js\n    show\n";
    jsprog::Run r = jsprog::BuildAndRun("header project=JsArrays version=15 major=1 order=rm js=1\n"
                                        "code RoomCode\n" + code + "    exit.i\nend\nroom rm code=RoomCode\n");
    jsprog::ExpectNode(r, js,
                       "0,1\n0=1;1=2;\n0,1,2\n0=1;1=2;2=3;\n0,1\n"
                       "false\nfalse\ntrue\nfalse\nfalse\n"
                       "1,2,3\n2,3\n1,2,3\n0\n0\n1|2,3\nNaN\n\n"
                       "1,2\nundefined\nnull\nundefined 2\n",
                       "{ \"0\": 1.000000, \"1\": 2.000000, \"2\": 3.000000 }\n0|1,2,3\n");
}

// A pointer, which no script value of the language is, still ends the game
// with the reader's type error, now naming the method that read it.
TEST(JsArrayProgram, ARuntimeValueTheMethodCannotReadIsReportedUnderItsName)
{
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"    num 2\n    num 1\n    js @@NewArray@@ 2\n    pop.v.v global.a\n"
         "    push.v builtin.pointer_null\n    method global.a slice 1\n",
         "Array.prototype.slice argument 1 incorrect type"},
        {"    num 2\n    num 1\n    js @@NewArray@@ 2\n    pop.v.v global.a\n"
         "    push.v builtin.pointer_null\n    num 0\n    method global.a splice 2\n",
         "Array.prototype.splice argument 2 incorrect type"},
        {"    push.v builtin.pointer_null\n    str length\n    js @@NewObject@@ 2\n"
         "    js @@NewArray@@ 0\n    push.v member.join\n    pop.v.v global.f\n    method global.f call 1\n",
         "Array.prototype.join argument 1 incorrect type"},
        {"    push.v builtin.pointer_null\n    method global.Date parse 1\n", "Date.parse argument 1 incorrect type"},
    };
    for (const Case& c : cases) {
        jsprog::Run r = jsprog::BuildAndRun("header project=JsArrayErrors version=15 major=1 order=rm js=1\n"
                                            "code RoomCode\n" + std::string(c.code) +
                                            "    popz.v\n    print \"not reached\"\n    exit.i\nend\n"
                                            "room rm code=RoomCode\n");
        EXPECT_NE(r.all.find(c.message), std::string::npos) << r.all;
        EXPECT_EQ(r.output.find("not reached"), std::string::npos) << r.all;
    }
}

}  // namespace
