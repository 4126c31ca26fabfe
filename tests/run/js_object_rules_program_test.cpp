// Language rules a JavaScript-mode game sees, row by row beside node
// --jitless on the same text: how fixed properties compare values when they
// are redefined and what new makes when a function's prototype is no object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_expression_util.h"

namespace {

using namespace jsexpr;

const Value kObject = Global("Object");
const Value kObjectPrototype = Member(kObject, "prototype");

// Redefinitions of fixed properties compare values as the language does
// (NaN is NaN, -0 is not 0), and new on a function whose prototype is no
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
        {{Assign("F", Function("function () {}", 0)), Store(Global("F"), Text("prototype"), Num("5")), Assign("o", New(Global("F"), {}))},
         Joined({StrictEquals(Method(kObject, "getPrototypeOf", {o}), kObjectPrototype), Plus(Text(""), o)}),
         "string:true,[object Object]"},
    };
    ExpectRows("JsFixedProperties", "script Empty cvl_Empty\ncode cvl_Empty entry=4\n    exit.i\n    push.v builtin.undefined\n    ret.v\nend\n",
               rows);
}

}  // namespace
