// Number built-ins: exact edge cases, single-precision results checked
// against Python (math + struct rounding), statistics, errors and epsilon.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "builtins_test_util.h"

using namespace builtin_test;

namespace {

class MathBuiltins : public BuiltinTest {};

// The length of args is the argument count of the call; an empty list calls the built-in with
// none.
struct ExactCase {
    const char* label;
    const char* name;
    std::vector<double> args;
    double expected;
};

// The arguments are all reals and hold no strings, so they need no release after the call.
RValue CallNumbers(const char* name, const std::vector<double>& numbers)
{
    std::vector<RValue> values;
    for (double d : numbers)
        values.push_back(RValue_Real(d));
    return CallWith(name, values.data(), static_cast<int>(values.size()));
}

}  // namespace

TEST_F(MathBuiltins, ExactResults)
{
    // ln 0 is expected to be exactly minus infinity, which EXPECT_EQ can compare and a tolerance
    // could not.
    const double inf = std::numeric_limits<double>::infinity();
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and 3e9 comes out as the
    // lowest int32. Directions count with y pointing down: a target 10 below is at 270. The median
    // of 4, 1, 3, 2 is the upper middle of the sorted 1, 2, 3, 4, which is 3. The degree
    // conversions use pi rounded to float, 3.1415927410125732, not the double.
    const ExactCase cases[] = {
        {"abs", "abs", {-3.5}, 3.5},
        {"round half to even down", "round", {2.5}, 2},
        {"round half to even up", "round", {3.5}, 4},
        {"round negative half", "round", {-2.5}, -2},
        {"round -0.6", "round", {-0.6}, -1},
        {"round beyond int32", "round", {3e9}, -2147483648.0},
        {"floor", "floor", {-1.5}, -2},
        {"ceil", "ceil", {-1.5}, -1},
        {"sign positive", "sign", {0.1}, 1},
        {"sign zero", "sign", {0}, 0},
        {"sign negative", "sign", {-7}, -1},
        {"frac keeps sign", "frac", {-2.75}, -0.75},
        {"sqrt", "sqrt", {16}, 4},
        {"sqr", "sqr", {-3}, 9},
        {"exp 0", "exp", {0}, 1},
        {"ln 1", "ln", {1}, 0},
        {"ln 0 is minus infinity", "ln", {0}, -inf},
        {"log2 8", "log2", {8}, 3},
        {"log10 1000", "log10", {1000}, std::log10(1000.0)},
        {"logn base 3 of 81", "logn", {3, 81}, std::log(81.0) / std::log(3.0)},
        {"power", "power", {2, 10}, 1024},
        {"degtorad uses float pi", "degtorad", {180}, 3.1415927410125732},
        {"radtodeg", "radtodeg", {3.1415927410125732}, 180},
        {"sin(pi) snaps to 0", "sin", {M_PI}, 0},
        {"dcos(90) snaps to 0", "dcos", {90}, 0},
        {"dsin(90)", "dsin", {90}, 1},
        {"point_direction down", "point_direction", {0, 0, 0, 10}, 270},
        {"point_direction up", "point_direction", {0, 0, 0, -10}, 90},
        {"point_direction right", "point_direction", {0, 0, 10, 0}, 0},
        {"point_direction left", "point_direction", {0, 0, -10, 0}, 180},
        {"point_direction same point", "point_direction", {5, 5, 5, 5}, 0},
        {"point_distance 3-4-5", "point_distance", {1, 1, 4, 5}, 5},
        {"point_distance_3d", "point_distance_3d", {0, 0, 0, 2, 3, 6}, 7},
        {"lengthdir_x snaps to 5", "lengthdir_x", {10, 60}, 5},
        {"lengthdir_y at 90 is -len", "lengthdir_y", {10, 90}, -10},
        {"lengthdir_x at 90 is 0", "lengthdir_x", {10, 90}, 0},
        {"dot_product", "dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", "dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalised parallel", "dot_product_normalised", {2, 0, 5, 0}, 1},
        {"dot_product_3d_normalised opposite", "dot_product_3d_normalised", {0, 0, 1, 0, 0, -3}, -1},
        {"angle_difference 350,10", "angle_difference", {350, 10}, -20},
        {"angle_difference 10,350", "angle_difference", {10, 350}, 20},
        {"clamp below", "clamp", {-5, 0, 10}, 0},
        {"clamp above", "clamp", {15, 0, 10}, 10},
        {"lerp", "lerp", {10, 20, 0.25}, 12.5},
        {"mean", "mean", {1, 2, 3, 4}, 2.5},
        {"mean of nothing", "mean", {}, 0},
        {"median even count takes upper", "median", {4, 1, 3, 2}, 3},
        {"median odd", "median", {9, 1, 5}, 5},
        {"median of nothing", "median", {}, 0},
        {"min of nothing", "min", {}, 0},
        {"max", "max", {1, 7, 3}, 7},
        {"min3", "min3", {4, -2, 9}, -2},
        {"max3", "max3", {4, -2, 9}, 9},
    };
    for (const ExactCase& c : cases) {
        RValue r = CallNumbers(c.name, c.args);
        EXPECT_EQ(RValue_Kind(r), VALUE_REAL) << c.label;
        EXPECT_EQ(r.val, c.expected) << c.label;
        RValue_Clear(&r);
    }
    // Covers the rows without arguments too: mean, median and min of nothing give 0 and no error.
    EXPECT_TRUE(FatalErrors().empty());
}

// Single-precision computations compared with Python's math module, rounding
// through struct exactly where the float versions round.
TEST_F(MathBuiltins, FloatResultsMatchPython)
{
    struct Case {
        const char* name;
        std::vector<double> args;
    };
    std::vector<Case> cases;
    // Includes both ends of the arcsine range, quarter turns and values near them, and angles
    // beyond a full turn in both directions.
    const double inputs[] = {-720.25, -181, -90, -45.5, -1, -0.999, -0.3, 0, 0.0001, 0.25, 0.5, 1, 1.5, 3, 30, 45,
                             60, 89.9, 135, 180, 225.75, 270, 359.9, 1000.125};
    for (double x : inputs) {
        for (const char* fn : {"sin", "cos", "tan", "dsin", "dcos", "dtan", "arctan", "darctan"})
            cases.push_back({fn, {x}});
        // Outside this range Python raises an exception, which would end the script and lose the
        // results of the cases after it. Eight of the 24 inputs pass, so the loop builds 24 * 19 +
        // 8 * 4 = 488 cases.
        if (x >= -1 && x <= 1)
            for (const char* fn : {"arcsin", "arccos", "darcsin", "darccos"})
                cases.push_back({fn, {x}});
        cases.push_back({"lengthdir_x", {7.3, x}});
        cases.push_back({"lengthdir_y", {7.3, x}});
        cases.push_back({"lengthdir_x", {100, x}});
        cases.push_back({"angle_difference", {x, 33.3}});
        cases.push_back({"arctan2", {x, -2.5}});
        cases.push_back({"darctan2", {x, 1.5}});
        // The input 1.5 equals the first x, so dx is 0 and the vertical branch is taken: dy is
        // 2.05 + 2.25 = 4.3, giving 270.
        cases.push_back({"point_direction", {1.5, -2.25, x, 0.7 * x + 1}});
        cases.push_back({"point_distance", {0.1, 0.2, x, x / 3}});
        cases.push_back({"point_distance_3d", {0.1, 0.2, 0.3, x, -x, x / 7}});
        cases.push_back({"dot_product_normalised", {0.3, x, 1.7, -x}});
        cases.push_back({"dot_product_3d_normalised", {0.3, x, 1, 1.7, -x, 2}});
    }

    // The script defines one Python function per built-in, keyed by its name in F, followed by the
    // list of cases. A new built-in in the loop above needs an entry in F as well.
    std::ostringstream py;
    // f32 rounds through a four-byte float, and its place in a formula matters: moving one changes
    // the last bits, and the comparison is exact. angdiff wraps in three steps: for 350 and 10 the
    // difference is 340, plus 540 is 880, modulo 360 is 160, minus 180 is -20. The 540 keeps the
    // second fmod from going negative, since the first lies between -360 and 360. In direction, dx
    // = 1 and dy = 1 give 45 degrees and thus 360 - 45 = 315.
    py << R"(import math, struct
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
PI = f32(math.pi)
def snap(r):
    r = f32(r)
    return 0.0 if abs(r) < f32(0.00001) else r
def rad(d): return f32(f32(d) * PI / 180)
def snapdir(r):
    frac, whole = math.modf(r)
    return whole if abs(frac) < f32(0.0001) else r
def direction(x1, y1, x2, y2):
    dx = f32(f32(x2) - f32(x1)); dy = f32(f32(y2) - f32(y1))
    if dx == 0: return 270.0 if dy > 0 else (90.0 if dy < 0 else 0.0)
    d = f32(f32(math.atan2(dy, dx)) * 180 / PI)
    return -d if d <= 0 else f32(360 - d)
def fsum(vals):
    s = 0.0
    for v in vals: s = f32(s + v)
    return s
def dist(a, b):
    d = [f32(f32(q) - f32(p)) for p, q in zip(a, b)]
    return f32(math.sqrt(fsum([f32(x * x) for x in d])))
def ndot(a, b):
    a = [f32(x) for x in a]; b = [f32(x) for x in b]
    dot = fsum([f32(x * y) for x, y in zip(a, b)])
    la = f32(math.sqrt(fsum([f32(x * x) for x in a]))); lb = f32(math.sqrt(fsum([f32(x * x) for x in b])))
    return f32(dot / f32(la * lb))
def angdiff(a, b):
    t = f32(f32(a) - f32(b))
    return f32(f32(math.fmod(f32(f32(math.fmod(t, 360.0)) + 540), 360.0)) - 180)
F = {
 'sin': lambda x: snap(math.sin(f32(x))), 'cos': lambda x: snap(math.cos(f32(x))), 'tan': lambda x: snap(math.tan(f32(x))),
 'dsin': lambda x: snap(math.sin(rad(x))), 'dcos': lambda x: snap(math.cos(rad(x))), 'dtan': lambda x: snap(math.tan(rad(x))),
 'arcsin': lambda x: snap(math.asin(f32(x))), 'arccos': lambda x: snap(math.acos(f32(x))),
 'darcsin': lambda x: snap(f32(math.asin(f32(x))) * 180 / PI), 'darccos': lambda x: snap(f32(math.acos(f32(x))) * 180 / PI),
 'arctan': lambda x: snap(math.atan(f32(x))), 'darctan': lambda x: snap(f32(math.atan(f32(x))) * 180 / PI),
 'arctan2': lambda y, x: snap(math.atan2(f32(y), f32(x))), 'darctan2': lambda y, x: snap(f32(math.atan2(f32(y), f32(x))) * 180 / PI),
 'lengthdir_x': lambda l, d: snapdir(f32(math.cos(f32(d) * f32(PI / 180)) * f32(l))),
 'lengthdir_y': lambda l, d: snapdir(f32(-math.sin(f32(d) * f32(PI / 180)) * f32(l))),
 'angle_difference': angdiff, 'point_direction': direction,
 'point_distance': lambda a, b, c, d: dist([a, b], [c, d]),
 'point_distance_3d': lambda a, b, c, d, e, f: dist([a, b, c], [d, e, f]),
 'dot_product_normalised': lambda a, b, c, d: ndot([a, b], [c, d]),
 'dot_product_3d_normalised': lambda a, b, c, d, e, f: ndot([a, b, c], [d, e, f]),
}
CASES = [
)";
    for (const Case& c : cases) {
        py << " ('" << c.name << "', [";
        for (double a : c.args) {
            std::ostringstream hex;
            // Hexadecimal notation carries the exact bits of the double, with no decimal rounding
            // between the two programs: 0.25 is written as 0x1p-2.
            hex << std::hexfloat << a;
            py << "float.fromhex('" << hex.str() << "'),";
        }
        py << "]),\n";
    }
    std::string fixed = py.str();
    // Closes the list and prints one line per case. repr gives enough digits for strtod to restore
    // the same double.
    fixed += "]\nfor name, args in CASES: print(repr(float(F[name](*args))))\n";

    std::vector<std::string> expected = RunPython(fixed);
    // Must stop the test here: with no Python, or a script that ended early, expected is shorter
    // and the loop below would read past its end.
    ASSERT_EQ(expected.size(), cases.size()) << "python3 oracle did not run";
    // Results are matched to cases by position alone, so the script must print them in list order.
    for (size_t i = 0; i < cases.size(); ++i) {
        RValue r = CallNumbers(cases[i].name, cases[i].args);
        double want = std::strtod(expected[i].c_str(), nullptr);
        std::ostringstream label;
        label << cases[i].name << "(";
        for (double a : cases[i].args)
            label << a << " ";
        label << ")";
        // Exact equality, without a tolerance. Zeros of either sign compare equal, which matters
        // where the Python direction returns -d for d = 0.
        EXPECT_EQ(r.val, want) << label.str();
    }
    EXPECT_TRUE(FatalErrors().empty());
}

TEST_F(MathBuiltins, DomainErrorsAreReportedAndGiveZero)
{
    // The degree versions report under the name of the radian ones: darcsin is expected to name
    // arcsin().
    struct Case {
        const char* name;
        double arg;
        const char* message;
    } cases[] = {
        {"sqrt", -1, "Cannot apply sqrt to negative number."},
        {"arcsin", 1.5, "Error in function arcsin()."},
        {"darcsin", -2, "Error in function arcsin()."},
        {"arccos", 1.0001, "Error in function arccos()."},
        {"darccos", -1.5, "Error in function arccos()."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal(c.name, {Num(c.arg)}), 0.0) << c.name;
        // Looks for the message inside the report, which may hold more text around it. Taking the
        // report in each round keeps an earlier message from satisfying a later case.
        EXPECT_NE(TakeReport().find(c.message), std::string::npos) << c.name;
    }
    // 1 is still inside the range: the result is pi / 2 rounded to float, and nothing is reported.
    EXPECT_EQ(CallReal("arcsin", {Num(1)}), static_cast<float>(M_PI / 2));
    EXPECT_EQ(TakeReport(), "");
    EXPECT_TRUE(FatalErrors().empty()) << "domain errors are not fatal";
}

TEST_F(MathBuiltins, MinAndMaxReturnTheArgumentItself)
{
    // The comparison is numeric: 9 is less than 10, whereas as text "10" would sort before "9".
    RValue r = Call("min", {Str("10"), Num(9)});
    EXPECT_EQ(RValue_Kind(r), VALUE_REAL);
    EXPECT_EQ(r.val, 9);
    RValue_Clear(&r);

    // The winning argument keeps its type, so the result is the string "3" and not the number.
    r = Call("min", {Num(5), Str("3")});
    ASSERT_EQ(RValue_Kind(r), VALUE_STRING);
    EXPECT_STREQ(RValue_GetString(&r), "3");
    RValue_Clear(&r);

    // 2 to the power of 40 does not fit an int32, so a result narrowed to that type would show
    // here.
    r = Call("max", {Num(1), RValue_Int64(1ll << 40), Num(2)});
    ASSERT_EQ(RValue_Kind(r), VALUE_INT64);
    EXPECT_EQ(r.v64, 1ll << 40);

    // The first of equal values wins.
    r = Call("max", {Str("4"), Num(4)});
    EXPECT_EQ(RValue_Kind(r), VALUE_STRING);
    RValue_Clear(&r);
    // "1" and 1 tie for the minimum, and the string comes first.
    r = Call("min3", {Num(2), Str("1"), Num(1)});
    EXPECT_EQ(RValue_Kind(r), VALUE_STRING);
    RValue_Clear(&r);
}

TEST_F(MathBuiltins, ArgumentsConvertOrReportTypeErrors)
{
    // abs accepts numeric text, but sin, below, rejects even "1". The accepted calls must add no
    // error, as the total is checked afterwards.
    EXPECT_EQ(CallReal("abs", {Str("-12.5")}), 12.5);
    EXPECT_EQ(CallReal("sqr", {RValue_Int32(-4)}), 16);
    EXPECT_EQ(CallReal("power", {RValue_Bool(true), Num(5)}), 1);

    EXPECT_EQ(CallReal("abs", {RValue_Undefined()}), 0);
    EXPECT_EQ(CallReal("sin", {Str("1")}), 0);
    EXPECT_EQ(CallReal("floor", {}), 0) << "a missing argument reads as undefined";
    // Asserted before the list is indexed. The three messages belong to the three failing calls in
    // order, and a missing argument carries the same type number, 5, as an undefined one.
    ASSERT_EQ(FatalErrors().size(), 3u);
    EXPECT_EQ(FatalErrors()[0], "abs argument 1 incorrect type (5) expecting a Number (QVGR)");
    EXPECT_EQ(FatalErrors()[1], "sin argument 1 incorrect type (1) expecting a Number (QVGF)");
    EXPECT_EQ(FatalErrors()[2], "floor argument 1 incorrect type (5) expecting a Number (QVGR)");
}

TEST_F(MathBuiltins, Epsilon)
{
    // The epsilon is a global that other tests also see, so it is put back at the end.
    const double initial = g_MathEpsilon;
    // The rows build on each other: 1 and -0.1 are rejected and leave the 0.001 set by the first
    // row, 0 is replaced by 1e-11, and 0.5 is accepted. Reordering them changes the expected
    // values.
    struct Case {
        double set;
        double expected;
    } cases[] = {
        {0.001, 0.001}, {1, 0.001}, {-0.1, 0.001}, {0, 1e-11}, {0.5, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal("math_set_epsilon", {Num(c.set)}), 0);
        EXPECT_EQ(CallReal("math_get_epsilon", {}), c.expected) << c.set;
    }
    g_MathEpsilon = initial;
}
