// The global parseInt and parseFloat and Math.round called as scripts call
// them, through their function objects, against node's answers.
#include <gtest/gtest.h>

#include "js_eval_util.h"

namespace {

using Globals = jseval::Library;

TEST_F(Globals, ParseIntAndParseFloatThroughTheirFunctionsMatchNode)
{
    // The radix is taken as a 32-bit integer first: 4294967312 is 2^32 + 16 and acts as 16, so
    // "ff" gives 255, and -4294967294 wraps to 2. 36.9 truncates to 36, while 1 and 37 fall
    // outside the range and give NaN. A number is parsed through its text, so 1e-7 gives 1.
    ExpectNode({
        "parseInt(\"4294967297\")", "parseInt(\"\\v12\")", "parseInt(\"\\u00a0\\u2028 -42px\")", "parseInt(\"\\ufeff0x1F\")",
        "parseInt(\"ff\", \"16\")", "parseInt(\"ff\", 4294967312)", "parseInt(\"10\", -4294967294)", "parseInt(\"10\", 1)",
        "parseInt(\"10\", 37)", "parseInt(\"10\", 36.9)", "parseInt(\"0x10\", 16)", "parseInt(\"0x10\", 8)",
        "parseInt(\"-0\")", "parseInt(123.9)", "parseInt(-1e21)", "parseInt(1e-7)", "parseInt(null, 36)",
        "parseInt(undefined, 36)", "parseInt()", "parseInt(\"123456789012345678901234567890\")",
        "parseInt(\"11111111111111111111111111111111111111111111111111111111\", 2)", "parseInt(\"zz\", 36)",
        "parseFloat(\"Infinity\")", "parseFloat(\"-Infinity!\")", "parseFloat(\"\\u3000 1.5e3\")", "parseFloat(\"1e999\")",
        "parseFloat(\"-1e999\")", "parseFloat(\"-0\")", "parseFloat(\".5.5\")", "parseFloat(\"\\v7\")", "parseFloat()",
        "parseFloat(true)", "parseFloat(\"1e-400\")",
    });
}

TEST_F(Globals, MathRoundMatchesNode)
{
    // Ties go toward positive infinity, so 2.5 gives 3 but -2.5 gives -2, and -0.5 keeps its sign
    // as -0. Taking the floor of x + 0.5 would miss two cases: 0.49999999999999994 would sum to 1,
    // and 4503599627370497, already whole, would move to the next even number.
    ExpectNode({
        "Math.round(2.5)", "Math.round(3.5)", "Math.round(-2.5)", "Math.round(-3.5)", "Math.round(-0.5)",
        "Math.round(-0.2)", "Math.round(0.2)", "Math.round(0.5)", "Math.round(-0)", "Math.round(0)",
        "Math.round(0.49999999999999994)", "Math.round(-0.5000000000000001)", "Math.round(3000000000.6)",
        "Math.round(-3000000000.5)", "Math.round(2147483647.5)", "Math.round(-2147483648.5)", "Math.round(4503599627370495.5)",
        "Math.round(4503599627370497)", "Math.round(9007199254740993)", "Math.round(1e300)", "Math.round(-1e300)",
        "Math.round(5e-324)", "Math.round(-5e-324)", "Math.round(NaN)", "Math.round(Infinity)", "Math.round(-Infinity)",
        "Math.round(\"2.5\")", "Math.round()", "Math.round(null)", "Math.round(true)",
    });
}

}  // namespace
