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

// Code that leaves v[k] on the stack, for global v and a number k.
std::string At(const std::string& v, const std::string& k)
{
    return "    num " + k + "\n    push.v global." + v + "\n    push.v -10.#100000\n";
}

// Code that stores the value on the stack as global `name`.
std::string Keep(const std::string& name) { return "    pop.v.v global." + name + "\n"; }

// String.fromCharCode(97, 0, last): a text holding the unit 0.
std::string TextWithZero(const std::string& last)
{
    return "    num " + last + "\n    num 0\n    num 97\n    method global.String fromCharCode 3\n";
}

// Searching starts where ToInteger of fromIndex says (a negative one counts
// from the end), an undefined compare function is the default order, the
// default order compares whole texts (the unit 0 included) and puts
// undefined and then holes last without calling a comparator on them, and
// one argument that is not a number is the only element of a new array.
TEST(JsArrayProgram, SearchStartsSortOrderAndTheArrayConstructorGiveTheLanguagesAnswers)
{
    const std::string setup =
        "    num 3\n    num 2\n    num 1\n    js @@NewArray@@ 3\n" + Keep("a") +
        "    num 1\n    num 2\n    num 1\n    js @@NewArray@@ 3\n" + Keep("b") +
        // h = new Array(5); h[0] = 3; h[1] = undefined; h[3] = 1; h[4] = 2, twice
        "    num 5\n    push.v global.Array\n    js @@new@@ 2\n" + Keep("h") +
        "    num 5\n    push.v global.Array\n    js @@new@@ 2\n" + Keep("g") +
        "    num 3\n    num 0\n    push.v global.h\n    pop.v.v -10.#100000\n"
        "    push.v builtin.undefined\n    num 1\n    push.v global.h\n    pop.v.v -10.#100000\n"
        "    num 1\n    num 3\n    push.v global.h\n    pop.v.v -10.#100000\n"
        "    num 2\n    num 4\n    push.v global.h\n    pop.v.v -10.#100000\n"
        "    num 3\n    num 0\n    push.v global.g\n    pop.v.v -10.#100000\n"
        "    push.v builtin.undefined\n    num 1\n    push.v global.g\n    pop.v.v -10.#100000\n"
        "    num 1\n    num 3\n    push.v global.g\n    pop.v.v -10.#100000\n"
        "    num 2\n    num 4\n    push.v global.g\n    pop.v.v -10.#100000\n";
    // the third unit of elements i and j of global v, "97,98" when sorted
    auto thirdUnits = [](const std::string& v, const std::string& i, const std::string& j) {
        return At(v, i) + Keep("x") + "    num 2\n    method global.x charCodeAt 1\n    text\n    str \",\"\n    add.v.v js\n" +
               At(v, j) + Keep("x") + "    num 2\n    method global.x charCodeAt 1\n    add.v.v js\n";
    };
    // v.join() + " " + (3 in v) + " " + (4 in v)
    auto joinAndHoles = [](const std::string& v) {
        return "    method global." + v + " join 0\n    str \" \"\n    add.v.v js\n"
               "    num 3\n    push.v global." + v + "\n    set.v.v js_in\n    conv.b.v\n    add.v.v js\n"
               "    str \" \"\n    add.v.v js\n"
               "    num 4\n    push.v global." + v + "\n    set.v.v js_in\n    conv.b.v\n    add.v.v js\n";
    };
    const std::string sortWithZeros = TextWithZero("97") + TextWithZero("98") + "    js @@NewArray@@ 2\n" + Keep("n") +
                                      "    method global.n sort 0\n    popz.v\n" + thirdUnits("n", "0", "1");
    const std::string sortWithObject = TextWithZero("97") + "    js @@NewObject@@ 0\n" + TextWithZero("98") +
                                       "    js @@NewArray@@ 3\n" + Keep("m") + "    method global.m sort 0\n    popz.v\n" +
                                       thirdUnits("m", "1", "2");
    const std::string sortHoles = "    method global.h sort 0\n    popz.v\n" + joinAndHoles("h");
    const std::string sortHolesWithComparator = "    fn 0\n    method global.g sort 1\n    popz.v\n" + joinAndHoles("g");
    const struct {
        std::string js, code;
    } rows[] = {
        {"console.log(a.indexOf(3, -1));", "    num -1\n    num 3\n    method global.a indexOf 2\n    text\n"},
        {"console.log(b.lastIndexOf(1, -1));", "    num -1\n    num 1\n    method global.b lastIndexOf 2\n    text\n"},
        {"console.log(a.indexOf(2, undefined));",
         "    push.v builtin.undefined\n    num 2\n    method global.a indexOf 2\n    text\n"},
        {"console.log(a.indexOf(2, 'x'));", "    str x\n    num 2\n    method global.a indexOf 2\n    text\n"},
        {"console.log(a.indexOf(2, {}));", "    js @@NewObject@@ 0\n    num 2\n    method global.a indexOf 2\n    text\n"},
        {"console.log(b.lastIndexOf(1, undefined));",
         "    push.v builtin.undefined\n    num 1\n    method global.b lastIndexOf 2\n    text\n"},
        {"console.log(b.lastIndexOf(1, null));",
         "    push.v builtin.null\n    num 1\n    method global.b lastIndexOf 2\n    text\n"},
        {"console.log(a.indexOf(1, -5));", "    num -5\n    num 1\n    method global.a indexOf 2\n    text\n"},
        {"console.log(b.lastIndexOf(1, -5));", "    num -5\n    num 1\n    method global.b lastIndexOf 2\n    text\n"},
        {"console.log(a.indexOf(3, '2'));", "    str 2\n    num 3\n    method global.a indexOf 2\n    text\n"},
        {"console.log(a.indexOf(1, Infinity));",
         "    push.v global.Infinity\n    num 1\n    method global.a indexOf 2\n    text\n"},
        {"console.log(b.lastIndexOf(2, Infinity));",
         "    push.v global.Infinity\n    num 2\n    method global.b lastIndexOf 2\n    text\n"},
        {"console.log([2, 1].sort(undefined).join());",
         "    num 1\n    num 2\n    js @@NewArray@@ 2\n" + Keep("d") + "    push.v builtin.undefined\n    method global.d sort 1\n" +
             Keep("d") + "    method global.d join 0\n"},
        {"var n = [String.fromCharCode(97, 0, 98), String.fromCharCode(97, 0, 97)].sort();"
         " console.log(n[0].charCodeAt(2) + ',' + n[1].charCodeAt(2));", sortWithZeros},
        {"var m = [String.fromCharCode(97, 0, 98), {}, String.fromCharCode(97, 0, 97)].sort();"
         " console.log(m[1].charCodeAt(2) + ',' + m[2].charCodeAt(2));", sortWithObject},
        {"var h = new Array(5); h[0] = 3; h[1] = undefined; h[3] = 1; h[4] = 2; h.sort();"
         " console.log(h.join() + ' ' + (3 in h) + ' ' + (4 in h));", sortHoles},
        {"var g = new Array(5); g[0] = 3; g[1] = undefined; g[3] = 1; g[4] = 2;"
         " g.sort(function (x, y) { return x - y; }); console.log(g.join() + ' ' + (3 in g) + ' ' + (4 in g));",
         sortHolesWithComparator},
        {"console.log(new Array('3').length + ' ' + new Array('x').length + ' ' + new Array('3')[0]);",
         "    str 3\n    push.v global.Array\n    js @@new@@ 2\n    push.v member.length\n    text\n    str \" \"\n    add.v.v js\n"
         "    str x\n    push.v global.Array\n    js @@new@@ 2\n    push.v member.length\n    add.v.v js\n"
         "    str \" \"\n    add.v.v js\n    str 3\n    push.v global.Array\n    js @@new@@ 2\n" + Keep("o") +
             At("o", "0") + "    add.v.v js\n"},
        {"console.log(Array('x')[0] + ' ' + Array(2).length);",
         "    str x\n    push.v global.Array\n    push.v global.Array\n    call.v 1\n" + Keep("o") + At("o", "0") +
             "    str \" \"\n    add.v.v js\n    num 2\n    push.v global.Array\n    push.v global.Array\n    call.v 1\n"
             "    push.v member.length\n    add.v.v js\n"},
    };
    std::string js = "var a = [1, 2, 3], b = [1, 2, 1];\n", code = setup;
    for (const auto& row : rows) {
        js += row.js + "\n";
        code += row.code + "    show\n";
    }
    jsprog::Run r = jsprog::BuildAndRun("header project=JsArraySearch version=15 major=1 order=rm js=1\n"
                                        "script Subtract cvl_Subtract\n"
                                        "code cvl_Subtract args=2 entry=4\n    exit.i\n    push.v builtin.argument0\n"
                                        "    push.v builtin.argument1\n    sub.v.v\n    ret.v\nend\n"
                                        "code RoomCode\n" + code + "    exit.i\nend\nroom rm code=RoomCode\n");
    jsprog::ExpectNode(r, js,
                       "2\n2\n1\n1\n1\n0\n0\n0\n-1\n2\n-1\n1\n1,2\n97,98\n97,98\n"
                       "1,2,3,, true false\n1,2,3,, true false\n1 1 3\nx 2\n");
}

// for (i = 0; i < n; i++) body, counting in global i; labels carry the tag.
std::string Loop(const std::string& tag, int n, const std::string& body)
{
    return "    num 0\n    pop.v.v global.i\nloop" + tag + ":\n    push.v global.i\n    num " + std::to_string(n) +
           "\n    set.v.v js_lt\n    bf done" + tag + "\n" + body +
           "    push.v global.i\n    num 1\n    add.v.v js\n    pop.v.v global.i\n    b loop" + tag + "\ndone" + tag + ":\n";
}

// v.indexOf(k) + "-" + v.lastIndexOf(k), appended to the text on the stack.
std::string FirstAndLast(const std::string& v, const std::string& k)
{
    return "    num " + k + "\n    method global." + v + " indexOf 1\n    add.v.v js\n    str -\n    add.v.v js\n"
           "    num " + k + "\n    method global." + v + " lastIndexOf 1\n    add.v.v js\n    str \" \"\n    add.v.v js\n";
}

// Runs of equal keys sort in one pass over them: 20,000 equal values (also
// behind one larger value), 100,000 values of 10 keys, 100,000 holes and a
// comparator that calls every pair equal all sort (a run of equal keys used
// to cost n^2/2 comparisons, minutes for these). A comparator that answers
// 1 once and then always -1 (so every partition is lopsided) still ends,
// and the array holds the same values afterwards.
TEST(JsArrayProgram, EqualKeysHolesAndAnAlwaysEqualComparatorSort)
{
    const char* const js =
        "var z = []; for (var i = 0; i < 20000; i++) z[i] = 0; z.sort();\n"
        "console.log(z.length + ' ' + z.indexOf(0) + '-' + z.lastIndexOf(0) + ' ');\n"
        "var t = []; for (i = 0; i < 100000; i++) t[i] = i * 7 % 10; t.sort();\n"
        "var s = ''; for (var k = 0; k < 10; k++) s += t.indexOf(k) + '-' + t.lastIndexOf(k) + ' '; console.log(s);\n"
        "var h = new Array(100000); h.sort(); console.log(h.length + ' ' + (0 in h) + ' ' + (99999 in h));\n"
        "var c = []; for (i = 0; i < 100000; i++) c[i] = i; c.sort(function () { return 0; });\n"
        "console.log(c[0] + ' ' + c[1] + ' ' + c[50000] + ' ' + c[99999] + ' ' + c.length);\n"
        "var y = []; for (i = 0; i < 20000; i++) y[i] = i == 0 ? 1 : 0; y.sort();\n"
        "console.log(y.indexOf(0) + '-' + y.lastIndexOf(0) + ' ' + y.indexOf(1) + ' ');\n"
        "var calls = 0, w = []; for (i = 0; i < 2000; i++) w[i] = i % 100;\n"
        "w.sort(function () { return ++calls == 1 ? 1 : -1; }); w.sort();\n"
        "console.log(w.length + ' ' + w.indexOf(0) + '-' + w.lastIndexOf(0) + ' ' + w.indexOf(99) + '-' + w.lastIndexOf(99) + ' ');\n";
    std::string code = "    js @@NewArray@@ 0\n" + Keep("z") +
                       Loop("z", 20000, "    num 0\n    push.v global.i\n    push.v global.z\n    pop.v.v -10.#100000\n") +
                       "    method global.z sort 0\n    popz.v\n"
                       "    push.v global.z\n    push.v member.length\n    text\n    str \" \"\n    add.v.v js\n" +
                       FirstAndLast("z", "0") + "    show\n";
    code += "    js @@NewArray@@ 0\n" + Keep("t") +
            Loop("t", 100000, "    push.v global.i\n    num 7\n    mul.v.v\n    num 10\n    mod.v.v\n"
                              "    push.v global.i\n    push.v global.t\n    pop.v.v -10.#100000\n") +
            "    method global.t sort 0\n    popz.v\n    str \"\"\n";
    for (int k = 0; k < 10; ++k)
        code += FirstAndLast("t", std::to_string(k));
    code += "    show\n";
    code += "    num 100000\n    push.v global.Array\n    js @@new@@ 2\n" + Keep("h") +
            "    method global.h sort 0\n    popz.v\n    push.v global.h\n    push.v member.length\n    text\n"
            "    str \" \"\n    add.v.v js\n    num 0\n    push.v global.h\n    set.v.v js_in\n    conv.b.v\n    add.v.v js\n"
            "    str \" \"\n    add.v.v js\n    num 99999\n    push.v global.h\n    set.v.v js_in\n    conv.b.v\n    add.v.v js\n"
            "    show\n";
    code += "    js @@NewArray@@ 0\n" + Keep("c") +
            Loop("c", 100000, "    push.v global.i\n    push.v global.i\n    push.v global.c\n    pop.v.v -10.#100000\n") +
            "    fn 0\n    method global.c sort 1\n    popz.v\n" + At("c", "0") + "    text\n";
    for (const char* i : {"1", "50000", "99999"})
        code += "    str \" \"\n    add.v.v js\n" + At("c", i) + "    add.v.v js\n";
    code += "    str \" \"\n    add.v.v js\n    push.v global.c\n    push.v member.length\n    add.v.v js\n    show\n";
    code += "    js @@NewArray@@ 0\n" + Keep("y") +
            Loop("y", 20000, "    num 0\n    push.v global.i\n    push.v global.y\n    pop.v.v -10.#100000\n") +
            "    num 1\n    num 0\n    push.v global.y\n    pop.v.v -10.#100000\n"
            "    method global.y sort 0\n    popz.v\n    str \"\"\n" + FirstAndLast("y", "0") +
            "    num 1\n    method global.y indexOf 1\n    add.v.v js\n    str \" \"\n    add.v.v js\n    show\n";
    code += "    num 0\n    pop.v.v global.calls\n    js @@NewArray@@ 0\n" + Keep("w") +
            Loop("w", 2000, "    push.v global.i\n    num 100\n    mod.v.v\n"
                            "    push.v global.i\n    push.v global.w\n    pop.v.v -10.#100000\n") +
            "    fn 1\n    method global.w sort 1\n    popz.v\n    method global.w sort 0\n    popz.v\n"
            "    push.v global.w\n    push.v member.length\n    text\n    str \" \"\n    add.v.v js\n" +
            FirstAndLast("w", "0") + FirstAndLast("w", "99") + "    show\n";
    jsprog::Run r = jsprog::BuildAndRun("header project=JsArraySortShapes version=15 major=1 order=rm js=1\n"
                                        "script Same cvl_Same\n"
                                        "script Lopsided cvl_Lopsided\n"
                                        "code cvl_Same args=2 entry=4\n    exit.i\n    num 0\n    ret.v\nend\n"
                                        // ++calls == 1 ? 1 : -1
                                        "code cvl_Lopsided args=2 entry=4\n    exit.i\n    push.v global.calls\n    num 1\n"
                                        "    add.v.v js\n    pop.v.v global.calls\n    push.v global.calls\n    num 1\n"
                                        "    set.v.v js_eq\n    bf minus\n    num 1\n    ret.v\nminus:\n    num -1\n    ret.v\nend\n"
                                        "code RoomCode\n" + code + "    exit.i\nend\nroom rm code=RoomCode\n");
    jsprog::ExpectNode(r, js,
                       "20000 0-19999 \n"
                       "0-9999 10000-19999 20000-29999 30000-39999 40000-49999 50000-59999 60000-69999 "
                       "70000-79999 80000-89999 90000-99999 \n"
                       "100000 false false\n0 1 50000 99999 100000\n0-19998 19999 \n2000 0-19 1980-1999 \n");
}

// An array refuses a length above its bound before it changes anything:
// after each refused call (splice, push, unshift, the length setter, an
// element store past the bound) the array is exactly as it was. The bound
// is the runtime's own (the language allows up to 2^32 - 1), so these lines
// are checked without node.
TEST(JsArrayProgram, ARefusedGrowthLeavesTheArrayAsItWas)
{
    // a = []; a[16777214] = 1: one element short of the bound
    std::string code = "    js @@NewArray@@ 0\n" + Keep("a") +
                       "    num 1\n    num 16777214\n    push.v global.a\n    pop.v.v -10.#100000\n";
    // a.length + " " + a[0] + " " + a[1] + " " + a[16777214] + " " + a[16777215]
    std::string state = "    push.v global.a\n    push.v member.length\n    text\n";
    for (const char* i : {"0", "1", "16777214", "16777215"})
        state += "    str \" \"\n    add.v.v js\n" + At("a", i) + "    add.v.v js\n";
    state += "    show\n";
    const char* const refused[] = {
        "    num 8\n    num 7\n    method global.a push 2\n",
        "    num 2\n    num 1\n    num 0\n    num 0\n    method global.a splice 4\n",
        "    num 2\n    num 1\n    num 0\n    num 16777214\n    method global.a splice 4\n",
        "    num 2\n    num 1\n    method global.a unshift 2\n",
        "    num 16777217\n    str length\n    push.v global.a\n    pop.v.v -10.#100000\n    num 0\n",
        "    num 5\n    num 16777216\n    push.v global.a\n    pop.v.v -10.#100000\n    num 0\n",
    };
    int n = 0;
    for (const char* call : refused) {
        std::string tag = std::to_string(n++);
        code += "    try c" + tag + " -1\n" + call + "    popz.v\n    print \"not refused\"\n    endtry\n    b after" + tag +
                "\nc" + tag + ":\n    catch\n    text\n    show\nafter" + tag + ":\n" + state;
    }
    // a splice that fits still works
    code += "    num 9\n    num 1\n    num 0\n    method global.a splice 3\n    popz.v\n" + state;
    jsprog::Run r = jsprog::BuildAndRun("header project=JsArrayRefusals version=15 major=1 order=rm js=1\n"
                                        "code RoomCode\n" + code + "    exit.i\nend\nroom rm code=RoomCode\n");
    std::string expected;
    for (int i = 0; i < n; ++i)
        expected += "RangeError: Invalid array length\n16777215 undefined undefined 1 undefined\n";
    expected += "16777215 9 undefined 1 undefined\n";
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, expected) << r.all;
}

// Object.seal and Object.freeze of an array keep its elements elements (each
// listed once) and Object.getOwnPropertyNames of an array lists "length"
// after the elements, before other names.
TEST(JsArrayProgram, SealedArraysKeepTheirElementsAndOwnNamesIncludeLength)
{
    // v = [1, 2]
    auto pair = [](const std::string& v) { return std::string("    num 2\n    num 1\n    js @@NewArray@@ 2\n") + Keep(v); };
    // Object.keys(v).join() after the call, then v.join() and v.length
    auto restricted = [&](const std::string& statics, const std::string& v) {
        return pair(v) + "    push.v global." + v + "\n    method global.Object " + statics + " 1\n    popz.v\n" +
               "    push.v global." + v + "\n    method global.Object keys 1\n" + Keep("x") + "    method global.x join 0\n" +
               "    str \" \"\n    add.v.v js\n    method global." + v + " join 0\n    add.v.v js\n    str \" \"\n    add.v.v js\n" +
               "    push.v global." + v + "\n    push.v member.length\n    add.v.v js\n";
    };
    const struct {
        std::string js, code;
    } rows[] = {
        {"var s = [1, 2]; Object.seal(s); console.log(Object.keys(s).join() + ' ' + s.join() + ' ' + s.length);",
         restricted("seal", "s")},
        {"var f = [1, 2]; Object.freeze(f); console.log(Object.keys(f).join() + ' ' + f.join() + ' ' + f.length);",
         restricted("freeze", "f")},
        {"console.log(Object.isExtensible(s) + ' ' + Object.isExtensible(f));",
         "    push.v global.s\n    method global.Object isExtensible 1\n    text\n    str \" \"\n    add.v.v js\n"
         "    push.v global.f\n    method global.Object isExtensible 1\n    add.v.v js\n"},
        {"var p = [1, 2]; console.log(Object.getOwnPropertyNames(p).join());",
         pair("p") + "    push.v global.p\n    method global.Object getOwnPropertyNames 1\n" + Keep("x") +
             "    method global.x join 0\n"},
        {"p.x = 3; console.log(Object.getOwnPropertyNames(p).join() + ' ' + Object.keys(p).join());",
         "    num 3\n    push.v global.p\n    pop.v.v member.x\n"
         "    push.v global.p\n    method global.Object getOwnPropertyNames 1\n" + Keep("x") +
             "    method global.x join 0\n    str \" \"\n    add.v.v js\n"
             "    push.v global.p\n    method global.Object keys 1\n" + Keep("x") + "    method global.x join 0\n    add.v.v js\n"},
        {"console.log(Object.getOwnPropertyNames([]).join());",
         "    js @@NewArray@@ 0\n    method global.Object getOwnPropertyNames 1\n" + Keep("x") + "    method global.x join 0\n"},
    };
    std::string js, code;
    for (const auto& row : rows) {
        js += row.js + "\n";
        code += row.code + "    show\n";
    }
    // "prototype" is named first, as the compiler does: member slot 0
    jsprog::Run r = jsprog::BuildAndRun("header project=JsArraySeal version=15 major=1 order=rm js=1\ncode RoomCode\n"
                                        "    push.v global.String\n    push.v member.prototype\n    popz.v\n" +
                                        code + "    exit.i\nend\nroom rm code=RoomCode\n");
    jsprog::ExpectNode(r, js, "0,1 1,2 2\n0,1 1,2 2\nfalse false\n0,1,length\n0,1,length,x 0,1,x\nlength\n");
}

}  // namespace
