// JSON text form and conversions: exact texts of the writer, Python's json
// module reading what json_encode writes, json_decode's wrapping rules, and
// containers that hold themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <json-c/json.h>

#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/ds_test_support.h"
#include "core/json/json_convert.h"
#include "core/json/json_text.h"

namespace {

// Builds maps and lists in the global registries, turns them into JSON text and back, and compares
// the result with fixed texts, with Python's json module, with printf and with the text of a
// json-c tree. Containers are known by integer id; one nested in another is a real number holding
// that id, with a mark bit in its kind telling map from list. The helpers here build and look up
// such values, so the tests can concentrate on the text.
class JsonTest : public DsTest {
protected:
    int32_t NewMap() { return g_DsMaps.Add(new CDS_Map()); }
    int32_t NewList() { return g_DsLists.Add(new CDS_List()); }
    // Clears both the key and the value after adding them, so callers can pass a fresh Text(...)
    // directly and have nothing left to release.
    static void Put(int32_t map, const char* key, RValue value)
    {
        RValue k = RValue_Undefined();
        RValue_InitString(&k, key);
        DsMap_Get(map)->Add(&k, &value);
        RValue_Clear(&k);
        RValue_Clear(&value);
    }
    static RValue Text(const char* text)
    {
        RValue v = RValue_Undefined();
        RValue_InitString(&v, text);
        return v;
    }
    // Without the mark the id would be an ordinary number; the mark is what makes the writer
    // follow it to a container. The id is not checked, which lets a test refer to a container that
    // was never added.
    static RValue Marked(int32_t id, uint32_t mark)
    {
        RValue v = RValue_Real(id);
        v.kind |= mark;
        return v;
    }
    // Returns a pointer into the map's own entry, so it must not be cleared by the caller or used
    // after the entry is gone. Null means the key is absent.
    static const RValue* Get(int32_t map, const char* key)
    {
        RValue k = Text(key);
        DsMapEntry* e = DsMap_Get(map)->Find(&k);
        RValue_Clear(&k);
        return e != nullptr ? &e->value : nullptr;
    }
};

TEST_F(JsonTest, WriterGivesTheExactTextForms)
{
    json_object* o = json_object_new_object();
    json_object_object_add(o, "r", json_object_new_double(1.5));
    json_object_object_add(o, "e", json_object_new_object());
    json_object_object_add(o, "l", json_object_new_array());
    json_object* a = json_object_new_array();
    json_object_array_add(a, json_object_new_int(3));
    json_object_array_add(a, nullptr);
    json_object_array_add(a, json_object_new_boolean(1));
    json_object_array_add(a, json_object_new_string("q\"/\\\b\t\n\r\f\x01\x7f\xc3\xa9"));
    json_object_object_add(o, "a", a);
    json_object_object_add(o, "big", json_object_new_double(1e300));
    std::string text = Json_ToText(o);
    // Adding a child hands it over to its parent, so this one call releases the whole tree,
    // including a.
    json_object_put(o);
    // Only the leading digits of 1e300 are exact; the rest is what "%lf" prints.
    char expectedBig[400];
    std::snprintf(expectedBig, sizeof expectedBig, "%lf", 1e300);
    EXPECT_EQ(text, std::string("{ \"r\": 1.500000, \"e\": { }, \"l\": [ ], \"a\": [ 3, null, true, "
                                "\"q\\\"\\/\\\\\\b\\t\\n\\r\\u000c\\u0001\x7f\xc3\xa9\" ], \"big\": ") +
                        expectedBig + " }");
}

TEST_F(JsonTest, EncodedMapsParseInPythonWithTheirNestedContainers)
{
    int32_t inner = NewMap();
    Put(inner, "k", Text("v"));
    int32_t list = NewList();
    RValue r = RValue_Real(2.25);
    DsList_Get(list)->Add(&r);
    RValue m = Marked(inner, KIND_MARK_DS_MAP);
    DsList_Get(list)->Add(&m);
    int32_t map = NewMap();
    Put(map, "list", Marked(list, KIND_MARK_DS_LIST));
    Put(map, "undef", RValue_Undefined());
    Put(map, "i64", RValue_Int64(5));
    Put(map, "text", Text("a\"b\n"));
    // A real key is named by its whole part, so 7.9 becomes the member "7".
    RValue key = RValue_Real(7.9);
    RValue value = RValue_Real(-3);
    DsMap_Get(map)->Add(&key, &value);
    std::string text = DsMap_ToJsonText(map);
    std::string oracle = RunPythonOracle(
        "import json, sys; d = json.loads(sys.stdin.read()); print(json.dumps(sorted(d.items())))", "<<\"EOF\"\n" + text + "\nEOF");
    // Python sorts the members, so the map's own order does not matter here. An int64 is written
    // as null and an undefined value as an empty object, and -3 comes back as -3.0 because reals
    // are written with decimals.
    EXPECT_EQ(oracle, "[[\"7\", -3.0], [\"i64\", null], [\"list\", [2.25, {\"k\": \"v\"}]], [\"text\", \"a\\\"b\\n\"], [\"undef\", {}]]\n")
        << text;
    // An unknown map id gives an empty text, unlike an existing empty map, which gives "{ }".
    EXPECT_EQ(DsMap_ToJsonText(9999), "");
}

// json_encode writes straight from the values; its text must be the one the
// json-c tree of the same map prints, numbers and repeated member names
// (1, 1.5 and "1" all name "1": first place, last value) included.
TEST_F(JsonTest, EncodedTextEqualsTheTreeText)
{
    int32_t inner = NewMap();
    Put(inner, "k", Text("v"));
    int32_t list = NewList();
    // Many of these sit at the edge of six decimals or of the range of a double: 1e-7 prints as
    // 0.000000, and -2.5e-7 keeps its sign as -0.000000.
    for (double d : {0.0, -0.0, 0.1, 1e-7, -2.5e-7, 123456789.125, 1e22, 1.7976931348623157e308, 5e-324,
                     0.0000005, 0.0000015, 2.0000005, -1e300}) {
        RValue v = RValue_Real(d);
        DsList_Get(list)->Add(&v);
    }
    int32_t map = NewMap();
    Put(map, "list", Marked(list, KIND_MARK_DS_LIST));
    Put(map, "inner", Marked(inner, KIND_MARK_DS_MAP));
    // No map with this id is added, so both ways of writing must treat a dangling reference alike.
    Put(map, "gone", Marked(9999, KIND_MARK_DS_MAP));
    Put(map, "undef", RValue_Undefined());
    Put(map, "bool", RValue_Bool(true));
    Put(map, "esc", Text("\x01/\"\t"));
    Put(map, "1", Text("string one"));
    for (double k : {1.0, 1.5, -0.25, 2.0, 1e300}) {
        RValue key = RValue_Real(k);
        RValue value = RValue_Real(k * 3);
        DsMap_Get(map)->Add(&key, &value);
    }
    // NaN and 1e300 have no whole part that fits an integer; the two writers must still agree on
    // their names.
    RValue nan = RValue_Real(std::nan(""));
    RValue one = RValue_Real(1);
    DsMap_Get(map)->Add(&nan, &one);
    std::string text = DsMap_ToJsonText(map);
    json_object* tree = DsMap_ToJson(map);
    EXPECT_EQ(text, Json_ToText(tree));
    json_object_put(tree);
    // The opening quote is part of the search, so a longer name that merely ends in 1 cannot
    // match.
    size_t first = text.find("\"1\": ");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("\"1\": ", first + 1), std::string::npos) << "one member per name: " << text;
    EXPECT_EQ(DsMap_ToJsonText(NewMap()), "{ }");
}

// Reals keep the "%lf" text of the C library, however many digits.
TEST_F(JsonTest, RealTextsAreThoseOfPrintf)
{
    // Includes values near a rounding tie in the sixth decimal, where scaling and rounding could
    // differ from printf, and 2^53+1, which a double can only hold as 9007199254740992.
    for (double d : {0.0, -0.0, 0.5, 0.0000005, 0.0000025, 0.0000035, 1.0 / 3, -2.675, 1e15 + 0.3, 9007199254740993.0,
                     1e300, -1.7976931348623157e308, 4.9e-324, 123.4564999999}) {
        std::string text;
        Json_WriteReal(d, &text);
        // The longest text is that of -1.7976931348623157e308: a sign, 309 digits, the point and
        // six decimals, 317 characters in all.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%lf", d);
        EXPECT_EQ(text, expected) << d;
    }
    std::string special;
    for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        Json_WriteReal(d, &special);
    // Json_WriteReal appends to its string, so the three calls leave their texts joined; the loop
    // above starts a new string each time for the same reason.
    EXPECT_EQ(special, "NaN" "Infinity" "-Infinity");
}

TEST_F(JsonTest, ContainersThatHoldThemselvesEndInNull)
{
    int32_t map = NewMap();
    Put(map, "self", Marked(map, KIND_MARK_DS_MAP));
    int32_t list = NewList();
    RValue self = Marked(list, KIND_MARK_DS_LIST);
    DsList_Get(list)->Add(&self);
    Put(map, "list", Marked(list, KIND_MARK_DS_LIST));
    // A container met again inside itself is written as null, both directly in the map and within
    // the nested list. Without that stop the writer would recurse without end.
    EXPECT_EQ(DsMap_ToJsonText(map), "{ \"self\": null, \"list\": [ null ] }");
}

TEST_F(JsonTest, DecodeWrapsTextsThatAreNotObjects)
{
    int32_t word = Json_DecodeText("  hello ");
    ASSERT_GE(word, 0);
    // The text is kept whole under "default", with its outer blanks.
    EXPECT_STREQ(RValue_GetString(Get(word, "default")), "  hello ");
    int32_t numbers = Json_DecodeText(" [1, 2.5, null] ");
    ASSERT_GE(numbers, 0);
    const RValue* marked = Get(numbers, "default");
    ASSERT_TRUE(marked->kind & KIND_MARK_DS_LIST);
    CDS_List* list = DsList_Get(static_cast<int32_t>(marked->val));
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->GetItem(1)->val, 2.5);
    EXPECT_EQ(list->GetItem(2)->val, 0.0);  // a null element becomes 0
    int32_t object = Json_DecodeText("{\"a\": null, \"b\": true, \"c\": {\"d\": \"e\"}}");
    ASSERT_GE(object, 0);
    // A null member is left out of the map, while a null element in a list has to keep its place
    // and becomes 0.
    EXPECT_EQ(Get(object, "a"), nullptr);
    EXPECT_EQ(Get(object, "b")->val, 1.0);
    EXPECT_TRUE(Get(object, "c")->kind & KIND_MARK_DS_MAP);
    // A broken object is tried once more as a string; booleans come back as reals.
    int32_t broken = Json_DecodeText("{ oops");
    ASSERT_GE(broken, 0);
    EXPECT_STREQ(RValue_GetString(Get(broken, "default")), "{ oops");
    // This text has quotes of its own, so the second try as a string fails as well, and -1 is
    // returned instead of a map id.
    EXPECT_EQ(Json_DecodeText("{\"a\": \"x\" \"}"), -1);
    EXPECT_EQ(DsMap_ToJsonText(object), "{ \"b\": 1.000000, \"c\": { \"d\": \"e\" } }");
}

}  // namespace
