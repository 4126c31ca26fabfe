#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "js/js_call.h"
#include "js/js_utf16.h"
#include "js/js_wrappers.h"
#include "js_test_util.h"

namespace {

std::u16string UnitsOfCopy(const C_UTF16String& s) { return std::u16string(s.Data(), s.Length()); }

std::string TextOfUnits(const std::u16string& units, size_t start, size_t count)
{
    RValue out = RValue_Unset();
    JS_UnitsToValue(&out, units.data() + start, count);
    std::string text(out.pRefString->text, static_cast<size_t>(out.pRefString->length));
    JS_Release(&out);
    return text;
}

// Each text's units, and JS_CodeUnitAt agrees with the copy at every
// position and answers 0 past the end. Bad bytes and sequences cut short
// (at the end or by the next character) read as one U+FFFD each.
TEST(UTF16Copy, UnitsOfWellFormedCutAndBadTexts)
{
    const struct { const char* text; std::u16string units; } kRows[] = {
        {"", u""},
        {"abc", u"abc"},
        {"h\xC3\xA9", u"h\u00e9"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"a\xF0\x9F\x98\x80" "b", u"a\xD83D\xDE00" "b"},
        {"\xEF\xBF\xBF\xDF\xBF\x7F", u"\uFFFF\u07FF\u007F"},
        {"A\xE2\x82", u"A\uFFFD"},
        {"\xE2\x82Z", u"\uFFFDZ"},
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xFF\xFEx", u"\uFFFD\uFFFDx"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},
        {"\x80", u"\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD"},              // above U+10FFFF
        {"\xE2\x82\xE2\x82\xAC", u"\uFFFD\u20AC"},
        {"\xED\xA0\xBD\xED\xB8\x80", u"\xD83D\xDE00"},  // halves written one by one join again
    };
    for (const auto& row : kRows) {
        C_UTF16String s(row.text);
        EXPECT_EQ(UnitsOfCopy(s), row.units) << row.text;
        size_t bytes = std::strlen(row.text);
        for (size_t i = 0; i < row.units.size(); ++i) {
            char16_t unit = 0;
            EXPECT_TRUE(JS_CodeUnitAt(row.text, bytes, i, &unit)) << row.text << " at " << i;
            EXPECT_EQ(unit, row.units[i]) << row.text << " at " << i;
        }
        char16_t unit = 0;
        EXPECT_FALSE(JS_CodeUnitAt(row.text, bytes, row.units.size(), &unit)) << row.text;
        EXPECT_FALSE(JS_CodeUnitAt(row.text, bytes, row.units.size() + 5, &unit)) << row.text;
    }
    // A NUL byte inside the byte count is the unit 0.
    const char withNul[] = "A\0\xC3\xA9";
    EXPECT_EQ(UnitsOfCopy(C_UTF16String(withNul, 4)), std::u16string(u"A\0\u00e9", 3));
    EXPECT_EQ(C_UTF16String::CountUnits(withNul, 4), 3u);
    char16_t unit = 1;
    EXPECT_TRUE(JS_CodeUnitAt(withNul, 4, 1, &unit));
    EXPECT_EQ(unit, 0);
    EXPECT_TRUE(JS_CodeUnitAt(withNul, 4, 2, &unit));
    EXPECT_EQ(unit, 0xE9);
    // The byte count bounds the text: a sequence cut there does not take the
    // bytes after it.
    std::string cut = "x\xE2\x82\xAC";
    EXPECT_EQ(UnitsOfCopy(C_UTF16String(cut.substr(0, 3).c_str(), 3)), u"x\uFFFD");
    EXPECT_EQ(UnitsOfCopy(C_UTF16String(cut.c_str(), 1)), u"x");
    EXPECT_FALSE(JS_CodeUnitAt(nullptr, 0, 0, &unit));
}

// Units back to UTF-8: shortest forms, a pair only when a low surrogate
// follows a high one inside the range, a lone surrogate in its three-byte
// form, and a unit 0 as a NUL byte that the record's length counts.
TEST(UTF16Copy, UnitsToTextPairsOnlyWholePairsInsideTheRange)
{
    const struct { std::u16string units; size_t start, count; std::string text; } kRows[] = {
        {u"\u007F", 0, 1, "\x7F"},
        {u"\u07FF", 0, 1, "\xDF\xBF"},
        {u"\uFFFF", 0, 1, "\xEF\xBF\xBF"},
        {u"\xD83D\xDE00", 0, 2, "\xF0\x9F\x98\x80"},
        {u"\xD83D\xDE00", 0, 1, "\xED\xA0\xBD"},           // high surrogate last in the range
        {u"\xD83D\xDE00", 1, 1, "\xED\xB8\x80"},
        {u"\xD83D" "A", 0, 2, "\xED\xA0\xBD" "A"},
        {u"\xDE00\xD83D", 0, 2, "\xED\xB8\x80\xED\xA0\xBD"}, // low before high: two lone units
        {std::u16string(u"A\0B", 3), 0, 3, std::string("A\0B", 3)},
        {u"", 0, 0, ""},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(TextOfUnits(row.units, row.start, row.count), row.text) << row.text;

    // ToUTF8 clamps its range to the text.
    C_UTF16String s("a\xF0\x9F\x98\x80" "b");
    const struct { size_t start, count; const char* text; } kRanges[] = {
        {0, 4, "a\xF0\x9F\x98\x80" "b"}, {1, 1, "\xED\xA0\xBD"}, {2, 2, "\xED\xB8\x80" "b"}, {3, 100, "b"}, {10, 2, ""},
    };
    for (const auto& r : kRanges) {
        RValue out = RValue_Unset();
        s.ToUTF8(&out, r.start, r.count);
        EXPECT_STREQ(RValue_GetString(&out), r.text) << r.start << "+" << r.count;
        JS_Release(&out);
    }
}

TEST(UTF16Copy, IndexOfAndLastIndexOf)
{
    C_UTF16String text("abcd");
    C_UTF16String empty(""), bc("bc"), longer("bcde"), cd("cd"), x("x");
    const struct { const C_UTF16String* needle; size_t start; int64_t first; } kForward[] = {
        {&empty, 10, 4}, {&empty, 2, 2}, {&empty, 4, 4}, {&longer, 0, -1}, {&bc, 0, 1}, {&bc, 1, 1},
        {&bc, 2, -1}, {&cd, 0, 2}, {&cd, 4, -1}, {&x, 0, -1},
    };
    for (const auto& r : kForward)
        EXPECT_EQ(text.IndexOf(*r.needle, r.start), r.first) << r.start;
    const struct { const C_UTF16String* needle; int64_t start; int64_t last; } kBackward[] = {
        {&bc, 4, 1}, {&bc, 1, 1}, {&bc, 0, -1}, {&cd, 100, 2}, {&longer, 4, -1}, {&empty, 2, 2}, {&empty, 9, 4},
    };
    for (const auto& r : kBackward)
        EXPECT_EQ(text.LastIndexOf(*r.needle, r.start), r.last) << r.start;
    // Searching by units finds a surrogate half inside a pair.
    C_UTF16String pairs("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    C_UTF16String low("\xED\xB8\x80");
    EXPECT_EQ(pairs.IndexOf(low, 0), 1);
    EXPECT_EQ(pairs.LastIndexOf(low, 3), 3);
    // A unit whose high byte equals the first unit's low byte is no match
    // (U+4E00 holds the byte of "N"); a partial match gives way to a later one.
    const struct { const char* text; const char* needle; size_t start; int64_t first; } kUnits[] = {
        {"\xE4\xB8\x80N", "N", 0, 1},   {"\xE4\xB8\x80", "N", 0, -1},   {"\xE4\xB8\x80" "N\xE4\xB8\x80", "N\xE4\xB8\x80", 0, 1},
        {"aab", "ab", 0, 1},           {"abab", "ab", 1, 2},          {"xyzN", "N", 3, 3},
        {"\xC4\x80" "a\xC4\x80", "\xC4\x80", 1, 2},
    };
    for (const auto& r : kUnits)
        EXPECT_EQ(C_UTF16String(r.text).IndexOf(C_UTF16String(r.needle), r.start), r.first) << r.text << " " << r.start;
}

// A native standing for a script's toString: answers "xyz".
void AnswerXyz(RValue* result, CInstance*, CInstance*, int, RValue*) { *result = RValue_String("xyz"); }

class StringCopies : public jstest::Runtime {
protected:
    static std::string CallMethod(QVObjectBase* self, const char* name, std::vector<RValue> args)
    {
        RValue f = RValue_Unset(), r = RValue_Unset();
        JS_Get(g_JSStringPrototype, &f, name);
        EXPECT_TRUE(JS_IsObject(f)) << name;
        JS_CallFunction(self, &r, f.pObj, static_cast<int32_t>(args.size()), args.data());
        for (RValue& a : args)
            JS_Release(&a);
        std::string shown;
        if (RValue_Kind(r) == VALUE_STRING)
            shown = RValue_GetString(&r);
        else if (RValue_Kind(r) == VALUE_REAL)
            shown = std::isnan(r.val) ? "NaN" : std::to_string(static_cast<long long>(r.val));
        JS_Release(&f);
        JS_Release(&r);
        return shown;
    }
};

// The methods index the String object's own copy only while its text
// conversion gives back its own text; a script's toString wins.
TEST_F(StringCopies, MethodsReadTheTextTheConversionGives)
{
    RValue text = RValue_String("a\xF0\x9F\x98\x80" "b");
    QVObjectBase* s = JS_NewWrapper("String", text);
    JS_Release(&text);
    JS_SetMember(g_GlobalObject, "s", JS_ObjectValue(s), JS_ATTR_DEFAULT);
    ASSERT_NE(JS_StringUnits(s), nullptr);
    EXPECT_EQ(JS_StringUnits(s)->Length(), 4u);
    EXPECT_EQ(CallMethod(s, "charCodeAt", {RValue_Real(2)}), std::to_string(0xDE00));
    EXPECT_EQ(CallMethod(s, "indexOf", {RValue_String("b")}), "3");
    EXPECT_EQ(CallMethod(s, "slice", {RValue_Real(1), RValue_Real(3)}), "\xF0\x9F\x98\x80");

    JS_SetMember(s, "toString", JS_ObjectValue(JS_NewBuiltinFunction(AnswerXyz, 0, false)), JS_ATTR_DEFAULT);
    EXPECT_EQ(CallMethod(s, "charAt", {RValue_Real(1)}), "y");
    EXPECT_EQ(CallMethod(s, "charCodeAt", {RValue_Real(2)}), std::to_string('z'));
    EXPECT_EQ(CallMethod(s, "charCodeAt", {RValue_Real(3)}), "NaN");
    EXPECT_EQ(CallMethod(s, "indexOf", {RValue_String("z")}), "2");
    EXPECT_EQ(CallMethod(s, "lastIndexOf", {RValue_String("x")}), "0");
    EXPECT_EQ(CallMethod(s, "substring", {RValue_Real(1)}), "yz");
    // The object's own indexes still read its own text.
    RValue unit = RValue_Unset();
    JS_Get(s, &unit, "3");
    EXPECT_STREQ(RValue_GetString(&unit), "b");
    JS_Release(&unit);
}

// The copy belongs to its String object alone: script reads of its name see
// nothing, copies of the entry do not own it, and the collector and the end
// of a run free it with the object (the sanitizer build checks for leaks
// and double frees).
TEST_F(StringCopies, FreedWithTheirObjectOnly)
{
    RValue text = RValue_String("x\xF0\x9F\x98\x80");
    QVObjectBase* kept = JS_NewWrapper("String", text);
    JS_SetMember(g_GlobalObject, "kept", JS_ObjectValue(kept), JS_ATTR_DEFAULT);
    std::vector<int32_t> garbage;
    for (int i = 0; i < 100; ++i)
        garbage.push_back(JS_NewWrapper("String", text)->poolIndex);
    JS_Release(&text);

    RValue forged = RValue_Unset();
    JS_Get(kept, &forged, "[[PrimitiveValue_UTF16]]");
    EXPECT_TRUE(RValue_Kind(forged) == VALUE_UNSET || RValue_Kind(forged) == VALUE_UNDEFINED);
    RValue* entry = kept->Internal(INTERNAL_PRIMITIVE_VALUE_UTF16);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->flags & RVALUE_FLAG_OWNED, 0);
    RValue copy = RValue_Unset();
    JS_CopyValue(&copy, *entry);
    EXPECT_EQ(copy.flags & RVALUE_FLAG_OWNED, 0);
    JS_Release(&copy);  // releases nothing: the object still owns its copy

    EXPECT_FALSE(VM_CollectGarbage(nullptr));
    for (int32_t index : garbage)
        EXPECT_EQ(ObjectSlotTable::Get(index), nullptr);
    ASSERT_NE(JS_StringUnits(kept), nullptr);
    EXPECT_EQ(JS_StringUnits(kept)->Length(), 3u);

    // The end of a run frees the rest, the kept copy with its object.
    GlobalObject_Destroy();
    JS_FreeAllObjects();
    EXPECT_EQ(ObjectSlotTable::LiveCount(), 0);
    GlobalObject_Create(0);
    JS_Init();
}

}  // namespace
