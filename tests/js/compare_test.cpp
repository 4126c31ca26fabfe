/*
 * Checks equality, ordering, typeof, instanceof and the text of errors. Where node and this
 * runtime agree, the inputs go to node as lines of text and the answers are compared row by row;
 * those tests are skipped when node is not installed. Where the two differ, or where the point is
 * an error report, the expected result is written out in the test. No script handler is active, so
 * a throw ends up in the list of reported errors, and the thrown value can still be read
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "js/js_call.h"
#include "js/js_compare.h"
#include "js/js_convert.h"
#include "js/js_error.h"
#include "js_test_util.h"

namespace {

// Names, not values: Value() turns each into a runtime value and the oracle must read it the same
// way. The prefix "s:" marks a string, so "1" is a number and "s:1" a text. The 21 names give 441
// pairs.
const char* const kValues[] = {
    "0", "-0", "NaN", "Infinity", "-Infinity", "1", "5", "s:1", "s:5", "s:", "s:abc", "s: 12 ", "s:0x10", "s:b",
    "true", "false", "null", "undefined", "objValueOf5", "objToStringAbc", "objPlain",
};

void Five(RValue* result, CInstance*, CInstance*, int, RValue*) { *result = RValue_Real(5); }
void Abc(RValue* result, CInstance*, CInstance*, int, RValue*) { *result = RValue_String("abc"); }
// Returning an object from valueOf or toString gives no primitive, which pushes the conversion on
// to the next method or, if none is left, to a TypeError.
void NewObject(RValue* result, CInstance*, CInstance*, int, RValue*) { *result = JS_ObjectValue(JS_NewObject()); }

void SetMethod(QVObjectBase* o, const char* name, JSNative f)
{
    JS_SetMember(o, name, JS_ObjectValue(JS_NewBuiltinFunction(f, 0, false)), JS_ATTR_DEFAULT);
}

// The value a name stands for; objects are made afresh for every use, as
// the oracle does.
RValue Value(const std::string& name)
{
    if (name == "undefined")
        return RValue_Undefined();
    // JavaScript null is an object value with a null pointer, distinct from undefined.
    if (name == "null")
        return JS_ObjectValue(nullptr);
    if (name == "true" || name == "false")
        return RValue_Bool(name == "true");
    if (name.rfind("obj", 0) == 0) {
        QVObjectBase* o = JS_NewObject();
        if (name == "objValueOf5")
            SetMethod(o, "valueOf", Five);
        if (name == "objToStringAbc") {
            // valueOf yields no primitive here, so the conversion has to fall through to toString
            // and "abc".
            SetMethod(o, "valueOf", NewObject);
            SetMethod(o, "toString", Abc);
        }
        return JS_ObjectValue(o);
    }
    // Everything after the two prefix characters is kept, so "s:" is the empty string and "s: 12 "
    // keeps its spaces.
    if (name.rfind("s:", 0) == 0)
        return RValue_String(name.c_str() + 2);
    return RValue_Real(std::stod(name == "NaN" ? "nan" : name == "Infinity" ? "inf" : name == "-Infinity" ? "-inf" : name));
}

class Compare : public jstest::Runtime {};

// ==, ===, < and typeof over every pair of the table, against node.
TEST_F(Compare, CrossProductMatchesTheOracle)
{
    if (!jstest::NodeAvailable())
        GTEST_SKIP() << "node is not installed";
    std::vector<std::string> lines;
    // The checking loops below must walk the pairs in this same order, since row is the one link
    // between a pair and its answer.
    for (const char* a : kValues)
        for (const char* b : kValues)
            lines.push_back(std::string(a) + "|" + b);
    std::vector<std::string> expected = jstest::Oracle("compare", lines);
    ASSERT_EQ(expected.size(), lines.size());
    size_t row = 0;
    for (const char* a : kValues) {
        for (const char* b : kValues) {
            // Both sides are made separately, so a pair such as objPlain with objPlain compares
            // two different objects and is not equal.
            RValue x = Value(a), y = Value(b);
            RValue eq = RValue_Real(0), lt = RValue_Real(0);
            ASSERT_EQ(JS_Equals(&eq, x, y), JS_DONE);
            ASSERT_EQ(JS_LessThan(&lt, x, y, true), JS_DONE);
            // The language leaves a comparison with NaN undefined; a result that is not a real
            // number therefore counts as not less.
            bool less = RValue_Kind(lt) == VALUE_REAL && lt.val != 0;
            char got[80];
            // The layout has to match the oracle's line. For 1 against "1" it is "1 0 0 number":
            // equal, not strictly equal, not less.
            std::snprintf(got, sizeof got, "%d %d %d %s", eq.val != 0 ? 1 : 0, JS_StrictEquals(x, y) ? 1 : 0, less ? 1 : 0,
                          JS_TypeofText(x));
            EXPECT_EQ(got, expected[row]) << a << " against " << b;
            JS_Release(&x);
            JS_Release(&y);
            ++row;
        }
    }
    // None of the pairs may leave an exception pending.
    EXPECT_FALSE(JS_ExceptionUnwinding());
}

TEST_F(Compare, StringOrderIsByCodePoint)
{
    // U+FF61 against U+1F600: by code point the first is smaller (UTF-16
    // order, which node uses, says the opposite).
    RValue a = RValue_String("\xef\xbd\xa1"), b = RValue_String("\xf0\x9f\x98\x80"), out = RValue_Real(0);
    // In UTF-16 the second character starts with the unit D83D, which is below FF61, so node
    // cannot serve as the oracle here. In UTF-8 the first bytes, EF and F0, already give the code
    // point order.
    ASSERT_EQ(JS_LessThan(&out, a, b, true), JS_DONE);
    EXPECT_EQ(out.val, 1.0);
    JS_Release(&a);
    JS_Release(&b);
}

TEST_F(Compare, ConversionThatFindsNoPrimitiveThrowsTypeError)
{
    QVObjectBase* o = JS_NewObject();
    SetMethod(o, "valueOf", NewObject);
    SetMethod(o, "toString", NewObject);
    RValue out = RValue_Real(0);
    // No handler runs in this test: the throw reports the unhandled exception.
    EXPECT_EQ(JS_Equals(&out, JS_ObjectValue(o), RValue_Real(1)), JS_FAILED);
    ASSERT_FALSE(jstest::Errors().empty());
    EXPECT_NE(jstest::Errors().back().find("Failed to convert left-hand-side of == to a primitive."), std::string::npos);
    ASSERT_TRUE(JS_IsObject(JS_ThrownValue()));
    // Despite the variable's name, this holds the error's name.
    RValue message = RValue_Unset();
    JS_Get(JS_ThrownValue().pObj, &message, "name");
    EXPECT_STREQ(RValue_GetString(&message), "TypeError");
    JS_Release(&message);
}

TEST_F(Compare, InstanceofWalksThePrototypeChain)
{
    RValue error = RValue_Unset();
    // A RangeError reaches Error.prototype one step further up than its own prototype, so a check
    // of the first link alone would miss it.
    JS_CreateErrorWithText("RangeError", "x", &error);
    RValue errorCtor = RValue_Unset();
    JS_Get(g_GlobalObject, &errorCtor, "Error");
    ASSERT_TRUE(JS_IsObject(errorCtor));
    EXPECT_EQ(JS_Function_HasInstance(errorCtor.pObj, error), 1);
    // A primitive on the left is simply no instance: the answer is 0, not an error.
    EXPECT_EQ(JS_Function_HasInstance(errorCtor.pObj, RValue_Real(3)), 0);
    // A prototype slot holding a number: the left side check answers 2.
    QVObjectBase* f = JS_NewBuiltinFunction(Five, 0, true);
    // The slot must exist before it is written directly.
    f->EnsureSlots(1);
    *f->GetSlotDirect(0) = RValue_Real(4);
    EXPECT_EQ(JS_Function_HasInstance(f, error), 2);
    // The function, the right-hand operand, comes first and the tested value second, the reverse
    // of how the expression is written.
    RValue args[2] = {JS_ObjectValue(f), error};
    RValue result = RValue_Undefined();
    F_JS_Instanceof(&result, nullptr, nullptr, 2, args);
    ASSERT_FALSE(jstest::Errors().empty());
    EXPECT_NE(jstest::Errors().back().find("Left-hand side of instanceof is not an object"), std::string::npos);
    JS_Release(&error);
}

TEST_F(Compare, ErrorToStringMatchesTheOracle)
{
    if (!jstest::NodeAvailable())
        GTEST_SKIP() << "node is not installed";
    struct Case { const char* kind; const char* message; };
    const Case kCases[] = {{"TypeError", "bad"}, {"Error", nullptr}, {"RangeError", ""}, {"SyntaxError", "x y"},
                           {"URIError", ""}, {"EvalError", "e"}, {"ReferenceError", "r"}};
    std::vector<std::string> lines;
    // A row is a JSON array such as ["TypeError","bad",null]. A null message stands for an error
    // made without one; the runtime side passes an empty text instead, and both must print just
    // the name.
    for (const Case& c : kCases)
        lines.push_back(std::string("[\"") + c.kind + "\"," + (c.message ? jstest::Json(c.message) : "null") + ",null]");
    std::vector<std::string> expected = jstest::Oracle("error_tostring", lines);
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        RValue e = RValue_Unset();
        JS_CreateErrorWithText(kCases[i].kind, kCases[i].message ? kCases[i].message : "", &e);
        RValue text = RValue_Unset();
        JS_Error_prototype_toString(&text, JS_AsInstance(e.pObj), nullptr, 0, nullptr);
        // The result is quoted as JSON because the oracle's answers come in that form.
        EXPECT_EQ(jstest::Json(RValue_GetString(&text)), expected[i]) << lines[i];
        JS_Release(&text);
        JS_Release(&e);
    }
}

// An error's name is writable: an empty one leaves the message alone in its
// text. The method itself reads any object; without one it throws.
TEST_F(Compare, ErrorNameIsWritable)
{
    RValue e = RValue_Unset();
    JS_CreateErrorWithText("Error", "m", &e);
    RValue empty = RValue_String("");
    // With the name empty the text is "m", without the colon that normally joins name and message.
    JS_Put(e.pObj, empty, "name", false);
    RValue text = RValue_Unset();
    JS_Error_prototype_toString(&text, JS_AsInstance(e.pObj), nullptr, 0, nullptr);
    EXPECT_STREQ(RValue_GetString(&text), "m");
    // any object has a text: a plain one that of its missing name and message
    RValue plain = JS_ObjectValue(JS_NewObject());
    RValue generic = RValue_Unset();
    JS_Error_prototype_toString(&generic, JS_AsInstance(plain.pObj), nullptr, 0, nullptr);
    EXPECT_STREQ(RValue_GetString(&generic), "Error");
    RValue none = RValue_Unset();
    // No self at all is the failing case, unlike the plain object above, whose missing name falls
    // back to "Error".
    JS_Error_prototype_toString(&none, nullptr, nullptr, 0, nullptr);
    ASSERT_FALSE(jstest::Errors().empty());
    EXPECT_NE(jstest::Errors().back().find("NoMessage"), std::string::npos);
    JS_Release(&generic);
    JS_Release(&text);
    JS_Release(&empty);
    JS_Release(&e);
}

}  // namespace
