// The direct reader of plain JSON objects against json-c plus the tree
// conversion: every text it reads must give the same containers (ids, key
// order, value kinds and bits), and every text it gives up on must leave
// nothing behind, so json_decode's general path starts from the same state.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/ds_test_support.h"
#include "core/json/json_convert.h"
#include "core/json/json_decode_strict.h"
#include "test_dirs.h"

namespace {

// A readable dump of a container tree in walk order: ids, kinds, texts and
// the exact bits of every number.
void DumpValue(const RValue* v, std::string* out);

void DumpMap(int32_t id, std::string* out)
{
    const CDS_Map* map = DsMap_Get(id);
    ASSERT_NE(map, nullptr);
    *out += "map" + std::to_string(id) + "{";
    for (CDS_Map::Node* n = map->First(); n != nullptr; n = map->Next(n)) {
        const DsMapEntry* e = CDS_Map::EntryOf(n);
        DumpValue(&e->key, out);
        *out += ":";
        DumpValue(&e->value, out);
        *out += ",";
    }
    *out += "}";
}

void DumpValue(const RValue* v, std::string* out)
{
    if (v->kind & KIND_MARK_DS_MAP) {
        DumpMap(static_cast<int32_t>(v->val), out);
        return;
    }
    if (v->kind & KIND_MARK_DS_LIST) {
        const CDS_List* list = DsList_Get(static_cast<int32_t>(v->val));
        ASSERT_NE(list, nullptr);
        *out += "list" + std::to_string(static_cast<int32_t>(v->val)) + "[";
        for (int32_t i = 0; i < list->Count(); ++i) {
            DumpValue(list->GetItem(i), out);
            *out += ",";
        }
        *out += "]";
        return;
    }
    *out += "k" + std::to_string(v->kind) + "f" + std::to_string(v->flags) + "=";
    if (RValue_Kind(*v) == VALUE_STRING) {
        const char* text = RValue_GetString(v);
        *out += "\"" + std::string(text != nullptr ? text : "(null)") + "\"";
    } else {
        uint64_t bits;
        std::memcpy(&bits, &v->val, sizeof bits);
        *out += std::to_string(bits);
    }
}

class JsonDecodeStrictTest : public DsTest {
protected:
    // Compares the reader with json-c on one text; true when the reader took it.
    bool Compare(const std::string& text)
    {
        SCOPED_TRACE(text.substr(0, 200));
        int32_t id = -1;
        const bool taken = Json_DecodeStrict(text.c_str(), &id);
        std::string ours;
        if (taken)
            DumpMap(id, &ours);
        Ds_DestroyAll();
        if (!taken) {
            // nothing was left: the next map takes the first id
            EXPECT_EQ(g_DsMaps.Add(new CDS_Map()), 0);
            EXPECT_EQ(g_DsLists.Add(new CDS_List()), 0);
            Ds_DestroyAll();
            return false;
        }
        const int32_t theirs = Json_ObjectTextToDsMap(text.c_str());
        EXPECT_EQ(theirs, id);
        std::string expected;
        if (theirs >= 0)
            DumpMap(theirs, &expected);
        Ds_DestroyAll();
        EXPECT_EQ(ours, expected);
        return true;
    }
};

TEST_F(JsonDecodeStrictTest, ReadsPlainObjectsAsJsonC)
{
    const char* texts[] = {
        "{}",
        " \t\r\n{ }\n",
        R"({"a": 1, "b": [], "c": {}, "d": [[], [{}]], "": ""})",
        R"({"ints": [0, -0, 7, -7, 123456789012345678, -123456789012345678]})",
        R"({"reals": [0.0, -0.0, 0.1, 1.5, -2.25e3, 1E+2, 5e-1, 1e308, 4.9e-324, 2.2250738585072014e-308]})",
        R"({"lits": [true, false, null], "t": true, "f": false, "n": null, "after": 1})",
        R"({"utf8": "hé ✓ 😀"})",
        "{\"bad\": \"\xff\xfe\x80\", \"del\": \"\x7f\"}",
        R"({"n": null, "m": null, "x": {"n": null}})",
        R"({"k1": 1, "k2": 2, "k3": 3, "k4": 4, "k5": 5, "k6": 6, "k7": 7, "k8": 8, "k9": 9, "k10": 10})",
        R"({"s": "some text / with * odd # characters ' and ` marks"})",
        R"({"nested": {"a": {"b": {"c": [1, [2, [3, {"d": null}]]]}}}})",
    };
    for (const char* t : texts)
        EXPECT_TRUE(Compare(t)) << t;
}

// Texts outside the plain form are left to json-c, which reads some of them
// (lenient forms) and refuses others.
TEST_F(JsonDecodeStrictTest, GivesUpOnOtherForms)
{
    const char* texts[] = {
        R"({"a": "x\"y"})",                         // escapes
        R"({"a": "x\u0041"})",
        "{\"a\": \"tab\there\"}",                    // control bytes
        R"({"a": 1, "a": 2})",                      // repeated names
        R"({"a": null, "b": 2, "a": 3})",
        R"({"a": 1, "b": 2, "a": null})",
        R"({"a": null, "a": null})",
        R"({"a": [1, 2, {"b": 1, "b": [1]}]})",      // repeated inside, after containers were made
        R"({"a": 1,})",                             // trailing commas
        R"({"a": [1, 2,]})",
        R"({'a': 1})",                              // other quotes
        R"({"a": 'x'})",
        R"({a: 1})",
        R"({"a": True})",                           // literals in other cases
        R"({"a": NULL})",
        R"({"a": NaN})",
        R"({"a": Infinity})",
        R"({"a": -Infinity})",
        R"({"a": 01})",                             // numbers outside the standard form
        R"({"a": .5})",
        R"({"a": 1.})",
        R"({"a": +1})",
        R"({"a": 1e})",
        R"({"a": 1234567890123456789})",
        R"({"a": 1e400})",
        R"({"a": 1e-400})",
        R"({"a": 1 /* comment */})",                // comments
        R"({"a": 1} // comment)",
        R"({"a": 1} {"b": 2})",                     // more after the object
        R"({"a": 1} x)",
        "\v{\"a\": 1}",                             // other white space
        "{\"a\":\f1}",
        R"([1, 2])",                                // not an object
        R"("text")",
        "",
        R"({"a": 1)",                               // unterminated
        R"({"a": [1, 2)",
        R"({"a": "x)",
        R"({"a" 1})",
        R"({"a": 1 "b": 2})",
    };
    for (const char* t : texts)
        EXPECT_FALSE(Compare(t)) << t;
}

// json-c stops at 32 levels; the reader takes shallow texts only.
TEST_F(JsonDecodeStrictTest, NestingDepth)
{
    for (int depth = 1; depth <= 34; ++depth) {
        std::string text = "{\"a\": " + std::string(static_cast<size_t>(depth - 1), '[') +
                           std::string(static_cast<size_t>(depth - 1), ']') + "}";
        if (depth == 1)
            text = "{\"a\": 1}";
        EXPECT_EQ(Compare(text), depth <= 24) << depth;
    }
}

// json_decode itself: a plain object and a text the reader leaves alone
// give their maps at the same ids.
TEST_F(JsonDecodeStrictTest, DecodeTakesBothPaths)
{
    EXPECT_EQ(Json_DecodeText(R"({"a": {"b": [1]}})"), 0);
    EXPECT_EQ(Json_DecodeText(R"({"a": {"b": [1]}, 'c': 1})"), 2);
    EXPECT_EQ(g_DsLists.Add(new CDS_List()), 2);
}

TEST_F(JsonDecodeStrictTest, FuzzCorpus)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TestSourceDir()) / "fuzz" / "corpus" / "json";
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Compare(text.str());
    }
}

// Random documents, and the same documents with bytes changed, dropped or
// repeated: whatever the reader takes must read as json-c reads it.
TEST_F(JsonDecodeStrictTest, RandomAndMutatedDocuments)
{
    std::mt19937 rng(56);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* names[] = {"a", "b", "id", "", "name", "x y", "\xc3\xa9", "k1", "k2"};
    const char* scalars[] = {"0", "-0", "1", "-17", "2.5", "-0.0", "1e3", "3.25E-2", "true", "false", "null",
                             "\"\"", "\"text\"", "\"t\xc3\xa9xt\"", "123456789012345678", "0.30000000000000004"};
    std::function<void(int, std::string*)> value = [&](int depth, std::string* out) {
        int kind = depth > 5 ? 2 : pick(4);
        if (kind == 0) {
            *out += "{";
            int n = pick(5);
            for (int i = 0; i < n; ++i) {
                *out += std::string(i ? ", " : "") + "\"" + names[pick(9)] + "\": ";
                value(depth + 1, out);
            }
            *out += "}";
        } else if (kind == 1) {
            *out += "[";
            int n = pick(5);
            for (int i = 0; i < n; ++i) {
                *out += i ? "," : "";
                value(depth + 1, out);
            }
            *out += "]";
        } else {
            *out += scalars[pick(16)];
        }
    };
    const char bytes[] = "{}[]\",:01-.eE tfn\\/'x";
    int taken = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string text = "{\"root\": ";
        value(0, &text);
        text += "}";
        if (round % 2 == 1) {
            for (int m = 1 + pick(3); m > 0; --m) {
                size_t at = static_cast<size_t>(pick(static_cast<int>(text.size())));
                switch (pick(3)) {
                case 0: text[at] = bytes[pick(sizeof bytes - 1)]; break;
                case 1: text.erase(at, 1); break;
                default: text.insert(at, 1, text[at]); break;
                }
            }
        }
        taken += Compare(text) ? 1 : 0;
    }
    EXPECT_GT(taken, 500);  // the comparison was not vacuous
}

}  // namespace
