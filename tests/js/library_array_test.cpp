#include <gtest/gtest.h>

#include "js/js_array.h"
#include "js/js_builtins.h"
#include "js/js_call.h"
#include "js_eval_util.h"

namespace {

using Arrays = jseval::Library;

TEST_F(Arrays, GenericMethodsMatchNode)
{
    ExpectNode({
        "[1,2,3].join()", "[1,2,3].join('-')", "[].join()", "[1,null,undefined,'x'].join()", "[[1,2],[3]].join(';')",
        "new Array(3).length", "new Array(1,2).length", "[1,2].push(3,4)", "[1,2,3].pop()", "[].pop()",
        "[1,2,3].shift()", "[].shift()", "[1,2].unshift(0)", "[1,2].unshift()", "[1,2,3].reverse()",
        "[1,2,3,4].reverse()", "[1,2,3,4].slice(1,3)", "[1,2,3,4].slice(-2)", "[1,2,3,4].slice(2,1)",
        "[1,2,3].splice(1,1)", "[1,2,3].splice(-1,1,7,8)", "[1,2,3,4,5].splice(1,3,9)", "[1,2,3].splice(0,0,5)",
        "[1,2].concat([3,4],[5])", "[].concat([])", "[1,2,3].toString()", "Array.isArray([])", "Array.isArray({})",
        "[1,2,3].indexOf(2)", "[1,2,3].indexOf('2')", "[1,2,3].lastIndexOf(1,10)",
        "[1,2,1].lastIndexOf(1)", "[1,2,1].lastIndexOf(1,1)", "[NaN].indexOf(NaN)", "[3,1,2].sort()",
        "[10,9,1].sort()", "[3,undefined,1].sort()", "['b','a','c'].sort()", "[3,1,2].sort(desc)",
        "[5,1,4,2,3,9,8,7,6,0].sort(desc)", "[1,2,3].every(isOdd)", "[1,3].every(isOdd)", "[].every(isOdd)",
        "[2,4].some(isOdd)", "[2,3].some(isOdd)", "[].some(isOdd)", "[1,2,3].map(twice)", "[1,2,3].filter(isOdd)",
        "[1,2,3].reduce(add)", "[].reduce(add,5)", "[1,2,3].reduce(add,10)", "[1,2,3].reduceRight(desc)",
        "[1,2,3].reduceRight(add,0)", "[1,2,3].forEach(twice)",
        // arrays of a length hold holes; join keeps the separators of holes
        "new Array(3)", "Array(2)", "new Array(3).join()", "Array(2).join('-')", "[1,,3].join()", "[1,,3].join('-')",
        "new Array(3).map(twice)", "Array.prototype.constructor",
        // positions and lengths convert as the language does
        "[1,2].join(undefined)", "[1,2].concat(3)", "[1,2].concat({}).length", "[1].concat(undefined,null)",
        "[1,2,3].slice(undefined)", "[1,2,3].slice(1,undefined)", "[1,2,3].slice(null)", "[1,2,3].slice(1,null)",
        "[1,2,3].slice(Infinity)", "[1,2,3].slice('1','2')", "[1,2,3].slice(-Infinity,1e10)", "[1,2,3].splice(null,1)",
        "[1,2,3].splice(0,Infinity)", "Array.prototype.join.call({})", "Array.prototype.slice.call({length:null})",
        "[1,2].hasOwnProperty(5)", "[1,2].hasOwnProperty(1)",
        // one argument that is not a number is an element; a negative start
        // counts from the end; holes sort after undefined; an undefined
        // compare function is the default order
        "Array('3')", "Array('x')", "[1,2,3].indexOf(1,-3)", "[1,2,3].lastIndexOf(3,-1)", "[1,2,3].indexOf(3,-1)",
        "['b',,'a'].sort()", "['b',,undefined,'a'].sort()", "[1,2].sort(undefined)", "[3,,undefined,1].sort(desc)",
        // a comparator's answer counts by its sign, fractions included;
        // reduce without an initial value needs an element; unshift and
        // sort are generic
        "[0.5,0.2,0.9].sort(desc)", "[1,2,3].sort(half)", "[].reduce(add)", "Array(3).reduceRight(add)",
        "Array.prototype.unshift.call({length:1},5)", "Array.prototype.sort.call({length:1})",
        // the default order compares numbers by their texts, every form of them
        "[1e21,-0,0,NaN,-Infinity,Infinity,1.5,-1.5,1e-7,123456789012,9007199254740993,-5,10,9,100,2,1e21].sort()",
        "[0.1,1e-7,-1e-7,5e-324,1.7976931348623157e308,-2,-10,true,null,'10',3].sort()",
    });
}

// Every method through "length" and on the store, with each argument
// position given each odd value, answers as node does. Left out, as their
// own rules: sort with a comparator that is not a function (the TypeError's
// text), splice with a start alone (deletes nothing, as ECMAScript 5 reads a
// missing deleteCount) and toLocaleString with arguments (it takes none).
TEST_F(Arrays, OddArgumentsMatchNode)
{
    const std::vector<std::string> odd = {"undefined", "null", "true", "-0", "NaN", "Infinity", "-Infinity", "-1", "1.5",
                                          "4294967296", "'3'", "'x'", "'\xc3\xa9'", "{}", "[]", "2", "0"};
    const char* const methods[] = {"join", "push", "pop", "shift", "unshift", "reverse", "slice", "splice",
                                   "concat", "indexOf", "lastIndexOf", "sort", "toString", "toLocaleString"};
    std::vector<std::string> lines;
    for (const std::string m : methods) {
        const std::string call = "[3,1,'b',2]." + m + "(";
        if (m != "splice")
            lines.push_back(call + ")");
        for (const std::string& a : odd) {
            if (m == "toLocaleString" || (m == "sort" && a != "undefined"))
                continue;
            if (m != "splice")
                lines.push_back(call + a + ")");
            for (const std::string& b : odd)
                lines.push_back(call + a + "," + b + ")");
        }
    }
    for (const std::string& a : odd)
        for (const char* form : {"new Array(", "Array(", "Array.isArray("})
            lines.push_back(form + a + ")");
    ExpectNode(lines);
}

// The Part's own answers where they differ from the language.
TEST_F(Arrays, DeviationsFromTheLanguage)
{
    ExpectRows({
        {"[1,,3].concat([4])", "[1,3,4]"},           // holes are dropped
        {"['😀','\\uffff'].sort()", "[\"\xef\xbf\xbf\",\"\xf0\x9f\x98\x80\"]"},  // UTF-8 byte order
        {"[1,2].sort('x')", "throw:TypeError:Could not call comparison function from Array.prototype.sort"},
        {"[1,2].map(1)", "throw:TypeError:Could not call comparison function from Array.prototype.map"},
        {"[1,2].reduceRight()", "throw:TypeError:Could not call comparison function from Array.prototype.reduceRight"},
        {"[1,,3].map(twice)", "[2,<hole>,6]"},
        {"Array.prototype.join.call({length:2,0:'a',1:'b'},'+')", "\"a+b\""},
        {"Array.prototype.join.call({length:4294967295})", "throw:RangeError:Invalid array length"},
    });
}

// A comparator or callback that pushes to the array or empties it
// reallocates or frees the store's slots under the method.
void PushWhileComparing(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue array = RValue_Unset();
    JS_Get(g_GlobalObject, &array, "victim");
    QVObjectBase* store = JS_ElementStore(array.pObj);
    for (int i = 0; i < 64; ++i)
        JS_ArrayStoreElement(store, store->slotCount, RValue_String("pushed"));
    *result = RValue_Real(argc > 1 ? JS_NumberOf(args[1]) - JS_NumberOf(args[0]) : 0);
}

void EmptyWhileCalled(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    RValue array = RValue_Unset();
    JS_Get(g_GlobalObject, &array, "victim");
    JS_ArraySetLength(array.pObj, 0);
    *result = RValue_Real(-1);
}

TEST_F(Arrays, CallbacksThatResizeTheArrayNeverReachFreedSlots)
{
    JS_SetMember(g_GlobalObject, "pushing", JS_ObjectValue(JS_NewBuiltinFunction(PushWhileComparing, 2, false)), 6);
    JS_SetMember(g_GlobalObject, "emptying", JS_ObjectValue(JS_NewBuiltinFunction(EmptyWhileCalled, 2, false)), 6);
    auto victim = [&](const char* line) {
        RValue v = RValue_Unset();
        F_JS_NewArray(&v, nullptr, nullptr, 0, nullptr);
        for (int i = 0; i < 20; ++i) {
            RValue s = RValue_String(std::to_string(i * 7 % 20).c_str());
            JS_ArrayStoreElement(JS_ElementStore(v.pObj), i, s);
            JS_Release(&s);
        }
        JS_SetMember(g_GlobalObject, "victim", v, 6);
        return Eval(line);
    };
    // the sort writes back every element it took, as node's does
    EXPECT_EQ(victim("victim.sort(emptying).length"), "20");
    EXPECT_NE(victim("victim.sort(pushing).length"), "20");
    for (const char* method : {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight"}) {
        std::string shown = victim((std::string("victim.") + method + "(emptying)").c_str());
        EXPECT_EQ(shown.find("throw"), std::string::npos) << method << " " << shown;
        EXPECT_EQ(Eval("victim.length"), "0") << method;
        victim((std::string("victim.") + method + "(pushing)").c_str());
    }
}

TEST_F(Arrays, AnArrayThatHoldsItselfJoinsItsOwnPlaceAsEmpty)
{
    RValue a = RValue_Unset();
    RValue items[2] = {RValue_Real(1), RValue_Real(2)};
    F_JS_NewArray(&a, nullptr, nullptr, 2, items);
    JS_ArrayStoreElement(JS_ElementStore(a.pObj), 2, a);
    JS_SetMember(g_GlobalObject, "self", a, 6);
    EXPECT_EQ(Eval("self.join()"), "\"1,2,\"");
    EXPECT_EQ(Eval("self.toString()"), "\"1,2,\"");
    EXPECT_EQ(Eval("[self,3].join('|')"), "\"1,2,|3\"");
}

TEST_F(Arrays, UnshiftMovesElementsAndKeepsTheirValues)
{
    EXPECT_EQ(Eval("['a','b'].unshift('x','y')"), "4");
    RValue a = RValue_Unset();
    RValue items[2] = {RValue_String("a"), RValue_String("b")};
    F_JS_NewArray(&a, nullptr, nullptr, 2, items);
    JS_Release(&items[0]);
    JS_Release(&items[1]);
    JS_SetMember(g_GlobalObject, "u", a, 6);
    EXPECT_EQ(Eval("u.unshift('x',1)"), "4");
    EXPECT_EQ(Eval("u"), "[\"x\",1,\"a\",\"b\"]");
}

}  // namespace
