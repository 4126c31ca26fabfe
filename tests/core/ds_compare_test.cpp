// Ds_CompareValues across kinds, the ds precision, and integer extremes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/ds/ds_compare.h"
#include "ds_test_support.h"

namespace {

struct CompareCase {
    const char* name;
    RValue a;
    RValue b;
    double precision;
    int32_t want;
};

RValue Str(const char* text) { return RValue_String(text); }
// Gives a value of string kind whose record pointer is null, to show that the comparison copes
// with it and puts a real string above it.
RValue NoRecord()
{
    RValue v = RValue_Undefined();
    v.kind = VALUE_STRING;
    v.pRefString = nullptr;
    return v;
}
// The mark is ORed in beside the kind, so the comparison has to mask it off before it can see a
// real.
RValue Marked(double d, uint32_t mark)
{
    RValue v = RValue_Real(d);
    v.kind |= mark;
    return v;
}

class DsCompare : public testing::TestWithParam<CompareCase> {};

TEST_P(DsCompare, GivesTheThreeWayAnswer)
{
    // GetParam returns a const reference while RValue_Clear changes its argument, so the values
    // are copied out first.
    CompareCase c = GetParam();
    RValue a = c.a, b = c.b;
    EXPECT_EQ(Ds_CompareValues(&a, &b, c.precision), c.want);
    RValue_Clear(&a);
    RValue_Clear(&b);
}

// Reals compare as floats: 16777217 is 2^24 + 1, which a float rounds to 16777216, hence equal.
// Against an int64 the real is truncated, so 3.7 equals 3. The integer extremes rule out comparing
// by subtraction, since INT32_MIN - 1 would wrap to a positive number. Byte 0xC3 is 195 and above
// 'z' at 122 only when read as unsigned. Some answers do not turn round with the operands: NaN
// against a real, and undefined against a string, give 1 both ways.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DsCompare,
    testing::Values(
        CompareCase{"reals_equal_to_single_precision", RValue_Real(1), RValue_Real(1.00000001), 1e-8, 0},
        CompareCase{"large_reals_equal_in_float", RValue_Real(16777216), RValue_Real(16777217), 1e-8, 0},
        CompareCase{"real_below", RValue_Real(1), RValue_Real(2), 1e-8, -1},
        CompareCase{"real_above", RValue_Real(3), RValue_Real(2), 1e-8, 1},
        CompareCase{"precision_half_makes_close_equal", RValue_Real(1), RValue_Real(1.4), 0.5, 0},
        CompareCase{"nan_is_above", RValue_Real(NAN), RValue_Real(1), 1e-8, 1},
        CompareCase{"nan_on_right_is_above", RValue_Real(1), RValue_Real(NAN), 1e-8, 1},
        CompareCase{"bool_against_real", RValue_Bool(true), RValue_Real(1), 1e-8, 0},
        CompareCase{"real_against_int32", RValue_Real(3), RValue_Int32(3), 1e-8, 0},
        CompareCase{"int32_against_real", RValue_Int32(2), RValue_Real(3), 1e-8, -1},
        CompareCase{"real_truncated_against_int64", RValue_Real(3.7), RValue_Int64(3), 1e-8, 0},
        CompareCase{"int64_against_real", RValue_Int64(5), RValue_Real(4.2), 1e-8, 1},
        CompareCase{"nan_against_int64_is_most_negative", RValue_Real(NAN), RValue_Int64(0), 1e-8, -1},
        CompareCase{"int32_extremes_do_not_wrap", RValue_Int32(INT32_MIN), RValue_Int32(1), 1e-8, -1},
        CompareCase{"int64_extremes_do_not_wrap", RValue_Int64(INT64_MAX), RValue_Int64(-1), 1e-8, 1},
        CompareCase{"int32_against_int64", RValue_Int32(-1), RValue_Int64(0), 1e-8, -1},
        CompareCase{"bool_against_int32", RValue_Bool(true), RValue_Int32(1), 1e-8, 0},
        CompareCase{"strings_by_bytes", Str("abc"), Str("abd"), 1e-8, -1},
        CompareCase{"strings_equal", Str("abc"), Str("abc"), 1e-8, 0},
        CompareCase{"longer_string_above", Str("abc"), Str("ab"), 1e-8, 1},
        CompareCase{"bytes_are_unsigned", Str("\xC3\xA9"), Str("z"), 1e-8, 1},
        CompareCase{"string_without_record", Str("a"), NoRecord(), 1e-8, 1},
        CompareCase{"real_before_string", RValue_Real(5), Str("5"), 1e-8, -1},
        CompareCase{"string_after_real", Str("5"), RValue_Real(5), 1e-8, 1},
        CompareCase{"string_against_undefined", Str("a"), RValue_Undefined(), 1e-8, 1},
        CompareCase{"undefined_against_string", RValue_Undefined(), Str("a"), 1e-8, 1},
        CompareCase{"undefined_pair", RValue_Undefined(), RValue_Undefined(), 1e-8, 0},
        CompareCase{"marks_are_ignored", Marked(2, KIND_MARK_DS_MAP), RValue_Real(2), 1e-8, 0},
        CompareCase{"lower_pointer_is_above", RValue_Ptr(reinterpret_cast<void*>(16)),
                    RValue_Ptr(reinterpret_cast<void*>(32)), 1e-8, 1},
        CompareCase{"same_pointer", RValue_Ptr(reinterpret_cast<void*>(16)), RValue_Ptr(reinterpret_cast<void*>(16)),
                    1e-8, 0}),
    [](const testing::TestParamInfo<CompareCase>& i) { return std::string(i.param.name); });

TEST(DsPrecision, StoresTheAbsoluteValue)
{
    // The precision is a global that other tests read too, so it is put back at the end. The
    // checks in between are EXPECT, which carry on after a failure and so always reach the
    // restore.
    double saved = g_DsPrecision;
    Ds_SetPrecision(-0.5);
    EXPECT_EQ(g_DsPrecision, 0.5);
    RValue a = RValue_Real(1), b = RValue_Real(1.4);
    EXPECT_EQ(Ds_CompareValues(&a, &b, g_DsPrecision), 0);
    Ds_SetPrecision(saved);
}

}  // namespace
