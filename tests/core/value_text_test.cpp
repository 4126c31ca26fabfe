// Text form of values, including nested and self-containing arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/hook_table.h"
#include "core/memory_manager.h"
#include "core/rvalue.h"
#include "core/value_text.h"

namespace {

// Checks the text that RValue_TextForm builds for numbers, strings, nested arrays and objects, and
// the growing buffer behind Text_Append. TextOf copies the returned block into a std::string and
// frees it with VM_Free, showing a null result as "<null>" so that it cannot pass for empty text.
// Arrays and objects are expanded once within a call, which is what ends the recursion when an
// array contains itself. Objects get their text from a hook that the last test installs and
// removes.
std::string TextOf(const RValue& v)
{
    char* text = RValue_TextForm(&v);
    std::string s = text != nullptr ? text : "<null>";
    VM_Free(text);
    return s;
}

RValue Kind(uint32_t kind)
{
    RValue v = RValue_Undefined();
    v.kind = kind;
    return v;
}

void Put(RValue* a, int32_t index, double d)
{
    RValue v = RValue_Real(d);
    RValue_Set(a, &v, index);
}

}  // namespace

TEST(ValueText, ScalarsByKind)
{
    struct Case {
        const char* name;
        RValue value;
        const char* text;
    };
    // Whole reals print without decimals and others with two, so 0.126 rounds to 0.13. 1e19 is
    // whole but too large for an int64, and prints with decimals.
    const Case cases[] = {
        {"integral real", RValue_Real(3.0), "3"},
        {"negative integral real", RValue_Real(-12), "-12"},
        {"fractional real", RValue_Real(2.5), "2.50"},
        {"rounded real", RValue_Real(0.126), "0.13"},
        {"NaN", RValue_Real(NAN), "NaN"},
        {"huge real", RValue_Real(1e19), "10000000000000000000.00"},
        {"int32", RValue_Int32(-4), "-4"},
        {"int64", RValue_Int64(-5), "-5"},
        {"bool true", RValue_Bool(true), "1"},
        {"bool false", RValue_Bool(false), "0"},
        {"undefined", RValue_Undefined(), "undefined"},
        {"null object", Kind(VALUE_OBJECT), "null"},
        {"string without record", Kind(VALUE_STRING), ""},
        {"null kind", Kind(VALUE_NULL), ""},
        {"unset", RValue_Unset(), ""},
        {"vec3", Kind(VALUE_VEC3), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf(c.value), c.text);
    }
    RValue s = RValue_String("plain text");
    EXPECT_EQ(TextOf(s), "plain text");
    RValue_Clear(&s);
}

TEST(ValueText, ArraysPrintRowsInBraces)
{
    RValue a = RValue_Undefined();
    Put(&a, 0, 1);
    Put(&a, 1, 2);
    // Index 32000 is row 1, column 0, which starts the second pair of braces.
    Put(&a, 32000, 3);
    // A comma and a space follow each row, the last one included, which leaves two spaces before
    // the closing brace.
    EXPECT_EQ(TextOf(a), "{ { 1,2 }, { 3 },  }");
    RValue_Clear(&a);

    RValue empty = Kind(VALUE_ARRAY);
    EXPECT_EQ(TextOf(empty), "{  }");
}

TEST(ValueText, SelfContainingArrayPrintsInnerOccurrenceEmpty)
{
    RValue a = RValue_Undefined();
    Put(&a, 0, 1);
    RValue_Set(&a, &a, 1);
    EXPECT_EQ(TextOf(a), "{ { 1,{  } },  }");
    // A later, separate call expands the record again.
    EXPECT_EQ(TextOf(a), "{ { 1,{  } },  }");
    // Break the cycle so the record can be released.
    Put(&a, 1, 0);
    RValue_Clear(&a);
}

TEST(ValueText, AppendGrowsBufferAndKeepsItTerminated)
{
    // Null pointers and a capacity of 0 are a valid start; the first append allocates the block.
    char* start = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    std::string expected;
    for (int i = 0; i < 200; i++) {
        // Takes the addresses of all three variables, because growing may move the block, and
        // start and cursor must then move together.
        Text_Append(&cursor, &start, &capacity, "abc");
        expected += "abc";
    }
    EXPECT_EQ(std::string(start), expected);
    // The cursor rests on the terminator, so its distance from the start is the text length; the
    // capacity needs one byte more.
    EXPECT_EQ(cursor - start, static_cast<long>(expected.size()));
    EXPECT_GE(capacity, static_cast<int32_t>(expected.size()) + 1);
    // Appending null leaves the text as it is.
    Text_Append(&cursor, &start, &capacity, nullptr);
    EXPECT_EQ(std::string(start), expected);
    VM_Free(start);
}

TEST(ValueText, ObjectsUseTheInstalledToString)
{
    static int calls = 0;
    Hooks_Set(g_ValueHooks, &ValueHooks::objectToString, [](QVObjectBase*, RValue* out) {
        calls++;
        RValue_SetString(out, "[object]");
        return true;
    }, "javascript", "value text: objects");
    RValue obj = RValue_Undefined();
    obj.kind = VALUE_OBJECT;
    // A marker address that is never followed, since the hook ignores its object argument.
    obj.ptr = reinterpret_cast<void*>(0x1000);
    EXPECT_EQ(TextOf(obj), "[object]");
    // The same object twice in one call expands once.
    RValue a = RValue_Undefined();
    RValue_Set(&a, &obj, 0);
    RValue_Set(&a, &obj, 1);
    // The single conversion above already counted one call, so the counter starts again for the
    // array.
    calls = 0;
    // The second occurrence adds no text, but its separating comma stays.
    EXPECT_EQ(TextOf(a), "{ { [object], },  }");
    EXPECT_EQ(calls, 1);
    Hooks_ResetField(g_ValueHooks, &ValueHooks::objectToString);
    // Without the hook an object with a pointer gives empty text, while an object whose pointer is
    // null prints "null".
    EXPECT_EQ(TextOf(obj), "");
    RValue_Clear(&a);
}
