// Array.prototype.sort in a JavaScript-mode game: a comparator's answer
// counts by ToNumber (an object's valueOf, fractions), a comparator that
// throws leaves the array as it was, one that changes the array loses no
// element, and sorting finds the runs of its input: sorted, reversed,
// rising-then-falling, sawtooth and all-equal arrays cost about one
// comparator call per element, no shape more than about n log2 n, and
// equal keys keep their order. Debian's node runs the same program as the
// oracle (its comparator calls are the measure the counts are held to).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "js_node_oracle.h"
#include "js_program_rows.h"

namespace {

using jsrows::ArrayOf;
using jsrows::Expr;
using jsrows::Function;
using jsrows::Member;
using jsrows::Method;
using jsrows::Num;
using jsrows::Plus;
using jsrows::Text;
using jsrows::Var;

// function (a, b) { return b - a; }
const Function kDesc{"desc", 2, "function desc(a, b) { return b - a; }",
                     "    push.v builtin.argument1\n    push.v builtin.argument0\n    sub.v.v js\n    ret.v\n"};
// The answer is an object whose valueOf gives b - a (the inner function
// reads the outer one's parameters through its Arguments object).
const Function kBoxed{"boxed", 2, "function boxed(a, b) { return {valueOf: function () { return b - a; }}; }",
                      "    fn 2\n    str valueOf\n    js @@NewObject@@ 2\n    ret.v\n"};
const Function kBoxedValue{"boxedValue", 0, "", "    push.v -13.#257\n    push.v -13.#256\n    sub.v.v js\n    ret.v\n"};
const Function kThrower{"thrower", 0, "function thrower() { throw \"stop\"; }",
                        "    str stop\n    js @@throw@@ 1\n    popz.v\n    exit.i\n"};
// throws at its fifth call
const Function kLate{"late", 2, "function late(a, b) { if (++calls == 5) throw \"late\"; return a - b; }",
                     "    push.v global.calls\n    num 1\n    add.v.v js\n    pop.v.v global.calls\n    push.v global.calls\n"
                     "    num 5\n    set.v.v js_eq\n    bf go\n    str late\n    js @@throw@@ 1\n    popz.v\n    exit.i\ngo:\n"
                     "    push.v builtin.argument0\n    push.v builtin.argument1\n    sub.v.v js\n    ret.v\n"};
const Function kEmptying{"emptying", 2, "function emptying(a, b) { v.length = 0; return a - b; }",
                         "    num 0\n    push.v global.v\n    pop.v.v member.length\n"
                         "    push.v builtin.argument0\n    push.v builtin.argument1\n    sub.v.v js\n    ret.v\n"};
const Function kPushing{"pushing", 2, "function pushing(a, b) { if (w.length < 10) w.push(0); return a - b; }",
                        "    push.v global.w\n    push.v member.length\n    num 10\n    set.v.v js_lt\n    bf go\n"
                        "    num 0\n    push.v global.w\n    push.v global.w\n    push.v member.push\n    call.v 1\n    popz.v\ngo:\n"
                        "    push.v builtin.argument0\n    push.v builtin.argument1\n    sub.v.v js\n    ret.v\n"};
// sorts its own array again from inside (once)
const Function kNested{"nested", 2, "function nested(a, b) { if (++calls == 3) t.sort(); return b - a; }",
                       "    push.v global.calls\n    num 1\n    add.v.v js\n    pop.v.v global.calls\n    push.v global.calls\n"
                       "    num 3\n    set.v.v js_eq\n    bf go\n    push.v global.t\n    push.v global.t\n    push.v member.sort\n"
                       "    call.v 0\n    popz.v\ngo:\n    push.v builtin.argument1\n    push.v builtin.argument0\n    sub.v.v js\n"
                       "    ret.v\n"};

Expr Seven() { return ArrayOf({Num("5"), Num("3"), Num("8"), Num("1"), Num("9"), Num("2"), Num("7")}); }

// [3, 1, 2].sort(function (a, b) { return {valueOf: ...}; }) orders by the
// valueOf's answers, and fractional answers count by their sign (they used
// to be truncated: an object and 0.3 both counted as equal).
TEST(JsArraySortProgram, AComparatorsAnswerCountsByToNumber)
{
    jsrows::Program p({kDesc, kBoxed, kBoxedValue});
    p.Print(Method(ArrayOf({Num("3"), Num("1"), Num("2")}), "sort", {p.Fn("boxed")}));
    p.Print(Method(ArrayOf({Num("0.5"), Num("0.2"), Num("0.9"), Num("0.25")}), "sort", {p.Fn("desc")}));
    p.Print(Method(ArrayOf({Num("1.5"), Num("1.2"), Num("-0.7"), Num("1.25")}), "sort", {p.Fn("boxed")}));
    jsprog::ExpectNode(p.Run("JsSortAnswers"), p.Js(), "3,2,1\n0.9,0.5,0.25,0.2\n1.5,1.25,1.2,-0.7\n");
}

// Undefined elements go after the others and stay elements, own and
// enumerable: keys lists them (a sorted array's used to be hidden).
TEST(JsArraySortProgram, UndefinedElementsSortedToTheEndStayEnumerable)
{
    jsrows::Program p({kDesc});
    auto keys = [](const Expr& o) { return Method(Var("Object"), "keys", {o}); };
    p.Let("u", ArrayOf({Num("3"), jsrows::kUndefined, Num("1")}));
    p.Do(Method(Var("u"), "sort", {}));
    p.Print(Plus(Plus(Var("u"), Text(" ")), keys(Var("u"))));
    p.Let("w", ArrayOf({jsrows::kUndefined, Num("3"), jsrows::kUndefined, Num("1")}));
    p.Do(Method(Var("w"), "sort", {p.Fn("desc")}));
    p.Print(Plus(Plus(Var("w"), Text(" ")), keys(Var("w"))));
    jsprog::ExpectNode(p.Run("JsSortUndefined"), p.Js(), "1,3, 0,1,2\n3,1,, 0,1,2,3\n");
}

// A comparator (or an element's toString) that throws ends the sort with
// the array as it was; one that empties the array or pushes to it gets
// every element back in order (pushed ones after them); one that sorts
// the same array from inside leaves it sorted.
TEST(JsArraySortProgram, AComparatorThatThrowsOrChangesTheArrayLosesNoElement)
{
    jsrows::Program p({kThrower, kLate, kEmptying, kPushing, kNested});
    p.Let("calls", Num("0"));
    p.Let("s", Seven());
    p.Print(Method(Var("s"), "sort", {p.Fn("thrower")}));
    p.Print(Var("s"));
    p.Print(Method(Var("s"), "sort", {p.Fn("late")}));
    p.Print(Plus(Plus(Var("calls"), Text(" ")), Var("s")));
    p.Let("o", ArrayOf({Num("3"), jsrows::ObjectOf({{"toString", p.Fn("thrower")}}), Num("1")}));
    p.Print(Method(Var("o"), "sort", {}));
    p.Print(Plus(Plus(Plus(Text(""), Member(Var("o"), "length")), jsrows::At(Var("o"), Num("0"))), jsrows::At(Var("o"), Num("2"))));
    p.Let("v", Seven());
    p.Do(Method(Var("v"), "sort", {p.Fn("emptying")}));
    p.Print(Plus(Plus(Member(Var("v"), "length"), Text(" ")), Var("v")));
    p.Let("w", Seven());
    p.Do(Method(Var("w"), "sort", {p.Fn("pushing")}));
    p.Print(Plus(Plus(Member(Var("w"), "length"), Text(" ")), Var("w")));
    p.Let("calls", Num("0"));
    p.Let("t", Seven());
    p.Do(Method(Var("t"), "sort", {p.Fn("nested")}));
    p.Print(Var("t"));
    jsprog::ExpectNode(p.Run("JsSortChanges"), p.Js(),
                       "stop\n5,3,8,1,9,2,7\nlate\n5 5,3,8,1,9,2,7\nstop\n331\n"
                       "7 1,2,3,5,7,8,9\n10 1,2,3,5,7,8,9,0,0,0\n9,8,7,5,3,2,1\n");
}

// A loop for (i = from; i < n; i++) { body } over global i and n.
void Loop(jsrows::Program* p, const std::string& tag, const std::string& from, const std::string& bodyJs,
          const std::string& bodyCode)
{
    p->Statement("for (i = " + from + "; i < n; i++) { " + bodyJs + " }",
                 "    num " + from + "\n    pop.v.v global.i\nloop" + tag + ":\n    push.v global.i\n    push.v global.n\n"
                 "    set.v.v js_lt\n    bf done" + tag + "\n" + bodyCode +
                 "    push.v global.i\n    num 1\n    add.v.v js\n    pop.v.v global.i\n    b loop" + tag + "\ndone" + tag + ":\n");
}

// s = s * 16807 % 2147483647, left on the stack
const char* const kNextSeed = "    push.v global.s\n    num 16807\n    mul.v.v js\n    num 2147483647\n    mod.v.v js\n"
                              "    pop.v.v global.s\n    push.v global.s\n";

struct Shape {
    const char* name;
    const char* js;    // element i
    std::string code;  // the same, left on the stack
    int runs;          // the runs it is made of (0: no such shape)
};

// The calls of the "name calls bad" lines of a run's output.
std::map<std::string, double> Counts(const std::string& output)
{
    std::map<std::string, double> counts;
    std::istringstream in(output);
    std::string name;
    double calls = 0, bad = 0;
    while (in >> name >> calls >> bad)
        counts[name] = calls;
    return counts;
}

// Every shape of 5,000 numbers sorted with a comparator that counts its
// calls; each result is checked for order (and the keyed objects for
// stability) by the program itself. The counts are held to node's (at most
// half as many again) and to the bounds of a run-finding merge sort: one
// call per element to find the runs, one more per element for each halving
// of their number (sorted, reversed and all-equal input about n, rising
// then falling about 2n), any shape at most n log2 n.
// Rising-then-falling input used to take eighteen times node's calls,
// sawtooth four.
TEST(JsArraySortProgram, ShapesMadeOfRunsCostAboutOneCallPerElement)
{
    const int n = 5000;
    const Function count{"count", 2, "function count(a, b) { ++calls; return a - b; }",
                         "    push.v global.calls\n    num 1\n    add.v.v js\n    pop.v.v global.calls\n"
                         "    push.v builtin.argument0\n    push.v builtin.argument1\n    sub.v.v js\n    ret.v\n"};
    const Function byKey{"byKey", 2, "function byKey(p, q) { ++calls; return p.k - q.k; }",
                         "    push.v global.calls\n    num 1\n    add.v.v js\n    pop.v.v global.calls\n"
                         "    push.v builtin.argument0\n    push.v member.k\n    push.v builtin.argument1\n    push.v member.k\n"
                         "    sub.v.v js\n    ret.v\n"};
    const std::string i = "    push.v global.i\n", ni = "    push.v global.n\n    push.v global.i\n    sub.v.v js\n";
    const Shape shapes[] = {
        {"equal", "7", "    num 7\n", 1},
        {"tenkeys", "(s = s * 16807 % 2147483647) % 10", std::string(kNextSeed) + "    num 10\n    mod.v.v js\n", 0},
        {"distinct", "i * 7919 % n", i + "    num 7919\n    mul.v.v js\n    push.v global.n\n    mod.v.v js\n", 0},
        {"sorted", "i", i, 1},
        {"reversed", "n - i", ni, 1},
        {"organpipe", "Math.min(i, n - i)", ni + i + "    push.v global.Math\n    push.v global.Math\n    push.v member.min\n    call.v 2\n", 2},
        {"sawtooth", "i % 250", i + "    num 250\n    mod.v.v js\n", 20},
        {"random", "(s = s * 16807 % 2147483647)", kNextSeed, 0},
    };
    jsrows::Program p({count, byKey});
    p.Let("n", Num(std::to_string(n)));
    p.Let("s", Num("12345"));
    // a[i - 1] > a[i] counted into bad, for i from 1
    const std::string before = "    push.v global.i\n    num 1\n    sub.v.v js\n    push.v global.a\n    push.v -10.#100000\n";
    const std::string at = "    push.v global.i\n    push.v global.a\n    push.v -10.#100000\n";
    const std::string countBad = "    set.v.v js_gt\n    bf ok$\n    push.v global.bad\n    num 1\n    add.v.v js\n    pop.v.v global.bad\nok$:\n";
    auto tagged = [](std::string text, const std::string& tag) {
        for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$'))
            text.replace(at, 1, tag);
        return text;
    };
    int k = 0;
    for (const Shape& shape : shapes) {
        std::string tag = std::to_string(k++);
        p.Let("a", ArrayOf({}));
        Loop(&p, "f" + tag, "0", "a[i] = " + std::string(shape.js) + ";",
             shape.code + "    push.v global.i\n    push.v global.a\n    pop.v.v -10.#100000\n");
        p.Let("calls", Num("0"));
        p.Do(Method(Var("a"), "sort", {p.Fn("count")}));
        p.Let("bad", Num("0"));
        Loop(&p, "c" + tag, "1", "if (a[i - 1] > a[i]) bad++;", before + at + tagged(countBad, tag));
        p.Print(Plus(Plus(Plus(Text(shape.name), Text(" ")), Var("calls")), Plus(Text(" "), Var("bad"))));
    }
    // objects of ten keys keep their order among equal keys
    p.Let("a", ArrayOf({}));
    Loop(&p, "fo", "0", "a[i] = {k: (s = s * 16807 % 2147483647) % 10, i: i};",
         "    push.v global.i\n    str i\n" + std::string(kNextSeed) +
             "    num 10\n    mod.v.v js\n    str k\n    js @@NewObject@@ 4\n    push.v global.i\n    push.v global.a\n"
             "    pop.v.v -10.#100000\n");
    p.Let("calls", Num("0"));
    p.Do(Method(Var("a"), "sort", {p.Fn("byKey")}));
    p.Let("bad", Num("0"));
    const std::string member = "    push.v global.i\n    num 1\n    sub.v.v js\n    push.v global.a\n    push.v -10.#100000\n"
                               "    push.v member.$\n    push.v global.i\n    push.v global.a\n    push.v -10.#100000\n"
                               "    push.v member.$\n";
    Loop(&p, "co", "1", "if (a[i - 1].k > a[i].k || (a[i - 1].k == a[i].k && a[i - 1].i > a[i].i)) bad++;",
         tagged(member, "k") + "    set.v.v js_gt\n    bt worse\n" + tagged(member, "k") + "    set.v.v js_eq\n    bf fine\n" +
             tagged(member, "i") + "    set.v.v js_gt\n    bf fine\nworse:\n    push.v global.bad\n    num 1\n"
             "    add.v.v js\n    pop.v.v global.bad\nfine:\n");
    p.Print(Plus(Plus(Text("stable "), Var("calls")), Plus(Text(" "), Var("bad"))));

    jsprog::Run r = p.Run("JsSortShapes");
    EXPECT_EQ(r.status, 0) << r.all;
    std::map<std::string, double> ours = Counts(r.output);
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.substr(line.rfind(' ')), " 0") << "out of order: " << line;
    const double log2n = std::log2(n);
    for (const Shape& shape : shapes) {
        ASSERT_EQ(ours.count(shape.name), 1u) << r.all;
        double calls = ours[shape.name];
        EXPECT_LE(calls, shape.runs > 0 ? n * (1 + std::log2(shape.runs)) : n * log2n) << shape.name;
    }
    EXPECT_LE(ours["stable"], n * log2n);
    std::string node = jsprog::NodeOutput(p.Js());
    if (!node.empty()) {
        std::map<std::string, double> theirs = Counts(node);
        for (const auto& [name, calls] : ours) {
            ASSERT_EQ(theirs.count(name), 1u) << node;
            EXPECT_LE(calls, 1.5 * theirs[name]) << name << ": node calls " << theirs[name];
        }
    }
}

}  // namespace
