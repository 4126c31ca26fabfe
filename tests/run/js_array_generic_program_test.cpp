// Array.prototype's methods in a JavaScript-mode game as the language has
// them: every method refuses an undefined or null receiver (nothing is
// written to the global object), the searching, callback and sorting
// methods work on strings, objects with a length and Arguments objects,
// reduce without an initial value refuses a receiver with no element, a
// callback's this is its thisArg (a primitive boxed, none the global
// object) and a comparator's answer counts by ToNumber. Debian's node runs
// the same program as the oracle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_node_oracle.h"
#include "js_program_rows.h"

namespace {

using jsrows::ArrayMethod;
using jsrows::ArrayOf;
using jsrows::At;
using jsrows::Call;
using jsrows::Expr;
using jsrows::Function;
using jsrows::In;
using jsrows::InstanceOf;
using jsrows::kGlobal;
using jsrows::kNull;
using jsrows::kUndefined;
using jsrows::Member;
using jsrows::Method;
using jsrows::Num;
using jsrows::ObjectOf;
using jsrows::Plus;
using jsrows::Same;
using jsrows::Text;
using jsrows::Typeof;
using jsrows::Var;

const Function kSame{"same", 1, "function same(x) { return x; }", "    push.v builtin.argument0\n    ret.v\n"};
const Function kTwice{"twice", 1, "function twice(x) { return x + x; }",
                      "    push.v builtin.argument0\n    push.v builtin.argument0\n    add.v.v js\n    ret.v\n"};
const Function kAdd{"add", 2, "function add(a, b) { return a + b; }",
                    "    push.v builtin.argument0\n    push.v builtin.argument1\n    add.v.v js\n    ret.v\n"};
const Function kIsOdd{"isOdd", 1, "function isOdd(x) { return x % 2 === 1; }",
                      "    push.v builtin.argument0\n    num 2\n    mod.v.v js\n    num 1\n    set.v.v js_seq\n    conv.b.v\n    ret.v\n"};
// s += i + ":" + x + ";"
const Function kCollect{"collect", 2, "function collect(x, i) { s += i + \":\" + x + \";\"; }",
                        "    push.v global.s\n    push.v builtin.argument1\n    add.v.v js\n    str \":\"\n    add.v.v js\n"
                        "    push.v builtin.argument0\n    add.v.v js\n    str \";\"\n    add.v.v js\n    pop.v.v global.s\n"
                        "    push.v builtin.undefined\n    ret.v\n"};
const Function kArgs{"args", 0, "function args() { return arguments; }", "    push.v local.#100000\n    ret.v\n"};
const Function kSelf{"self", 0, "function self() { return this; }", "    this\n    ret.v\n"};
// seen = this; return true
const Function kKeepThis{"keepThis", 0, "function keepThis() { seen = this; return true; }",
                         "    this\n    pop.v.v global.seen\n    num 1\n    num 1\n    set.v.v js_seq\n    conv.b.v\n    ret.v\n"};
const Function kDesc{"desc", 2, "function desc(a, b) { return b - a; }",
                     "    push.v builtin.argument1\n    push.v builtin.argument0\n    sub.v.v js\n    ret.v\n"};

// Every method of Array.prototype with this undefined or null (through
// call, apply and a plain call) throws TypeError before it reads or writes
// anything: push used to write element "0" and "length" into the global
// object.
TEST(JsArrayGenericProgram, EveryMethodRefusesAnUndefinedOrNullReceiver)
{
    jsrows::Program p({kSame});
    const char* const methods[] = {"toString", "toLocaleString", "concat", "join", "pop", "push", "reverse",
                                   "shift", "slice", "sort", "splice", "unshift", "indexOf", "lastIndexOf",
                                   "every", "some", "forEach", "map", "filter", "reduce", "reduceRight"};
    std::string expected;
    for (const char* m : methods) {
        // a callable first argument: only the receiver can be refused
        for (const Expr& receiver : {kNull, kUndefined}) {
            p.Print(Method(ArrayMethod(m), "call", {receiver, p.Fn("same")}));
            expected += "TypeError\n";
        }
    }
    p.Print(Method(ArrayMethod("push"), "apply", {kNull, ArrayOf({Text("leak")})}));
    p.Print(Method(ArrayMethod("splice"), "apply", {kUndefined, ArrayOf({Num("0"), Num("0"), Text("leak")})}));
    p.Let("plainPush", ArrayMethod("push"));
    p.Print(Call(Var("plainPush"), {Text("leak")}));
    p.Let("plainReverse", ArrayMethod("reverse"));
    p.Print(Call(Var("plainReverse"), {}));
    expected += "TypeError\nTypeError\nTypeError\nTypeError\n";
    // the global object holds no element and no length
    p.Print(Plus(Plus(Typeof(At(kGlobal, Text("0"))), Text(" ")), Typeof(Member(kGlobal, "length"))));
    expected += "undefined undefined\n";
    jsprog::ExpectNode(p.Run("JsArrayNoReceiver"), p.Js(), expected);
}

// The searching, callback and sorting methods (and unshift) read any object
// with a length through its index names: a string's characters, a plain
// object's members, an Arguments object's elements. Absent indices are
// skipped; a sort writes the sorted values, then undefined, then deletes
// what was absent.
TEST(JsArrayGenericProgram, MethodsWorkOnStringsObjectsWithALengthAndArgumentsObjects)
{
    jsrows::Program p({kSame, kTwice, kAdd, kIsOdd, kCollect, kArgs});
    auto on = [](const char* method, const Expr& receiver, const std::vector<Expr>& args) {
        std::vector<Expr> all{receiver};
        all.insert(all.end(), args.begin(), args.end());
        return Method(ArrayMethod(method), "call", all);
    };
    auto joined = [](const Expr& array) { return Method(ArrayMethod("join"), "call", {array}); };
    const Expr pair = ObjectOf({{"length", Num("2")}, {"0", Text("a")}, {"1", Text("b")}});
    const Expr odd = ObjectOf({{"length", Num("4")}, {"0", Num("1")}, {"1", Num("2")}, {"3", Num("3")}});
    p.Print(on("map", Text("ab"), {p.Fn("twice")}));
    p.Let("s", Text(""));
    p.Do(on("forEach", pair, {p.Fn("collect")}));
    p.Do(on("forEach", odd, {p.Fn("collect")}));
    p.Print(Var("s"));
    p.Print(on("indexOf", Text("abcb"), {Text("b")}));
    p.Print(on("lastIndexOf", Text("abcb"), {Text("b")}));
    p.Print(on("indexOf", odd, {Num("3")}));
    p.Print(on("lastIndexOf", odd, {Num("1"), Num("-2")}));
    p.Print(on("every", odd, {p.Fn("isOdd")}));
    p.Print(on("some", Text("24"), {p.Fn("isOdd")}));
    p.Print(on("filter", odd, {p.Fn("isOdd")}));
    p.Print(on("map", odd, {p.Fn("twice")}));
    p.Print(Member(on("map", odd, {p.Fn("twice")}), "length"));
    p.Print(In(Num("2"), on("map", odd, {p.Fn("twice")})));
    p.Print(on("reduce", Text("abc"), {p.Fn("add")}));
    p.Print(on("reduceRight", Text("abc"), {p.Fn("add")}));
    p.Print(on("reduce", odd, {p.Fn("add"), Num("10")}));
    // an object sorted in place: values, then undefined, then the absent
    // index deleted
    p.Let("o", ObjectOf({{"length", Num("5")}, {"0", Text("c")}, {"1", kUndefined}, {"2", Text("a")}, {"4", Text("b")}}));
    p.Print(Same(on("sort", Var("o"), {}), Var("o")));
    Expr state = Text("");
    for (const char* k : {"0", "1", "2", "3"})
        state = Plus(state, At(Var("o"), Num(k)));
    p.Print(Plus(Plus(state, In(Num("4"), Var("o"))), Member(Var("o"), "length")));
    p.Let("u", pair);
    p.Print(on("unshift", Var("u"), {Text("x"), Text("y")}));
    p.Print(joined(Var("u")));
    // Arguments objects
    p.Print(on("map", Call(p.Fn("args"), {Num("3"), Num("1"), Num("2")}), {p.Fn("twice")}));
    p.Print(on("filter", Call(p.Fn("args"), {Num("3"), Num("4"), Num("5")}), {p.Fn("isOdd")}));
    p.Print(on("indexOf", Call(p.Fn("args"), {Text("x"), Text("y")}), {Text("y")}));
    p.Print(on("reduce", Call(p.Fn("args"), {Num("1"), Num("2"), Num("3")}), {p.Fn("add")}));
    p.Print(joined(on("sort", Call(p.Fn("args"), {Num("3"), Num("1"), Num("2")}), {})));
    p.Let("a", Call(p.Fn("args"), {Num("1")}));
    p.Print(on("unshift", Var("a"), {Num("5")}));
    p.Print(joined(Var("a")));
    jsprog::ExpectNode(p.Run("JsArrayGeneric"), p.Js(),
                       "aa,bb\n0:a;1:b;0:1;1:2;3:3;\n1\n3\n3\n0\nfalse\nfalse\n1,3\n2,4,,6\n4\nfalse\nabc\ncba\n16\n"
                       "true\nabcundefinedfalse5\n4\nx,y,a,b\n6,2,4\n3,5\n1\n6\n1,2,3\n2\n5,1\n");
}

const Function kTwo{"two", 0, "function two() { return 2; }", "    num 2\n    ret.v\n"};
const Function kStop{"stop", 0, "function stop() { throw \"stop\"; }", "    str stop\n    js @@throw@@ 1\n    popz.v\n    exit.i\n"};

// A write the receiver refuses (a length with a getter and no setter, a
// frozen object) throws TypeError, as the language's methods write with
// [[Put]] that throws; they used to go on as if it had been written. A
// method ends at the first write that throws: a setter that throws leaves
// the later elements and the length unwritten. A String object's mutators
// go on without writing its locked length (the runtime's design).
TEST(JsArrayGenericProgram, ARefusedWriteThrowsAndEndsTheMethod)
{
    jsrows::Program p({kTwo, kStop});
    auto on = [](const char* method, const Expr& receiver, const std::vector<Expr>& args) {
        std::vector<Expr> all{receiver};
        all.insert(all.end(), args.begin(), args.end());
        return Method(ArrayMethod(method), "call", all);
    };
    auto define = [&](const char* name, const std::string& o, const char* kind, const char* f) {
        p.Do(Method(Var("Object"), "defineProperty", {Var(o), Text(name), ObjectOf({{kind, p.Fn(f)}})}));
    };
    auto state = [](const std::string& o) {
        return Plus(Plus(Method(ArrayMethod("join"), "call", {Var(o)}), Text("#")), Member(Var(o), "length"));
    };
    const std::vector<std::pair<const char*, std::vector<Expr>>> mutators = {
        {"push", {Text("x")}}, {"pop", {}}, {"shift", {}}, {"unshift", {Text("x")}}, {"splice", {Num("0"), Num("1"), Text("x")}}};
    for (const auto& [name, args] : mutators) {
        p.Let("g", ObjectOf({{"0", Text("a")}, {"1", Text("b")}}));
        define("length", "g", "get", "two");
        p.Print(on(name, Var("g"), args));
        p.Print(state("g"));
    }
    for (const auto& [name, args] : mutators) {
        p.Let("f", Method(Var("Object"), "freeze", {ObjectOf({{"0", Text("b")}, {"1", Text("a")}, {"length", Num("2")}})}));
        p.Print(on(name, Var("f"), args));
        p.Print(state("f"));
    }
    p.Let("f", Method(Var("Object"), "freeze", {ObjectOf({{"0", Text("b")}, {"1", Text("a")}, {"length", Num("2")}})}));
    p.Print(on("reverse", Var("f"), {}));
    p.Print(on("sort", Var("f"), {}));
    p.Print(state("f"));
    p.Let("t", ObjectOf({{"length", Num("0")}}));
    define("1", "t", "set", "stop");
    p.Print(on("push", Var("t"), {Text("x"), Text("y"), Text("z")}));
    p.Print(Plus(Plus(At(Var("t"), Num("0")), In(Num("2"), Var("t"))), Member(Var("t"), "length")));
    p.Let("s", Expr{"new String(\"ab\")", "    str ab\n    push.v global.String\n    js @@new@@ 2\n"});
    p.PrintOwn(on("push", Var("s"), {Text("p")}));
    p.PrintOwn(state("s"));
    const std::string refused = "TypeError\n";
    jsprog::ExpectNode(p.Run("JsArrayRefusedWrite"), p.Js(),
                       refused + "a,b#2\n" + refused + "a,#2\n" + refused + "b,#2\n" + refused + "x,a#2\n" + refused + "x,b#2\n" +
                           refused + "b,a#2\n" + refused + "b,a#2\n" + refused + "b,a#2\n" + refused + "b,a#2\n" + refused +
                           "b,a#2\n" + refused + refused + "b,a#2\nstop\nxfalse0\n",
                       "3\na,b#2\n");
}

// reduce and reduceRight without an initial value start from the first
// present element and refuse a receiver that has none; holes are absent
// (an array of a length, an element stored in the middle of one).
TEST(JsArrayGenericProgram, ReduceWithoutAnInitialValueRefusesAReceiverWithNoElement)
{
    jsrows::Program p({kAdd});
    const Expr empty = ArrayOf({});
    const Expr holes = {"new Array(3)", "    num 3\n    push.v global.Array\n    js @@new@@ 2\n"};
    for (const char* m : {"reduce", "reduceRight"}) {
        p.Print(Method(empty, m, {p.Fn("add")}));
        p.Print(Method(holes, m, {p.Fn("add")}));
        p.Print(Method(ArrayMethod(m), "call", {ObjectOf({{"length", Num("2")}}), p.Fn("add")}));
        p.Print(Method(empty, m, {p.Fn("add"), Num("7")}));
        p.Print(Method(holes, m, {p.Fn("add"), Num("7")}));
        p.Print(Method(ArrayOf({Text("x")}), m, {p.Fn("add")}));
    }
    // h = new Array(3); h[1] = "m": the one element is the result
    p.Let("h", holes);
    p.Do({"h[1] = \"m\"", "    str m\n    num 1\n    push.v global.h\n    pop.v.v -10.#100000\n    push.v builtin.undefined\n"});
    p.Print(Method(Var("h"), "reduce", {p.Fn("add")}));
    p.Print(Method(Var("h"), "reduceRight", {p.Fn("add"), Text("<")}));
    p.Print(Method(ArrayOf({Num("1"), Num("2"), Num("3")}), "reduceRight", {p.Fn("add"), Text("")}));
    // arrays are dense: a store past the length makes the indices between
    // undefined elements, which reduce starts from
    p.Let("d", ArrayOf({}));
    p.Do({"d[2] = \"z\"", "    str z\n    num 2\n    push.v global.d\n    pop.v.v -10.#100000\n    push.v builtin.undefined\n"});
    p.PrintOwn(Method(Var("d"), "reduce", {p.Fn("add")}));
    jsprog::ExpectNode(p.Run("JsArrayReduce"), p.Js(),
                       "TypeError\nTypeError\nTypeError\n7\n7\nx\n"
                       "TypeError\nTypeError\nTypeError\n7\n7\nx\n"
                       "m\n<m\n321\n",
                       "NaNz\n");
}

// A callback's this is its thisArg: an object itself, a primitive boxed
// afresh for each call, undefined, null or none the global object (sloppy
// code); reduce's callbacks and sort's comparator run with the global
// object too.
TEST(JsArrayGenericProgram, CallbacksGetTheirThisArgBoxedOrTheGlobalObject)
{
    jsrows::Program p({kSelf, kKeepThis, kAdd});
    p.Let("g", kGlobal);
    p.Let("r", Method(ArrayOf({Num("1"), Num("2")}), "map", {p.Fn("self"), Num("5")}));
    const Expr first = At(Var("r"), Num("0")), second = At(Var("r"), Num("1"));
    p.Print(Typeof(first));
    p.Print(InstanceOf(first, Var("Number")));
    p.Print(Plus(first, Num("1")));
    p.Print(Same(first, second));
    p.Print(Same(At(Method(ArrayOf({Num("1")}), "map", {p.Fn("self")}), Num("0")), Var("g")));
    p.Print(Same(At(Method(ArrayOf({Num("1")}), "map", {p.Fn("self"), kNull}), Num("0")), Var("g")));
    p.Print(Same(At(Method(ArrayOf({Num("1")}), "map", {p.Fn("self"), kUndefined}), Num("0")), Var("g")));
    p.Let("t", ObjectOf({{"k", Num("1")}}));
    p.Print(Same(At(Method(ArrayOf({Num("1")}), "map", {p.Fn("self"), Var("t")}), Num("0")), Var("t")));
    for (const char* m : {"forEach", "every", "some", "filter"}) {
        p.Do(Method(ArrayOf({Num("1")}), m, {p.Fn("keepThis"), Text("x")}));
        p.Print(Plus(Plus(Typeof(Var("seen")), Text(" ")), Var("seen")));
        p.Do(Method(ArrayOf({Num("1")}), m, {p.Fn("keepThis")}));
        p.Print(Same(Var("seen"), Var("g")));
    }
    p.Print(Same(Method(ArrayOf({Num("1"), Num("2")}), "reduce", {p.Fn("self")}), Var("g")));
    p.Print(Same(Method(ArrayOf({Num("1"), Num("2")}), "reduceRight", {p.Fn("self"), Num("0")}), Var("g")));
    p.Do(Method(ArrayOf({Num("2"), Num("1")}), "sort", {p.Fn("keepThis")}));
    p.Print(Same(Var("seen"), Var("g")));
    std::string expected = "object\ntrue\n6\nfalse\ntrue\ntrue\ntrue\ntrue\n";
    for (int i = 0; i < 4; ++i)
        expected += "object x\ntrue\n";
    expected += "true\ntrue\ntrue\n";
    jsprog::ExpectNode(p.Run("JsArrayCallbackThis"), p.Js(), expected);
}

// A script callback's locals start unset at every call, as a fresh call's
// do, though the calls of one method share their locals object.
TEST(JsArrayGenericProgram, CallbackLocalsStartUnsetAtEveryCall)
{
    // var seen; var r = typeof seen + ":" + x; seen = x; return r;
    const Function fresh{"fresh", 1, "function fresh(x) { var seen; var r = typeof seen + \":\" + x; seen = x; return r; }",
                         "    push.v local.#100001\n    js @@typeof@@ 1\n    str \":\"\n    add.v.v js\n"
                         "    push.v builtin.argument0\n    add.v.v js\n    pop.v.v local.#100002\n"
                         "    push.v builtin.argument0\n    pop.v.v local.#100001\n    push.v local.#100002\n    ret.v\n", 3};
    // var seen; if (typeof seen != "undefined") stale++; seen = a; return a - b;
    const Function freshOrder{"freshOrder", 2,
                              "function freshOrder(a, b) { var seen; if (typeof seen != \"undefined\") stale++; seen = a; "
                              "return a - b; }",
                              "    push.v local.#100001\n    js @@typeof@@ 1\n    str undefined\n    set.v.v js_eq\n    bt fine\n"
                              "    push.v global.stale\n    num 1\n    add.v.v js\n    pop.v.v global.stale\nfine:\n"
                              "    push.v builtin.argument0\n    pop.v.v local.#100001\n"
                              "    push.v builtin.argument0\n    push.v builtin.argument1\n    sub.v.v js\n    ret.v\n", 2};
    jsrows::Program p({fresh, freshOrder});
    p.Print(Method(ArrayOf({Text("a"), Text("b"), Text("c")}), "map", {p.Fn("fresh")}));
    p.Let("stale", Num("0"));
    p.Print(Method(ArrayOf({Num("3"), Num("1"), Num("2"), Num("5"), Num("4")}), "sort", {p.Fn("freshOrder")}));
    p.Print(Method(ArrayOf({Num("3"), Num("1"), Num("2")}), "reduce", {p.Fn("freshOrder")}));
    p.Print(Var("stale"));
    jsprog::ExpectNode(p.Run("JsArrayFreshLocals"), p.Js(), "undefined:a,undefined:b,undefined:c\n1,2,3,4,5\n0\n0\n");
}

}  // namespace

// An element defined with a getter and a setter runs them with this = the
// array (or Arguments object) through a number key as through its name,
// and the methods that read or move elements go through them (a number key
// used to give the accessor itself, a store replaced it without calling the
// setter, and unshift moved the accessor with its slot).
TEST(JsArrayGenericProgram, AnAccessorElementRunsOnTheArrayThroughEveryKey)
{
    const Function first{"first", 0, "function first() { return this[0]; }",
                         "    num 0\n    this\n    push.v -10.#100000\n    ret.v\n"};
    const Function keep{"keep", 1, "function keep(v) { seen = v; }",
                        "    push.v builtin.argument0\n    pop.v.v global.seen\n    push.v builtin.undefined\n    ret.v\n"};
    jsrows::Program p({first, keep, kArgs});
    const Expr accessor = ObjectOf({{"get", p.Fn("first")}, {"set", p.Fn("keep")}});
    p.Let("g", Call(p.Fn("args"), {Num("6"), Num("5")}));
    for (const char* name : {"a", "b", "c", "g"}) {
        if (name[0] != 'g')
            p.Let(name, ArrayOf({Num("6"), Num("5"), Num("4")}));
        p.Do(Method(Var("Object"), "defineProperty", {Var(name), Text("1"), accessor}));
    }
    p.Print(At(Var("a"), Num("1")));
    p.Print(Method(Var("a"), "lastIndexOf", {Num("6")}));
    p.Print(Method(Var("b"), "sort", {}));
    p.Statement("a[1] = 42;", "    num 42\n    num 1\n    push.v global.a\n    pop.v.v -10.#100000\n");
    p.Print(Var("seen"));
    p.Statement("a[\"1\"] = 43;", "    num 43\n    str \"1\"\n    push.v global.a\n    pop.v.v -10.#100000\n");
    p.Print(Var("seen"));
    p.Print(Var("a"));
    p.Print(Method(Var("c"), "unshift", {Num("9")}));
    p.Print(Plus(Plus(Var("c"), Text(" ")), Var("seen")));
    p.Statement("g[1] = 7;", "    num 7\n    num 1\n    push.v global.g\n    pop.v.v -10.#100000\n");
    p.Print(Var("seen"));
    jsprog::ExpectNode(p.Run("JsAccessorElement"), p.Js(), "6\n1\n4,4,6\n42\n43\n6,6,4\n4\n9,9,6,4 6\n7\n");
}
