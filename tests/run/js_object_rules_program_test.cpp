// Language rules a JavaScript-mode game sees, row by row beside node
// --jitless on the same text: how fixed properties compare values when they
// are redefined, what new makes when a function's prototype is no object,
// and how the global number functions treat objects without a primitive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_expression_util.h"

namespace {

using namespace jsexpr;

const Value kObject = Global("Object");
const Value kObjectPrototype = Member(kObject, "prototype");

// Redefinitions of fixed properties compare values as the language does
// (NaN is NaN, -0 is not 0, true is true), a property holding undefined
// decides a store by its attributes, and new on a function whose prototype is no
// object gives an object inheriting from Object.prototype.
TEST(JsObjectRulesProgram, FixedPropertiesAndPrototypesFollowTheLanguage)
{
    const Value o = Global("o");
    auto define = [](const Value& target, const Value& desc) { return Method(kObject, "defineProperty", {target, Text("x"), desc}); };
    std::vector<Row> rows = {
        // freezing twice keeps a NaN member without a TypeError
        {{Assign("o", ObjectOf({{"n", Global("NaN")}})), Do(Method(kObject, "freeze", {o})), Do(Method(kObject, "freeze", {o}))},
         Member(o, "n"), "number:NaN"},
        // -0 over a fixed 0 is refused
        {{Assign("o", ObjectOf({})), Do(define(o, ObjectOf({{"value", Num("0")}})))}, define(o, ObjectOf({{"value", Num("-0")}})),
         "throws TypeError"},
        // a fixed boolean is the same value as itself: freezing the object
        // and redefining the property with it are no change
        {{Assign("o", ObjectOf({})), Do(define(o, ObjectOf({{"value", kTrue}})))},
         Joined({Method(kObject, "isFrozen", {Method(kObject, "freeze", {o})}), StrictEquals(define(o, ObjectOf({{"value", kTrue}})), o)}),
         "string:true,true"},
        // "writable" alone describes data: a fixed accessor refuses it, a
        // configurable one becomes a data property holding undefined
        {{Assign("o", ObjectOf({})), Do(define(o, ObjectOf({{"get", Function("function () {}", 0)}})))},
         define(o, ObjectOf({{"writable", kTrue}})), "throws TypeError"},
        {{Assign("o", ObjectOf({})), Do(define(o, ObjectOf({{"get", Function("function () {}", 0)}, {"configurable", kTrue}}))),
          Do(define(o, ObjectOf({{"writable", kTrue}})))},
         Joined({TypeOf(Member(Method(kObject, "getOwnPropertyDescriptor", {o, Text("x")}), "get")), TypeOf(Member(o, "x")),
                 Member(Method(kObject, "getOwnPropertyDescriptor", {o, Text("x")}), "writable")}),
         "string:undefined,undefined,true"},
        // a property holding undefined decides a store by its attributes as
        // any other: an inherited read-only one refuses it, an own writable
        // one takes it on an object closed to new properties
        {{Assign("p", ObjectOf({})), Do(define(Global("p"), ObjectOf({}))), Assign("c", Method(kObject, "create", {Global("p")})),
          Store(Global("c"), Text("x"), Num("5")), Assign("n", ObjectOf({{"x", kUndefined}})),
          Do(Method(kObject, "preventExtensions", {Global("n")})), Store(Global("n"), Text("x"), Num("5"))},
         Joined({Method(Global("c"), "hasOwnProperty", {Text("x")}), Member(Global("n"), "x")}), "string:false,5"},
        {{Assign("F", Function("function () {}", 0)), Store(Global("F"), Text("prototype"), Num("5")), Assign("o", New(Global("F"), {}))},
         Joined({StrictEquals(Method(kObject, "getPrototypeOf", {o}), kObjectPrototype), Plus(Text(""), o)}),
         "string:true,[object Object]"},
    };
    ExpectRows("JsFixedProperties", "script Empty cvl_Empty\ncode cvl_Empty entry=4\n    exit.i\n    push.v builtin.undefined\n    ret.v\nend\n",
               rows);
}

// isNaN, isFinite and parseInt's radix convert objects as every number
// conversion does: one whose valueOf and toString give no primitive is a
// TypeError, not an answer.
TEST(JsObjectRulesProgram, GlobalNumberFunctionsRefuseObjectsWithoutAPrimitive)
{
    const Value noPrimitive = ObjectOf({{"valueOf", Function("function () { return {}; }", 0)}, {"toString", Function("function () { return {}; }", 0)}});
    std::vector<Row> rows = {
        {{}, Call(Global("isNaN"), {noPrimitive}), "throws TypeError"},
        {{}, Call(Global("isFinite"), {noPrimitive}), "throws TypeError"},
        {{}, Call(Global("parseInt"), {Text("12"), noPrimitive}), "throws TypeError"},
        {{}, Joined({Call(Global("isNaN"), {ObjectOf({})}), Call(Global("isFinite"), {ArrayOf({Num("4")})}),
                     Call(Global("parseInt"), {Text("11"), ArrayOf({Num("2")})})}),
         "string:true,true,3"},
    };
    ExpectRows("JsGlobalNumberFunctions", "script RetObject cvl_RetObject\ncode cvl_RetObject entry=4\n    exit.i\n    js @@NewObject@@ 0\n    ret.v\nend\n",
               rows);
}

// A getter inherited from a prototype runs with this = the object read,
// through a member read and a computed one alike (it used to run on the
// prototype that holds it), and the in operator runs none.
TEST(JsObjectRulesProgram, AnInheritedGetterRunsOnTheObjectRead)
{
    const Value vec = Global("Vec");
    const Value getter = ObjectOf({{"get", Function("function () { return this.x * 2; }", 1)}});
    std::vector<Row> rows = {
        {{Assign("Vec", Function("function Vec(x) { this.x = x; }", 0)),
          Do(Method(kObject, "defineProperty", {Member(vec, "prototype"), Text("double"), getter})),
          Assign("v", New(vec, {Num("21")}))},
         Joined({Member(Global("v"), "double"), At(Global("v"), Text("double"))}), "string:42,42"},
        // asking whether a property is there runs no getter
        {{Do(Method(kObject, "defineProperty",
                    {Member(vec, "prototype"), Text("boom"), ObjectOf({{"get", Function("function () { throw \"boom\"; }", 2)}})}))},
         Binary(Text("boom"), "in", "set.v.v js_in\n    conv.b.v", Global("v")), "boolean:true"},
    };
    ExpectRows("JsInheritedGetter",
               "script Vec cvl_Vec\nscript Double cvl_Double\nscript Boom cvl_Boom\n"
               "code cvl_Boom entry=4\n    exit.i\n    str boom\n    js @@throw@@ 1\n    popz.v\n    exit.i\nend\n"
               "code cvl_Vec args=1 entry=4\n    exit.i\n    push.v builtin.argument0\n    this\n    pop.v.v member.x\n"
               "    push.v builtin.undefined\n    ret.v\nend\n"
               "code cvl_Double entry=4\n    exit.i\n    this\n    push.v member.x\n    num 2\n    mul.v.v js\n    ret.v\nend\n",
               rows);
}

// delete answers what it did: an array's length cannot go (false, and the
// length stays), while an index past an array's or an Arguments object's
// elements is no property, and deleting it succeeds.
TEST(JsObjectRulesProgram, DeleteAnswersWhatItDid)
{
    const Value a = Global("a");
    const Value three = ArrayOf({Num("1"), Num("2"), Num("3")});
    std::vector<Row> rows = {
        {{Assign("a", three)},
         Joined({Delete(a, "length"), Member(a, "length"), DeleteAt(a, Text("length")), DeleteAt(three, Num("5")),
                 Call(Function("function () { return delete arguments[9]; }", 0), {Num("1")}), DeleteAt(a, Num("1")),
                 Member(a, "length")}),
         "string:false,3,false,true,true,true,3"},
    };
    ExpectRows("JsDeleteAnswers",
               "script DeleteNine cvl_DeleteNine\n"
               "code cvl_DeleteNine entry=4\n    exit.i\n    num 9\n    push.v local.#100000\n    pop.v.v -10.#100000 t2=8\n"
               "    ret.v\nend\n",
               rows);
}

// Math.max and Math.min take +0 as larger than -0, whichever comes first.
TEST(JsObjectRulesProgram, MaxAndMinTellTheZerosApart)
{
    const Value math = Global("Math"), minus0 = Num("-0"), plus0 = Num("0"), one = Num("1");
    auto inverse = [&](const std::string& name, const Value& a, const Value& b) {
        return Binary(one, "/", "div.v.v js", Method(math, name, {a, b}));
    };
    ExpectRows("JsSignedZeros", "", {
        {{}, inverse("max", minus0, plus0), "number:Infinity"},
        {{}, inverse("max", plus0, minus0), "number:Infinity"},
        {{}, inverse("min", plus0, minus0), "number:-Infinity"},
        {{}, inverse("min", minus0, plus0), "number:-Infinity"},
    });
}

}  // namespace
