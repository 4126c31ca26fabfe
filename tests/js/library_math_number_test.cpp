/*
 * Checks Math, Number and Boolean against several sources of truth. Node answers for constants,
 * pow, radix text and digit formatting; Python answers for the one-argument functions, compared
 * bit by bit, and for the random sequence; fixed rows hold the runtime's own departures. Most
 * tests evaluate script text and compare what is shown, while the Boolean layout and the radix
 * buffer limit are checked by calling the C++ functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "core/crt_random.h"
#include "js/js_math.h"
#include "js/js_number.h"
#include "js/js_wrappers.h"
#include "js_eval_util.h"

namespace {

using MathNumber = jseval::Library;

TEST_F(MathNumber, ConstantsPowAndRadixTextMatchNode)
{
    // The pow rows cover the places where the language and C disagree: a base of 1 or -1 with an
    // infinite exponent is NaN in script, while C's pow returns 1. The signed zeros matter too,
    // since pow(-0,-3) is -Infinity but pow(-0,-2) is Infinity.
    ExpectNode({
        "Math.E", "Math.LN10", "Math.LN2", "Math.LOG2E", "Math.LOG10E", "Math.PI", "Math.SQRT1_2", "Math.SQRT2",
        "Math.pow(NaN,0)", "Math.pow(NaN,-0)", "Math.pow(2,NaN)", "Math.pow(NaN,1)", "Math.pow(Infinity,2)",
        "Math.pow(Infinity,-2)", "Math.pow(-Infinity,3)", "Math.pow(-Infinity,2)", "Math.pow(-Infinity,-3)",
        "Math.pow(-Infinity,-2)", "Math.pow(0,3)", "Math.pow(0,-3)", "Math.pow(-0,3)", "Math.pow(-0,2)",
        "Math.pow(-0,-3)", "Math.pow(-0,-2)", "Math.pow(-8,0.3333333333333333)", "Math.pow(2,10)", "Math.pow(1.5,Infinity)",
        "Math.pow(0.5,Infinity)", "Math.pow(1.5,-Infinity)", "Math.pow(0.5,-Infinity)", "Math.pow(-1,Infinity)",
        "Math.pow(1,-Infinity)", "Math.pow(-2,3)",
        "Math.max()", "Math.min()", "Math.max(1,NaN,3)", "Math.min(3,1,2)", "Math.abs(-3)", "Math.abs('2')",
        "Math.floor(-Infinity)", "Math.ceil(-0.5)", "Math.sqrt(-1)", "Math.atan2(1)",
        "(255).toString(16)", "(0.5).toString(2)", "(-2.5).toString(2)", "(-0.5).toString(2)", "(0.1).toString(2)",
        "(1e300).toString(2)", "(5e-324).toString(2)", "(3.75).toString(4)", "(1234.5).toString(8)",
        "(0.3).toString(16)", "(-1e21).toString(32)", "(123456789).toString(36)", "(9007199254740991).toString(3)",
        "(4503599627370495).toString(7)", "(1e15).toString(35)", "(10).toString()", "(10).toString(10)",
"(NaN).toString(2)", "(-Infinity).toString(16)",
        "Number('12')", "Number()", "new Number(5).valueOf()", "Boolean('')", "new Boolean(0).valueOf()",
        "Number.MAX_VALUE", "Number.MIN_VALUE", "Number.NEGATIVE_INFINITY", "(1e21).toFixed(2)",
        "(3).toFixed(0)", "(123).toPrecision(5)", "(123.456).toFixed(1)",
        "(1).toExponential(0)", "(1).toExponential()", "(100).toExponential()", "(123.456).toExponential()",
        "(123.456).toExponential(2)", "(0.00015).toExponential(1)", "(-2.5).toExponential(0)", "(2.5).toExponential(0)",
        "(1.25).toExponential(1)", "(9.99).toExponential(1)", "(-0).toExponential(2)", "(5e-324).toExponential()",
        "(5e-324).toExponential(20)", "(1.7976931348623157e308).toExponential(3)", "(1e21).toExponential(undefined)",
        "Infinity.toExponential(2)", "(-Infinity).toExponential()", "NaN.toExponential(2)", "(-Infinity).toFixed(2)",
        "Infinity.toFixed(1)", "Infinity.toPrecision(2)", "(-Infinity).toPrecision(3)", "NaN.toPrecision(2)", "NaN.toFixed(2)",
    });
}

// The Part's own answers where they differ from the language.
TEST_F(MathNumber, DeviationsFromTheLanguage)
{
    // NaN.toFixed(21) throws because toFixed checks its digit count before it looks at the value,
    // the reverse of the other two formatters. A second argument makes toString ignore the radix,
    // so (10).toString(2,3) stays "10" instead of "1010". Called as a function, Number reports a
    // failed conversion that new Number passes over.
    ExpectRows({
        {"Math.abs()", "NaN"}, {"Math.pow(2)", "NaN"},
        {"(10).toString(37)", "throw:RangeError:Number.prototype.toString radix must be between 2 and 36 inclusive."},
        // counts the language allows up to 21 (toPrecision) or 20 only
        {"(3).toFixed(21)", "throw:RangeError:Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {"NaN.toFixed(21)", "throw:RangeError:Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {"(1).toPrecision(0)", "throw:RangeError:Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {"(1).toPrecision(22)", "throw:RangeError:Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {"(1).toExponential(21)",
         "throw:RangeError:Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {"(1).toExponential(-1)",
         "throw:RangeError:Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {"Number.prototype.valueOf.call(new Boolean(1))", "throw:TypeError:NoMessage"},
        {"Boolean.prototype.toString()", "\"false\""}, {"Number.call", "undefined"},
        {"Boolean.prototype.toString.call(new Number(1))", "throw:TypeError:Boolean.toString : object is not a Boolean"},
        {"Math.PI", "3.141592653589793"}, {"(10).toString(2,3)", "\"10\""},
        {"new Number(opaque).valueOf()", "0"},  // a failed conversion keeps its value, raises nothing
        {"Number(opaque)", "throw:TypeError:Could not convert to a number"},
    });
}

// A Boolean object holds its value as the real 0 or 1 and, in dense slot 0,
// an object whose "constructor" is the Boolean object itself.
TEST_F(MathNumber, BooleanObjectHoldsItsConstructorObject)
{
    for (bool b : {false, true}) {
        RValue arg = RValue_Bool(b);
        RValue made = RValue_Unset();
        // Called directly with one argument, so the object can be inspected before any script
        // touches it.
        JS_Boolean_Construct(&made, nullptr, nullptr, 1, &arg);
        // A fatal check, because the lines below follow made.pObj.
        ASSERT_TRUE(JS_IsObject(made));
        RValue* primitive = JS_InternalOwn(made.pObj, "[[PrimitiveValue]]");
        ASSERT_NE(primitive, nullptr);
        // The primitive is stored as a real even though the argument was a boolean; code reading
        // this entry must not expect the boolean kind.
        EXPECT_EQ(RValue_Kind(*primitive), VALUE_REAL);
        EXPECT_EQ(primitive->val, b ? 1.0 : 0.0);
        RValue* slot = made.pObj->FindSlot(0);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(JS_IsObject(*slot));
        EXPECT_EQ(slot->flags, JS_ATTR_BUILTIN);
        EXPECT_EQ(JS_PrototypeOf(slot->pObj), g_JSObjectPrototype);
        // Starts out unset, so a lookup that finds nothing cannot pass the check below by
        // accident.
        RValue constructor = RValue_Unset();
        JS_GetOwnProperty(slot->pObj, &constructor, "constructor");
        // The two objects refer to each other: slot 0 of the Boolean leads to an object whose
        // constructor leads back to the same Boolean.
        EXPECT_TRUE(JS_IsObject(constructor) && constructor.pObj == made.pObj);
        // The fetched value and the constructed object are both released here, on every pass;
        // primitive and slot are only looked at through pointers and are not released.
        JS_Release(&constructor);
        JS_Release(&made);
    }
}

// Runs a script through a file rather than with -c, so its quotes and line breaks need no shell
// escaping, and returns what it prints.
std::string PythonOutput(const std::string& script)
{
    std::string path = TestScratchPath("js_python_oracle.py");
    // The unnamed stream is flushed and closed at the end of the statement, before python3 starts.
    std::ofstream(path) << script;
    std::string output = CommandOutput("python3 " + path);
    std::remove(path.c_str());
    return output;
}

std::string HexFloat(double v)
{
    // The longest finite result, such as -0x1.fffffffffffffp+1023, has 24 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// toFixed, toPrecision and toExponential round the exact binary value with
// a tie going up; NaN and the infinities read as their names before the
// digit count of toPrecision and toExponential is checked.
TEST_F(MathNumber, FormattingMatchesNode)
{
    // Kept as source text so that both engines parse the same literal. Several are not what they
    // seem: 1.005 is stored slightly below its decimal form, so two digits give 1.00, while 0.125
    // is exact and its tie gives 0.13. From 1e21 upward toFixed falls back to the ordinary number
    // text.
    const char* const kValues[] = {
        "0", "-0", "1.005", "1.45", "-1.45", "0.000001234", "0.000001", "0.0000001", "123.456", "-123.456", "1e21",
        "-1e21", "999.999", "-12", "2.5", "-2.5", "0.5", "0.125", "100", "99.95", "9.995", "-0.0001", "123456.789",
        "1e20", "123456789012345680000", "1e-7", "5e-324", "1.7976931348623157e308", "0.1", "NaN", "Infinity",
        "-Infinity",
    };
    std::vector<std::string> lines;
    for (const char* v : kValues) {
        // The parentheses matter for negative values: without them the minus would apply to the
        // text that toFixed returns. 20 is the largest count toFixed takes here.
        for (int d : {0, 1, 2, 3, 7, 20})
            lines.push_back(std::string("(") + v + ").toFixed(" + std::to_string(d) + ")");
        // Starts at 1 because a precision of 0 is refused for finite numbers.
        for (int d : {1, 2, 3, 4, 7, 17, 21})
            lines.push_back(std::string("(") + v + ").toPrecision(" + std::to_string(d) + ")");
        for (int d : {0, 1, 3, 20})
            lines.push_back(std::string("(") + v + ").toExponential(" + std::to_string(d) + ")");
    }
    for (const char* line : {"NaN.toExponential(25)", "Infinity.toExponential(-1)", "(-Infinity).toPrecision(0)",
                             "NaN.toPrecision(25)", "(1.5).toFixed()", "(1.5).toFixed(undefined)", "(2.5).toFixed('0')"})
        lines.push_back(line);
    // The rows go over in a single call: 32 values with 17 digit counts each, and the seven extra
    // lines.
    ExpectNode(lines);
}

// Bit-exact against Python's math (glibc's libm on both sides).
TEST_F(MathNumber, OneArgumentFunctionsMatchPythonMath)
{
    const char* const kFunctions[] = {"sin", "cos", "tan", "exp", "log", "atan", "sqrt", "floor", "ceil"};
    // All positive and none above 700, because Python raises an exception for the log or square
    // root of a negative number and for an exp that overflows, which happens just below 710.
    const double kValues[] = {0.5, 1.0, 2.0, 10.0, 1e-300, 123.456, 700.0, 0.001, 3.141592653589793};
    std::string script = "import math, struct\nfor f in (";
    for (const char* f : kFunctions)
        script += std::string("math.") + f + ",";
    script += "):\n  for x in (";
    for (double v : kValues)
        script += "float.fromhex('" + HexFloat(v) + "'),";
    // Each result is printed as the 16 hex digits of its big-endian bytes. The float call is there
    // because math.floor and math.ceil return integers.
    script += "):\n    print(struct.pack('>d', float(f(x))).hex())\n";
    std::istringstream in(PythonOutput(script));
    // The loops must nest in the same order as in the script, since answers are matched to
    // expressions by line position alone.
    for (const char* f : kFunctions) {
        for (double v : kValues) {
            std::string line;
            ASSERT_TRUE(std::getline(in, line));
            char expr[96];
            // Seventeen significant digits are enough to restore any double exactly.
            std::snprintf(expr, sizeof expr, "Math.%s(%.17g)", f, v);
            EXPECT_EQ(jstest::Bits(std::strtod(Eval(expr).c_str(), nullptr)), line) << expr;
        }
    }
}

TEST_F(MathNumber, RandomFollowsTheSeededGeneratorOfPython)
{
    // Restarts the sequence, so draws made by earlier tests do not shift it.
    CRandom_Seed(CRANDOM_GAME_SEED);
    // The start value must equal CRANDOM_GAME_SEED. The first step turns 2101988 into 3178690071;
    // its upper 16 bits are 48502, the mask leaves 15734, and division by 32768 gives
    // 0.48016357421875.
    std::string output = CommandOutput(
        "python3 -c \"s=2101988\nfor i in range(8):\n  s=(s*214013+2531011)%4294967296\n  print(repr(((s>>16)&0x7FFF)/32768))\"");
    std::istringstream in(output);
    for (int i = 0; i < 8; ++i) {
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        // Exact equality is fair here: a 15-bit integer over 32768 fits a double without rounding.
        EXPECT_EQ(std::strtod(Eval("Math.random()").c_str(), nullptr), std::strtod(line.c_str(), nullptr)) << i;
    }
}

TEST_F(MathNumber, RadixFractionsThatNeverEndStayInsideTheBuffer)
{
    // The extremes stretch both sides of the point: in base 2, 1e300 has 997 integer digits, and
    // 5e-324 has its first nonzero digit 1074 places after the point. The 0.5 added to 1e300 is
    // lost in rounding.
    for (double x : {0.1, 1.0 / 3, 0.7, 1e300 + 0.5, 123.456, -5e-324}) {
        for (int radix = 2; radix <= 36; ++radix) {
            std::string text = JS_NumberToRadixText(x, radix);
            EXPECT_LE(text.size(), JS_RADIX_TEXT_MAX) << x << " " << radix;
        }
    }
    // A half in base 3 repeats forever: 0.5 times 3 is 1.5, which gives the digit 1 and leaves 0.5
    // again. Only the start is compared, since where the digits stop is the buffer's business.
    EXPECT_EQ(JS_NumberToRadixText(0.5, 3).substr(0, 6), "0.1111");
}

}  // namespace
