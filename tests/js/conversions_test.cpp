/*
 * Checks how texts and numbers become numbers, integers, strings and booleans. Most tables are
 * sent to node and the answers compared; results of text parsing are compared as bit patterns,
 * which tell -0 from 0 and let NaN match NaN. Rules on which the runtime and node differ have a
 * table of their own with fixed results. The first tests call plain functions and need no runtime,
 * while those that make strings and objects use the fixture near the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "js/js_convert.h"
#include "js/js_call.h"
#include "js/js_globals.h"
#include "js_test_util.h"

namespace {

using jstest::Bits;

// Texts whose number the language and this runtime agree on.
const char* const kNumberTexts[] = {
    "12", " 12 ", "", "   ", "12px", "0x1F", "0X1f", "0x", "0xFFFFFFFF", "1X5", "-0x10", "Infinity",
    "+Infinity", "-Infinity", "infinity", ".5", "1e3", "-", "+", "1e", "1e+", ".", "5.", "-.5", "+.5e1",
    "1_000", "\t\n\v\f\r 7 \xc2\xa0", "\xe2\x80\xa8 8", "\xe3\x80\x80 9", "1e400", "-1e400", "1e-400", "0.1",
    "00012", "-0", "1.7976931348623157e308", "4.9e-324", "123456789012345678901234567890", "0x1p3", "NaN",
    "1 2", "\xd9\xa1\xd9\xa2", "\xe2\x80\x89" "12", "\xef\xbb\xbf" "3", "-Infinityx", "Infinity ", "0.0000001",
    "2e-7", "9007199254740993", "0x1fffffffffffff", "1e+21", "+-1", "--1", "0.",
};

// ToNumber must accept the whole text or answer NaN: "12px", "0x" and "-0x10" are NaN, while blank
// texts are 0 and "1e400" overflows to Infinity.
TEST(Conversions, ToNumberGrammarMatchesTheOracle)
{
    if (!jstest::NodeAvailable())
        GTEST_SKIP() << "node is not installed";
    std::vector<std::string> lines;
    // JSON quoting escapes the line breaks inside some texts, so each text stays on one line.
    for (const char* t : kNumberTexts)
        lines.push_back(jstest::Json(t));
    std::vector<std::string> expected = jstest::Oracle("to_number", lines);
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Bits(JS_TextToNumber(kNumberTexts[i])), expected[i]) << "text " << lines[i];
}

TEST(Conversions, ToInt32AndToUint32MatchTheOracle)
{
    if (!jstest::NodeAvailable())
        GTEST_SKIP() << "node is not installed";
    // Values around 2^31 and 2^32, where wrapping starts. The fraction is cut first and the rest
    // taken modulo 2^32: 4294967301 is 4294967296 + 5 and gives 5.
    std::vector<double> values = {2147483648.0, 4294967295.0, -1.9, 1e10, NAN, INFINITY, -INFINITY, -0.0, 0.5,
                                  9007199254740992.0, -2147483648.0, 4294967301.0, 1e300, -1e300, 4294967296.5,
                                  -4294967297.0, 2147483647.9, -2147483648.9, 5e-324};
    // The fixed seed makes a failing value come back on the next run.
    std::mt19937_64 random(7);
    while (values.size() < 20000) {
        double d = jstest::FromBits(random());
        // Raw bit patterns cover every exponent, NaN and infinities, but seldom land where
        // wrapping matters. The other half are integers from -500000 to 499999 scaled by 2^0 to
        // 2^79, which cross the 32-bit edges often.
        values.push_back(values.size() % 2 == 0 ? d : std::ldexp(static_cast<double>(random() % 1000000) - 500000, static_cast<int>(random() % 80)));
    }
    std::vector<std::string> lines;
    for (double d : values) {
        uint64_t b;
        std::memcpy(&b, &d, 8);
        char hex[20];
        // The 16 hex digits carry the exact bits, so no rounding through decimal text can change
        // the input.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(b));
        lines.push_back(hex);
    }
    std::vector<std::string> expected = jstest::Oracle("int32", lines);
    ASSERT_EQ(expected.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        RValue i32 = RValue_Unset(), u32 = RValue_Unset();
        ASSERT_EQ(JS_ToInt32(&i32, RValue_Real(values[i])), JS_DONE);
        ASSERT_EQ(JS_ToUint32(&u32, RValue_Real(values[i])), JS_DONE);
        char got[64];
        // Both results are whole numbers held as doubles. For -1.9 the line reads "-1 4294967295".
        std::snprintf(got, sizeof got, "%.0f %.0f", i32.val, u32.val);
        // Stops at the first mismatch, as one wrong rule could otherwise print thousands of
        // failures.
        ASSERT_EQ(got, expected[i]) << "bits " << lines[i];
    }
}

// hasRadix keeps a missing radix apart from an explicit 0, so both forms can be tested.
struct ParseIntCase {
    std::string text;
    int radix;  // 0 with hasRadix false: no radix argument
    bool hasRadix;
};

// Unlike ToNumber, parsing stops at the first character that is no digit of the radix: "123abc"
// gives 123, and "0x10" gives 0 in radix 10 or 17 but 16 in radix 16 or 0. A radix of 1 or 37 is
// out of range and gives NaN, as does "- 1", where a space follows the sign.
const ParseIntCase kParseInt[] = {
    {"  -0x1A", 0, false}, {"0x1A", 16, true}, {"1A", 10, true}, {"z", 37, true}, {"5", 1, true}, {"", 0, false},
    {"123abc", 0, false}, {"-12.9", 0, false}, {"0x", 0, false}, {"ff", 16, true}, {"FF", 16, true},
    {"11", 2, true}, {"777", 8, true}, {"zz", 36, true}, {"12", 0, true}, {"2147483647", 0, false},
    {"+42", 0, false}, {"- 1", 0, false}, {"0x10", 10, true}, {"\t\n\f\r 9", 0, false}, {"09", 0, false},
    // every white space and line terminator is skipped; other format characters are not
    {"\v12", 0, false}, {"\xc2\xa0" "12", 0, false}, {"\xef\xbb\xbf" "7", 0, false}, {"\xe2\x80\xa8\xe2\x80\xa9" "5", 0, false},
    {"\xe3\x80\x80" "9", 0, false}, {"\xe2\x80\x8a\xe1\x9a\x80" "6", 0, false}, {"\xe1\xa0\x8e" "3", 0, false},
    {"\xe2\x80\x8b" "1", 0, false}, {"\xc2\x85" "1", 0, false},
    // values past 32 bits, rounded as the language rounds them per radix
    {"4294967297", 0, false}, {"2147483648", 0, false}, {"-4294967297", 0, false}, {"9007199254740993", 0, false},
    {"123456789012345678901234567890", 0, false}, {"1" + std::string(400, '0'), 0, false},
    {"0x1fffffffffffff1", 0, false}, {"1fffffffffffff8", 16, true}, {"1fffffffffffff81", 16, true},
    {"20000000000001800", 16, true}, {"1111111111111111111111111111111111111111111111111111111111111111", 2, true},
    {"777777777777777777777777", 8, true}, {"vvvvvvvvvvvvvvvv", 32, true}, {"zzzzzzzzzzzzzzz", 36, true},
    {"2222222222222222222222222222222222222222", 3, true}, {"123456789abcdef123456789", 17, true},
    // signs, prefixes and radix 0
    {"-0", 0, false}, {"0x", 16, true}, {"-0x10", 16, true}, {"0x10", 0, true}, {"+0x1A", 0, false}, {"0b11", 0, false},
    {"1e3", 0, false}, {"", 10, true}, {"-", 0, false}, {"0x10", 17, true},
};

TEST(Conversions, ParseIntAndParseFloatMatchTheOracle)
{
    if (!jstest::NodeAvailable())
        GTEST_SKIP() << "node is not installed";
    std::vector<std::string> lines;
    // A missing radix is sent as null, so a row reads ["123abc",null] or ["ff",16].
    for (const ParseIntCase& c : kParseInt)
        lines.push_back("[" + jstest::Json(c.text) + "," + (c.hasRadix ? std::to_string(c.radix) : "null") + "]");
    std::vector<std::string> expected = jstest::Oracle("parse_int", lines);
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Bits(JS_ParseIntText(kParseInt[i].text.c_str(), kParseInt[i].radix, kParseInt[i].hasRadix)), expected[i]) << lines[i];

    // The longest decimal prefix counts: "  3.5e2xyz" is 350, "1.5.5" is 1.5, "1e" is 1 and "0x10"
    // is 0. "2e-324" is less than half the smallest double and becomes 0, while "4.9e-324" still
    // rounds to that smallest double.
    const char* const kFloats[] = {"  3.5e2xyz", "-.5", ".e1", "1e-400", "0x10", "  +7", "abc", "", "1.5.5",
                                   "-0", "1e", "5.e3", "\t42", "1e308", "0.000001234", "-1.7976931348623157e308",
                                   "Infinity", "-Infinity", "+Infinityx", "infinity", "Infinit", "1e999", "-1e999",
                                   "\v1.5", "\xc2\xa0" "2.5", "\xef\xbb\xbf" "3", "\xe2\x80\x8b" "4", "\xe3\x80\x80-8",
                                   ".5e-3", "0x1p3", "1e+", "2.5E+2x", "9007199254740993", "4.9e-324", "2e-324"};
    // The list is reused, so it must be emptied or the rows would no longer line up with the
    // answers.
    lines.clear();
    for (const char* t : kFloats)
        lines.push_back(jstest::Json(t));
    expected = jstest::Oracle("parse_float", lines);
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Bits(JS_ParseFloatText(kFloats[i])), expected[i]) << lines[i];
}

// Where this runtime's rules differ from the language as node implements it;
// each row names the rule it follows.
TEST(Conversions, DeviationsFromTheOracleFollowTheRuntimeRules)
{
    // In the last row 17 digits need 67 bits, more than the 53 a double holds, so rounding may
    // happen at several steps and the result can differ from rounding the exact value once.
    struct Row { const char* what; double got; double expected; };
    const Row kRows[] = {
        // Format characters are no white space: U+200B and U+00AD make a text no number.
        {"ToNumber of U+200B 12", JS_TextToNumber("\xe2\x80\x8b" "12"), NAN},
        {"ToNumber of U+00AD 12", JS_TextToNumber("\xc2\xad" "12"), NAN},
        // Only 0x prefixes: 0b and 0o texts are not numbers.
        {"ToNumber of 0b101", JS_TextToNumber("0b101"), NAN},
        {"ToNumber of 0o17", JS_TextToNumber("0o17"), NAN},
        // Hexadecimal digits accumulate as value x 16 + digit in a double.
        {"ToNumber of 0x72e9c82b1478c281d", JS_TextToNumber("0x72e9c82b1478c281d"), 1.3248591163599959e+20},
    };
    for (const Row& r : kRows)
        EXPECT_EQ(Bits(r.got), Bits(r.expected)) << r.what;
}

// White space and line terminators of the language: the space separators
// count; format, private-use, surrogate and control characters and
// spacing marks do not.
TEST(Conversions, WhiteSpaceIsTheLanguagesSet)
{
    // Covers both ends of the runs 9 to 13 and 0x2000 to 0x200A, plus the single code points.
    for (uint32_t c : {9u, 10u, 11u, 12u, 13u, 32u, 160u, 0x1680u, 0x2000u, 0x200Au, 0x2028u, 0x2029u, 0x202Fu, 0x205Fu,
                       0x3000u, 0xFEFFu})
        EXPECT_TRUE(JS_IsWhiteSpace(c)) << c;
    // Many of these sit right beside an accepted one, such as 8, 14 and 0x200B. The last is one
    // past the highest code point and must be refused like any other.
    for (uint32_t c : {0u, 8u, 14u, 31u, 65u, 133u, 159u, 0xADu, 0x903u, 0x180Eu, 0x200Bu, 0xD83Du, 0xDE00u, 0xE000u, 0x4E00u,
                       0x10FFFFu + 1})
        EXPECT_FALSE(JS_IsWhiteSpace(c)) << c;
}

TEST(Conversions, CutUtf8SequencesAtTheEndDecodeSafely)
{
    // A lead byte of a 4-byte sequence as the last byte, and stray bytes.
    EXPECT_TRUE(std::isnan(JS_TextToNumber("12\xf0")));
    // Two bytes of a three-byte sequence are no character, so the text is not a number. With the
    // third byte, on the next line, they form U+2028, which is white space, and a text of white
    // space alone is 0.
    EXPECT_TRUE(std::isnan(JS_TextToNumber("\xe2\x80")));
    EXPECT_EQ(JS_TextToNumber("\xe2\x80\xa8"), 0.0);
}

TEST(Conversions, DoubleToIntegerStepsAreDefinedForEveryDouble)
{
    // A plain C++ cast of a double outside the target range is undefined, so these values need
    // explicit handling. 1e10 is 2 x 4294967296 + 1410065408, and 1e308 is a multiple of 2^32 and
    // gives 0. The lowest int is written as a subtraction because 2147483648 does not fit an int
    // literal.
    const struct { double d; int32_t i; uint32_t u; } kCases[] = {
        {NAN, 0, 0}, {INFINITY, 0, 0}, {-INFINITY, 0, 0}, {1e308, 0, 0}, {-1, -1, 4294967295u},
        {2147483648.0, -2147483647 - 1, 2147483648u}, {4294967295.0, -1, 4294967295u}, {-1.9, -1, 4294967295u},
        {1e10, 1410065408, 1410065408u}, {-0.0, 0, 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(JS_DoubleToInt32(c.d), c.i) << c.d;
        EXPECT_EQ(JS_DoubleToUint32(c.d), c.u) << c.d;
    }
}

class ConversionsRuntime : public jstest::Runtime {};

TEST_F(ConversionsRuntime, ToStringAndToBooleanOfEveryKind)
{
    // The last row passes through a double: -9007199254740993 lies halfway between two doubles and
    // rounds to the even one, ending in 2. Minus zero loses its sign in text.
    const struct { RValue v; const char* text; bool truth; } kCases[] = {
        {RValue_Real(-0.0), "0", false}, {RValue_Int32(7), "7", true}, {RValue_Real(1e21), "1e+21", true},
        {RValue_Real(NAN), "NaN", false}, {RValue_Real(-INFINITY), "-Infinity", true}, {RValue_Undefined(), "undefined", false},
        {JS_ObjectValue(nullptr), "null", false}, {RValue_Bool(true), "true", true}, {RValue_Int64(0), "0", false},
        {RValue_Int64(-9007199254740993LL), "-9007199254740992", true},
    };
    for (const auto& c : kCases) {
        RValue s = RValue_Unset();
        ASSERT_EQ(JS_ToString(&s, c.v), JS_DONE);
        EXPECT_STREQ(RValue_GetString(&s), c.text);
        EXPECT_EQ(JS_ToBoolean(c.v), c.truth) << c.text;
        JS_Release(&s);
    }
    RValue zero = RValue_String("0"), empty = RValue_String("");
    // A string is true when it has any characters; "0" is not read as a number first.
    EXPECT_TRUE(JS_ToBoolean(zero));
    EXPECT_FALSE(JS_ToBoolean(empty));
    JS_Release(&zero);
    JS_Release(&empty);
}

void ReturnsObject(RValue* result, CInstance*, CInstance*, int, RValue*) { *result = JS_ObjectValue(JS_NewObject()); }

TEST_F(ConversionsRuntime, ObjectWithoutPrimitiveFailsWithStatusOne)
{
    QVObjectBase* o = JS_NewObject();
    // Both methods return objects, so whichever order the conversion tries them in, it runs out of
    // methods and fails.
    JS_SetMember(o, "toString", JS_ObjectValue(JS_NewBuiltinFunction(ReturnsObject, 0, false)), JS_ATTR_DEFAULT);
    JS_SetMember(o, "valueOf", JS_ObjectValue(JS_NewBuiltinFunction(ReturnsObject, 0, false)), JS_ATTR_DEFAULT);
    RValue s = RValue_Unset();
    EXPECT_EQ(JS_ToString(&s, JS_ObjectValue(o)), JS_FAILED);
    JS_Release(&s);
    RValue wrapped = RValue_Unset();
    // The number is wrapped in a Number object, and ToNumber has to get the 5 back out of it.
    ASSERT_EQ(F_JS_ToObject(&wrapped, RValue_Int32(5)), JS_DONE);
    EXPECT_STREQ(JS_ClassOf(wrapped.pObj), "Number");
    RValue n = RValue_Unset();
    ASSERT_EQ(JS_ToNumber(&n, wrapped), JS_DONE);
    EXPECT_EQ(n.val, 5.0);
    EXPECT_STREQ(JS_TypeofText(JS_ObjectValue(JS_NewBuiltinFunction(ReturnsObject, 0, false))), "function");
    // In the language typeof null is "object", though null has no object behind it.
    EXPECT_STREQ(JS_TypeofText(JS_ObjectValue(nullptr)), "object");
}

}  // namespace
