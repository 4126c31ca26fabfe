// The typed argument getters: accepted kinds, conversions, and the exact
// error texts with their fallback values; the indices a reader takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "core/vm_state.h"
#include "script/builtin_args.h"
#include "script/error_report.h"

namespace {

// Checks how built-in functions read their arguments: each test builds script values, reads them
// through ValueRules, BuiltinReader or VariadicReader and compares both the result and the
// messages reported. The fixture installs Capture as the report hook, so messages from the checked
// getters collect in s_errors in the order they were raised. Tests of quiet conversions end by
// expecting that list to be empty, the others compare its count and texts. The list is shared by
// the whole file and cleared before each fixture test.
std::vector<std::string> s_errors;
void Capture(const char* message) { s_errors.push_back(message); }

// String values over records owned by the test (no reference counting here).
struct TestString {
    // The record points into this object's own text, so a value made from it is good only while
    // the TestString lives, and a copied TestString would still have a record pointing at the
    // source's characters.
    explicit TestString(const char* t) : text(t), record{text.data(), 1, static_cast<int32_t>(text.size()), 0} {}
    RValue Value()
    {
        // Starting from a real gives a fully built value before the pointer and kind are replaced.
        RValue v = RValue_Real(0);
        v.pRefString = &record;
        v.kind = VALUE_STRING;
        return v;
    }
    // Must stay declared before record: members are initialized in declaration order, and record
    // takes its pointer and length from text.
    std::string text;
    RefString record;
};

// Makes a value of a kind chosen by the test over a real payload; the callers then set the pointer
// field themselves, to null for a string without a record or an object without a target.
RValue Kind(uint32_t kind, double payload = 0.0)
{
    RValue v = RValue_Real(payload);
    v.kind = kind;
    return v;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class Args : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_errors.clear();
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, Capture, "script");
        // The reported texts begin with this name, which is why the expected messages start with
        // "test_fn".
        g_VMState.builtinName = "test_fn";
    }
    void TearDown() override
    {
        // The hook table is global, so Capture is taken out again before another test runs.
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
        g_VMState.builtinName = "";
    }
};

}  // namespace

TEST_F(Args, Bool)
{
    // True means greater than one half, so negative numbers are false too. The int64 case is 2 to
    // the power 40, whose low 32 bits are all zero: narrowing it to int32 before the test would
    // turn it false.
    struct Case { const char* label; RValue v; bool expected; } cases[] = {
        {"half is false", RValue_Real(0.5), false},
        {"just above half", RValue_Real(0.51), true},
        {"negative real", RValue_Real(-3), false},
        {"int32 -1", RValue_Int32(-1), false},
        {"int32 1", RValue_Int32(1), true},
        {"int64 big", RValue_Int64(1ll << 40), true},
        {"bool true", RValue_Bool(true), true},
        {"bool false", RValue_Bool(false), false},
    };
    for (Case& c : cases)
        EXPECT_EQ(ValueRules(&c.v, 1).B(0), c.expected) << c.label;
    EXPECT_TRUE(s_errors.empty());

    // Unlike the integer getters, the bool getter does not convert text, not even "1". The message
    // counts arguments from 1, so index 1 is reported as argument 2.
    TestString s("1");
    RValue args[2] = {RValue_Real(1), s.Value()};
    EXPECT_FALSE(ValueRules(args, 2).B(1));
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0], "test_fn argument 2 incorrect type (1) expecting a Number (QVGB)");
}

TEST_F(Args, Int32AndUint32)
{
    TestString s42("42"), sBlank("  7  "), sBad("12abc"), sHex("0x10"), sEmpty("");
    // Both getters run on the same value to show where they part. 3e9 does not fit int32 and gives
    // its minimum, but fits uint32 unchanged; -2.9 truncates to -2, which wraps to 4294967294. An
    // int64 keeps its low 32 bits, so 4294967297, which is 2 to the power 32 plus 1, reads as 1.
    struct Case { const char* label; RValue v; int32_t i32; uint32_t u32; } cases[] = {
        {"2.9 truncates", RValue_Real(2.9), 2, 2},
        {"-2.9 truncates", RValue_Real(-2.9), -2, 4294967294u},
        {"NaN", RValue_Real(kNaN), 0, 0},
        {"infinity", RValue_Real(-kInf), 0, 0},
        {"3e9", RValue_Real(3e9), std::numeric_limits<int32_t>::min(), 3000000000u},
        {"1e20 past int64", RValue_Real(1e20), std::numeric_limits<int32_t>::min(), 0},
        {"string 42", s42.Value(), 42, 42},
        {"string with blanks", sBlank.Value(), 7, 7},
        {"string not a number", sBad.Value(), 0, 0},
        {"hex string", sHex.Value(), 16, 16},
        {"empty string is 0", sEmpty.Value(), 0, 0},
        {"int64 4294967297", RValue_Int64(4294967297ll), 1, 1},
        {"int32 -5", RValue_Int32(-5), -5, 4294967291u},
        {"bool true", RValue_Bool(true), 1, 1},
    };
    for (Case& c : cases) {
        EXPECT_EQ(ValueRules(&c.v, 1).I(0), c.i32) << c.label;
        EXPECT_EQ(ValueRules(&c.v, 1).U32(0), c.u32) << c.label;
    }
    // Text that is not a number, such as "12abc", reads as 0 without a message, as NaN and
    // infinity do.
    EXPECT_TRUE(s_errors.empty());

    RValue undef = RValue_Undefined();
    EXPECT_EQ(ValueRules(&undef, 1).I(0), 0);
    EXPECT_EQ(ValueRules(&undef, 1).U32(0), 0u);
    // Each getter reports for itself, and the tag at the end of the message tells which one was
    // called.
    ASSERT_EQ(s_errors.size(), 2u);
    EXPECT_EQ(s_errors[0], "test_fn argument 1 incorrect type (5) expecting a Number (QVGI32)");
    EXPECT_EQ(s_errors[1], "test_fn argument 1 incorrect type (5) expecting a Number (QVGU32)");
}

TEST_F(Args, ConvertsTheArgumentAtItsOwnPosition)
{
    TestString s("3");
    // The values differ by position and the last is a text, so a conversion that looked at the
    // first argument instead of its own would give 1 rather than 3.
    RValue args[3] = {RValue_Real(1), RValue_Real(2), s.Value()};
    EXPECT_EQ(ValueRules(args, 3).I(2), 3);
    EXPECT_EQ(ValueRules(args, 3).R(2), 3.0);
    EXPECT_EQ(ValueRules(args, 1).I(0), 1);
}

TEST_F(Args, Int64)
{
    TestString s("-9000000000");
    // The text and the last case lie outside the int32 range, so a detour through 32 bits would
    // show. A real beyond the int64 range gives the minimum, also when it is positive.
    struct Case { const char* label; RValue v; int64_t expected; } cases[] = {
        {"real", RValue_Real(-7.9), -7},
        {"NaN", RValue_Real(kNaN), 0},
        {"beyond range", RValue_Real(1e30), std::numeric_limits<int64_t>::min()},
        {"string", s.Value(), -9000000000ll},
        {"int32 sign-extends", RValue_Int32(-1), -1},
        {"int64 as is", RValue_Int64(1ll << 62), 1ll << 62},
    };
    for (Case& c : cases)
        EXPECT_EQ(ValueRules(&c.v, 1).I64(0), c.expected) << c.label;
    // A pointer is refused with 0, and this message carries neither the kind number nor a getter
    // tag.
    RValue p = RValue_Ptr(nullptr);
    EXPECT_EQ(ValueRules(&p, 1).I64(0), 0);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0], "test_fn argument 1 incorrect type expecting a Number");
}

TEST_F(Args, RealAndFloat)
{
    TestString s("2.5"), sInf("Infinity"), sExp("1e3"), sWord("inf");
    // Non-finite results become 0 whether they come from a real or from text. "Infinity" is a
    // valid literal that is then dropped for being non-finite, while "inf" is no literal at all;
    // both end as 0 without a message. 2 to the power 53 is exactly representable as a double, so
    // it compares equal.
    struct Case { const char* label; RValue v; double real; } cases[] = {
        {"real", RValue_Real(1.25), 1.25},
        {"NaN", RValue_Real(kNaN), 0},
        {"string", s.Value(), 2.5},
        {"string Infinity is non-finite", sInf.Value(), 0},
        {"exponent", sExp.Value(), 1000},
        {"C spelling of infinity is not a number", sWord.Value(), 0},
        {"int64", RValue_Int64(1ll << 53), 9007199254740992.0},
        {"bool", RValue_Bool(true), 1},
    };
    for (Case& c : cases)
        EXPECT_EQ(ValueRules(&c.v, 1).R(0), c.real) << c.label;
    EXPECT_TRUE(s_errors.empty());

    RValue f = RValue_Real(0.1);
    EXPECT_EQ(ValueRules(&f, 1).F(0), 0.1f);
    RValue i = RValue_Int32(3);
    EXPECT_EQ(ValueRules(&i, 1).F(0), 3.0f);

    // The float getter is stricter than the real one: the same "2.5" that R reads as 2.5 is
    // refused by F with 0 and a message.
    RValue str = s.Value();
    EXPECT_EQ(ValueRules(&str, 1).F(0), 0.0f);
    RValue undef = RValue_Undefined();
    EXPECT_EQ(ValueRules(&undef, 1).R(0), 0.0);
    ASSERT_EQ(s_errors.size(), 2u);
    EXPECT_EQ(s_errors[0], "test_fn argument 1 incorrect type (1) expecting a Number (QVGF)");
    EXPECT_EQ(s_errors[1], "test_fn argument 1 incorrect type (5) expecting a Number (QVGR)");
}

TEST_F(Args, PointersAndStrings)
{
    int target = 0;
    RValue p = RValue_Ptr(&target);
    EXPECT_EQ(ValueRules(&p, 1).Ptr(0), &target);
    EXPECT_EQ(ValueRules(&p, 1).P(0), reinterpret_cast<intptr_t>(&target));
    // P also takes plain numbers and truncates them toward zero, so -3.7 gives -3, whereas Ptr
    // accepts no real.
    RValue r = RValue_Real(-3.7);
    EXPECT_EQ(ValueRules(&r, 1).P(0), -3);
    RValue i = RValue_Int32(-2);
    EXPECT_EQ(ValueRules(&i, 1).P(0), -2);

    TestString s("hello");
    RValue sv = s.Value();
    EXPECT_STREQ(ValueRules(&sv, 1).S(0), "hello");
    // A string value without a record gives null quietly; the caller gets the same null as for a
    // refused kind, but no message.
    RValue noRecord = Kind(VALUE_STRING);
    noRecord.pRefString = nullptr;
    EXPECT_EQ(ValueRules(&noRecord, 1).S(0), nullptr);
    RValue object = Kind(VALUE_OBJECT);
    object.ptr = nullptr;
    EXPECT_EQ(ValueRules(&object, 1).S(0), nullptr);
    EXPECT_TRUE(s_errors.empty()) << "an object gives null without a message";

    RValue real = RValue_Real(1);
    EXPECT_EQ(ValueRules(&real, 1).Ptr(0), nullptr);
    EXPECT_EQ(ValueRules(&real, 1).S(0), nullptr);
    RValue undef = RValue_Undefined();
    // The fallback here is -1, not the 0 of the number getters.
    EXPECT_EQ(ValueRules(&undef, 1).P(0), -1);
    ASSERT_EQ(s_errors.size(), 3u);
    EXPECT_EQ(s_errors[0], "test_fn argument 1 incorrect type expecting a Pointer");
    EXPECT_EQ(s_errors[1], "test_fn argument 1 incorrect type (0) expecting a String (QVGS)");
    EXPECT_EQ(s_errors[2], "test_fn argument 1 incorrect type (5) expecting a Number or Pointer");
}

TEST_F(Args, InstalledNumberConversionIsUsed)
{
    Hooks_Set(g_ArgsHooks, &ArgsHooks::toNumber, [](RValue* out, const RValue*) {
        *out = RValue_Real(99.5);
        return 0;
    }, "javascript");
    RValue object = Kind(VALUE_OBJECT);
    object.ptr = nullptr;
    EXPECT_EQ(ValueRules(&object, 1).I(0), 99);
    EXPECT_EQ(ValueRules(&object, 1).R(0), 99.5);
    Hooks_Set(g_ArgsHooks, &ArgsHooks::toNumber, [](RValue* out, const RValue*) {
        *out = RValue_Real(0);
        return 2;  // an exception was raised during the conversion
    }, "javascript");
    EXPECT_EQ(ValueRules(&object, 1).R(0), 0.0);
    // The fixture's teardown restores only the report hook, so this table has to be reset here or
    // later tests would convert objects through the lambda.
    Hooks_Reset(g_ArgsHooks);
    EXPECT_TRUE(s_errors.empty());
}

TEST(ArgsParse, NumberLiterals)
{
    // Surrounding blanks are skipped, blank text counts as 0, and a digit may be missing on one
    // side of the point, as in "+.5" and "5.".
    struct Case { const char* text; double expected; } cases[] = {
        {"42", 42}, {"-1.5", -1.5}, {"+.5", 0.5}, {"5.", 5}, {"1e-2", 0.01}, {"  \t12\n", 12},
        {"", 0}, {"   ", 0}, {"0x1F", 31}, {"-Infinity", -INFINITY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Args_ParseNumberText(c.text), c.expected) << c.text;
    // Bad text gives NaN rather than 0, which lets a caller tell it from a real zero. The whole
    // text must match, so "12abc" is not read as 12, and a hex literal takes no sign.
    for (const char* bad : {"abc", "12abc", "1e", ".", "-", "0x", "nan", "inf", "0x1p3", "1 2", "-0x10"})
        EXPECT_TRUE(std::isnan(Args_ParseNumberText(bad))) << bad;
}

TEST(ArgsLoose, RoundingTiesToEvenAndSaturates)
{
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Out of range values stop at
    // the nearest limit, and 2147483647.4 is still in range after rounding.
    struct Case {
        double in;
        int32_t out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {kNaN, 0}, {1e20, INT32_MAX},
                 {-1e20, INT32_MIN}, {kInf, INT32_MAX}, {-kInf, INT32_MIN}, {2147483647.4, INT32_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(Args_RoundToInt32(c.in), c.out) << c.in;
    EXPECT_EQ(Args_TruncToInt32(-2.9), -2);
    // Saturates upward, unlike the checked getter I, which gives the int32 minimum for the same
    // 1e20.
    EXPECT_EQ(Args_TruncToInt32(1e20), INT32_MAX);
}

// Only number payloads are read, without a message; other kinds and the
// positions past what the call passed read as 0.
TEST_F(Args, LooseRulesReadOnlyNumbers)
{
    TestString text("12");
    RValue args[5] = {RValue_Real(3.5), RValue_Int32(7), RValue_Bool(true), RValue_Undefined(), text.Value()};
    // Room for ten positions over five passed values, so index 9 is a valid position that was not
    // passed and reads as 0.
    BuiltinReader<10> a(5, args);
    EXPECT_EQ(a.LooseRounded(0), 4);
    EXPECT_EQ(a.LooseTruncated(0), 3);
    EXPECT_EQ(a.LooseRounded(1), 7);
    EXPECT_TRUE(a.LooseFlag(2));
    EXPECT_EQ(a.LooseReal(3), 0);
    EXPECT_EQ(a.LooseReal(4), 0);  // a text is not a number here
    EXPECT_EQ(a.LooseReal(9), 0);  // past the given arguments
    // Starting at args + 3 makes the undefined value argument 0.
    EXPECT_FALSE(BuiltinReader<1>(1, args + 3).LooseFlag(0));
    EXPECT_TRUE(s_errors.empty());
}

// The loose plain cast, over every kind.
TEST_F(Args, LooseCast)
{
    int object = 0;
    TestString text("12");
    struct Case {
        RValue value;
        int32_t cast;
    } cases[] = {
        {RValue_Ptr(&object), 0},
        {RValue_Int64(int64_t(1) << 40), INT32_MIN},
        {RValue_Int32(-7), -7},
        {RValue_Real(3.7), 3},
        {RValue_Real(-3.7), -3},
        {RValue_Real(3e9), INT32_MIN},
        {RValue_Real(kNaN), INT32_MIN},
        {RValue_Bool(true), 1},
        {text.Value(), 0},
        {RValue_Undefined(), 0},
    };
    for (const Case& c : cases) {
        RValue args[1] = {c.value};
        BuiltinReader<1> a(1, args);
        EXPECT_EQ(a.LooseCastInt(0), c.cast) << c.value.kind;
    }
    EXPECT_TRUE(s_errors.empty());
}

// A family with exact signatures: the count first, then each kind in order,
// with the family's two messages (not fatal).
TEST_F(Args, ExactSignatures)
{
    // The error state is global, so it is saved whole and put back at the end of the test.
    ErrorState saved = g_ErrorState;
    g_ErrorState.headless = true;
    TestString text("host");
    // Has the string kind but no record behind it, which the "s" signature must refuse.
    RValue noRecord = text.Value();
    noRecord.pRefString = nullptr;
    // In kinds, n stands for a number and s for a string. Int32, int64 and bool values all pass as
    // n, while a text does not, and an empty signature accepts an empty call.
    struct Case {
        const char* kinds;
        std::vector<RValue> args;
        const char* report;  // null: accepted
    } cases[] = {
        {"nsn", {RValue_Real(1), text.Value(), RValue_Int32(2)}, nullptr},
        {"nn", {RValue_Int64(1), RValue_Bool(false)}, nullptr},
        {"", {}, nullptr},
        {"ns", {RValue_Real(1)}, "Illegal argument count"},
        {"n", {RValue_Real(1), RValue_Real(2)}, "Illegal argument count"},
        {"ns", {RValue_Real(1), RValue_Real(2)}, "Illegal argument type"},
        {"n", {text.Value()}, "Illegal argument type"},
        {"s", {noRecord}, "Illegal argument type"},
        {"n", {RValue_Undefined()}, "Illegal argument type"},
    };
    for (Case& c : cases) {
        // Cleared for every case, so an accepted call can be seen to leave no report and a refused
        // one cannot pass on the text of the case before.
        g_ErrorState.lastError.clear();
        VariadicReader<0> a(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(a.Exactly(c.kinds), c.report == nullptr) << c.kinds;
        if (c.report == nullptr)
            EXPECT_EQ(g_ErrorState.lastError, "") << c.kinds;
        else
            EXPECT_NE(g_ErrorState.lastError.find(c.report), std::string::npos) << c.kinds << g_ErrorState.lastError;
    }
    g_ErrorState = saved;
    // These refusals land in g_ErrorState.lastError and do not go through the hook that fills
    // s_errors.
    EXPECT_TRUE(s_errors.empty());
}

// Optional arguments give their default only when the call did not pass them;
// a passed one goes through the checked rule.
TEST_F(Args, OptionalArgumentsTakeTheirDefault)
{
    // Two values for a reader of three: position 1 is passed but undefined, position 2 is not
    // passed at all. Only the latter takes its default; position 1 gives the checked rule's 0.0
    // and a message, not 9.0.
    RValue args[2] = {RValue_Real(2.75), RValue_Undefined()};
    BuiltinReader<3> a(2, args);
    EXPECT_EQ(a.OptR(0, 9.0), 2.75);
    EXPECT_EQ(a.OptI(0, 9), 2);
    EXPECT_EQ(a.OptR(2, 9.0), 9.0);
    EXPECT_TRUE(a.OptB(2, true));
    EXPECT_EQ(a.OptS(2, "x"), std::string("x"));
    EXPECT_TRUE(s_errors.empty());
    EXPECT_EQ(a.OptR(1, 9.0), 0.0);  // passed but undefined: reported
    EXPECT_EQ(s_errors.size(), 1u);
}

// The rounded rule of the key and button built-ins: nearest with ties to
// even, texts converted, and 0 outside the int32 range rather than saturated.
TEST_F(Args, RoundedIntIsZeroOutsideTheRange)
{
    TestString text("7.5");
    // The range is tested on the rounded value: -2147483648.4 rounds to the int32 minimum and is
    // kept, while 3e9 stays outside and gives 0. The text "7.5" is converted first and then
    // rounded to the even 8.
    struct Case {
        RValue value;
        int32_t want;
    } cases[] = {{RValue_Real(2.5), 2},  {RValue_Real(3.5), 4},           {RValue_Real(-2.5), -2},
                 {RValue_Real(3e9), 0},  {RValue_Real(-2147483648.4), INT32_MIN}, {RValue_Real(kNaN), 0},
                 {text.Value(), 8}};
    for (const Case& c : cases) {
        RValue args[1] = {c.value};
        EXPECT_EQ(BuiltinReader<1>(1, args).IRounded(0), c.want) << c.value.val;
    }
    EXPECT_TRUE(s_errors.empty());
}

// A call that passes fewer than N arguments: the missing ones read as
// undefined through every checked rule (reported at their own position), never
// as the values past the caller's; a call that passes N or more is read in
// place, and past N only by the reader of a variable count.
TEST_F(Args, ReaderPadsAShortCallWithUndefined)
{
    RValue caller[4] = {RValue_Real(5), RValue_Real(6), RValue_Real(7), RValue_Real(8)};
    // One argument is passed although real values follow it in memory, so a reader that ran past
    // the count would return 6 or 7 here instead of the fallbacks.
    BuiltinReader<3> a(1, caller);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.I(0), 5);
    EXPECT_EQ(a.V(1)->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(a.R(1), 0.0);
    EXPECT_EQ(a.S(2), nullptr);
    EXPECT_EQ(a.I64(2), 0);
    // V hands out the padded value without a message, so the three reports come from R, S and I64.
    ASSERT_EQ(s_errors.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message open.
    EXPECT_EQ(s_errors[0].rfind("test_fn argument 2 incorrect type", 0), 0u) << s_errors[0];
    EXPECT_EQ(s_errors[1].rfind("test_fn argument 3 incorrect type", 0), 0u) << s_errors[1];
    EXPECT_EQ(caller[1].val, 6.0);  // the caller's values stay as they were

    s_errors.clear();
    VariadicReader<1> b(4, caller);
    // Comparing addresses shows that the value is read where the caller put it, not from a copy.
    EXPECT_EQ(b.Value(3), &caller[3]);
    EXPECT_EQ(b.I(3), 8);
    EXPECT_EQ(b.Values(1, 3), &caller[1]);
    // A variable count reader pads as well: with a minimum of 3 and one value passed, index 2 is
    // valid and undefined.
    VariadicReader<3> c(1, caller);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Kind(2), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(VariadicReader<0>(2, caller).Values(0, 2), caller);
    EXPECT_TRUE(s_errors.empty());
}

#ifndef NDEBUG
namespace {

// An index the compiler cannot see, so only the run-time check meets it.
int Hidden(int i)
{
    volatile int v = i;
    return v;
}

}  // namespace
#endif

// Every rule takes only an index below the values the reader holds: N for a
// built-in, also when the call passed more; the passed count past N for a
// variable count; the count for ValueRules. A larger index stops a build
// with assertions on (an index the compiler can see fails the build itself,
// the reader_index_compile_check test).
TEST_F(Args, AnIndexPastTheReaderStops)
{
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off in this build";
#else
    // This style runs each death test in a freshly started copy of the test program instead of
    // going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RValue caller[4] = {RValue_Real(5), RValue_Real(6), RValue_Real(7), RValue_Real(8)};
    struct Case {
        const char* what;
        // Wrapped in a function so that the read happens inside EXPECT_DEATH and not while the
        // table is built.
        std::function<void()> read;
    } cases[] = {
        {"one past N, a short call", [&] { BuiltinReader<1>(1, caller).V(Hidden(1)); }},
        {"past N, passed by the call", [&] { BuiltinReader<1>(4, caller).R(Hidden(1)); }},
        {"an optional argument past N", [&] { BuiltinReader<2>(1, caller).OptR(Hidden(2), 0.0); }},
        {"a loose rule past N", [&] { BuiltinReader<2>(4, caller).LooseReal(Hidden(3)); }},
        {"a run of values past N", [&] { BuiltinReader<2>(4, caller).Values(1, Hidden(2)); }},
        {"past a variable count", [&] { VariadicReader<1>(3, caller).Kind(Hidden(3)); }},
        {"past the values", [&] { ValueRules(caller, 2).I(Hidden(2)); }},
        {"a negative index", [&] { BuiltinReader<2>(4, caller).S(Hidden(-1)); }},
    };
    // Each read dies in a child process, so the loop goes on to the next case. The run of values
    // fails because it starts at 1 and takes 2, ending at 3 where the reader holds 2, and a
    // negative index stops with the same message as one that is too large.
    for (const Case& c : cases)
        EXPECT_DEATH(c.read(), "argument index past the reader's N") << c.what;
#endif
}
