/*
 * Checks number-to-text conversion in two ways. Fixed tables pin the layout rules, digit counts
 * and buffer failures, and a seeded batch of a million doubles is compared with node's answers.
 * The batch is built in stages that each top up one vector, then goes to the oracle in a single
 * call, so answers are matched to values by index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "js/js_number_text.h"
#include "js_test_util.h"

namespace {

std::string Text(double d)
{
    char buffer[256];
    char* end = JS_NumberToText(buffer, d, 0, sizeof buffer);
    // The text ends at the returned pointer; a null return becomes a marker that no expected text
    // equals.
    return end != nullptr ? std::string(buffer, end) : std::string("<failed>");
}

TEST(NumberText, LayoutThresholdsAndShortestDigits)
{
    // Plain digits run up to 1e20 and down to 0.000001; 1e21 and 1e-7 switch to an exponent. The
    // last literal, 2^53 + 1, has no double and rounds to the even neighbour ending in 992.
    const struct { double value; const char* text; } kCases[] = {
        {1e21, "1e+21"}, {1.5e21, "1.5e+21"}, {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"}, {0.000001, "0.000001"}, {0.0000001, "1e-7"},
        {1.5e-7, "1.5e-7"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"}, {123.456, "123.456"}, {-42, "-42"},
        {-0.0, "-0"}, {0.0, "0"}, {NAN, "NaN"}, {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"},
        {-1e-7, "-1e-7"}, {2.5e-5, "0.000025"}, {9007199254740993.0, "9007199254740992"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Text(c.value), c.text) << c.value;
}

TEST(NumberText, FixedDigitsAndSmallBuffers)
{
    char buffer[64];
    ASSERT_NE(JS_NumberToText(buffer, 1.0 / 3, 3, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "0.333");
    // The count is of significant digits, so 123456 at 2 keeps "12" and pads with zeros.
    ASSERT_NE(JS_NumberToText(buffer, 123456, 2, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "120000");
    // A buffer below n + 10 bytes, or too small for the text, fails cleanly.
    EXPECT_EQ(JS_NumberToText(buffer, 1.5, 0, 9), nullptr);
    // 12 bytes pass the n + 10 minimum, but this text needs 23 characters.
    EXPECT_EQ(JS_NumberToText(buffer, 1.7976931348623157e308, 0, 12), nullptr);
    EXPECT_EQ(JS_NumberToText(buffer, NAN, 0, 9), nullptr);
}

// Random bit patterns, short decimals and powers of two (and their
// neighbours) against node's String(x).
TEST(NumberText, MatchesTheOracleOnAMillionDoubles)
{
    if (!jstest::NodeAvailable())
        GTEST_SKIP() << "node is not installed";
    std::mt19937_64 random(20261215);
    std::vector<double> values;
    while (values.size() < 500000) {
        double d = jstest::FromBits(random());
        if (std::isfinite(d))
            values.push_back(d);
    }
    std::uniform_int_distribution<int> digits(1, 17), exponent(-30, 30);
    while (values.size() < 900000) {
        std::string text = std::to_string(random() % 100000000000000000ULL).substr(0, digits(random));
        values.push_back(std::stod(text + "e" + std::to_string(exponent(random))));
    }
    for (int k = -1074; k <= 1023; ++k) {
        double p = std::ldexp(1.0, k);
        values.push_back(p);
        // Spacing between doubles halves just below a power of two, so the two neighbours lie at
        // unequal distances.
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, INFINITY));
        values.push_back(-p);
    }
    while (values.size() < 1000000)
        values.push_back(static_cast<double>(random() % 100000) / 100.0);
    std::vector<std::string> lines;
    lines.reserve(values.size());
    for (double d : values)
        lines.push_back(jstest::Bits(d));
    std::vector<std::string> expected = jstest::Oracle("number_text", lines);
    ASSERT_EQ(expected.size(), values.size());
    int mismatches = 0;
    for (size_t i = 0; i < values.size() && mismatches < 20; ++i) {
        // Negative zero also equals 0 here: node prints "0" where Text gives "-0".
        std::string got = values[i] == 0 ? "0" : Text(values[i]);
        if (got != expected[i]) {
            ++mismatches;
            ADD_FAILURE() << "bits " << lines[i] << ": got " << got << ", node " << expected[i];
        }
    }
}

}  // namespace
