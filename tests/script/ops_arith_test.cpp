// Arithmetic handlers over the item-type pairs, checked against Python's
// integer arithmetic (wrapped to 32 or 64 bits), IEEE doubles and math.fmod.
#include <cmath>
#include <sstream>

#include "ops_test_util.h"

using namespace opstest;
using namespace vmtest;

namespace {

// The oracle reads "op lclass lvalue rclass rvalue" lines and prints
// "class value" (class d/i/l, value as float.hex or an integer) or "error".
const char kOracle[] = R"PY(
import sys, math
def wrap(x, bits):
    m = 1 << bits
    x %= m
    return x - m if x >= m // 2 else x
def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q
def trunc(x):
    return int(math.trunc(x))
for line in sys.stdin:
    op, lc, lv, rc, rv = line.split()
    l = float(lv) if lc == 'd' else int(lv)
    r = float(rv) if rc == 'd' else int(rv)
    if 'd' in (lc, rc):
        a, b = float(l), float(r)
        if op == 'add': print('d', (a + b).hex())
        elif op == 'sub': print('d', (a - b).hex())
        elif op == 'mul': print('d', (a * b).hex())
        elif op == 'div':
            if b == 0: print('d', (math.copysign(math.inf, a) * math.copysign(1, b)).hex() if a != 0 else 'nan')
            else: print('d', (a / b).hex())
        elif op == 'mod':
            small = abs(r) < 1e-10 if rc == 'd' else r == 0
            print('error' if small else 'd ' + math.fmod(a, b).hex())
        elif op == 'rem':
            if (abs(trunc(r)) == 0 if rc == 'd' else r == 0): print('error'); continue
            x = trunc(l) if lc == 'd' else l
            y = trunc(r) if rc == 'd' else r
            print('d', float(wrap(tdiv(x, y), 64)).hex())
        continue
    bits = 32 if lc == 'i' and rc == 'i' else 64
    cls = 'i' if bits == 32 else 'l'
    if op == 'add': print(cls, wrap(l + r, bits))
    elif op == 'sub': print(cls, wrap(l - r, bits))
    elif op == 'mul': print(cls, wrap(l * r, bits))
    elif r == 0: print('error')
    elif op in ('div', 'rem'): print(cls, wrap(tdiv(l, r), bits))
    elif op == 'mod': print(cls, wrap(l - r * tdiv(l, r), bits))
)PY";

struct NumCase {
    const char* op;
    char lt;
    const char* lv;
    char rt;
    const char* rv;
};

// Value of a numeric result converted to a .v item: .i and .d become reals,
// .l stays int64.
std::string Observed(const RValue& r)
{
    std::ostringstream s;
    if (RValue_Kind(r) == VALUE_INT64)
        s << "l " << r.v64;
    else if (RValue_Kind(r) == VALUE_REAL)
        s << r.val;
    else
        s << "kind " << RValue_Kind(r);
    return s.str();
}

}  // namespace

class OpsArithTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
    }
};

TEST_F(OpsArithTest, NumericPairsMatchPythonOracle)
{
    const char* ops[] = {"add", "sub", "mul", "div", "rem", "mod"};
    struct Operand {
        char type;
        const char* value;
    };
    const Operand operands[] = {
        {'i', "7"}, {'i', "-7"}, {'i', "2147483647"}, {'i', "-2147483648"}, {'i', "-1"}, {'i', "0"}, {'i', "3"},
        {'l', "5000000000"}, {'l', "-9223372036854775808"}, {'l', "-1"}, {'l', "2"},
        {'d', "7.9"}, {'d', "-2.5"}, {'d', "0.5"}, {'d', "3"}, {'d', "1e-11"},
    };
    std::vector<NumCase> cases;
    for (const char* op : ops)
        for (const Operand& l : operands)
            for (const Operand& r : operands)
                cases.push_back({op, l.type, l.value, r.type, r.value});
    std::string input;
    for (const NumCase& c : cases)
        input += std::string(c.op) + " " + c.lt + " " + c.lv + " " + c.rt + " " + c.rv + "\n";
    std::vector<std::string> expected = Python(kOracle, input);
    ASSERT_EQ(expected.size(), cases.size()) << "python3 oracle failed";
    for (size_t k = 0; k < cases.size(); ++k) {
        const NumCase& c = cases[k];
        SCOPED_TRACE(std::string(c.op) + " " + c.lt + ":" + c.lv + " " + c.rt + ":" + c.rv + " -> " + expected[k]);
        ResetErrors();
        std::istringstream e(expected[k]);
        std::string cls, value;
        e >> cls >> value;
        // Result item: .i for two .i items, else 8 bytes (.d or .l).
        std::string resultType = cls == "error" ? "v" : (cls == "d" ? "d" : (cls == "i" ? "i" : "l"));
        RValue r = RunBinary(c.op, {std::string(1, c.lt), c.lv}, {std::string(1, c.rt), c.rv},
                             cls == "error" ? "d" : resultType);
        if (cls == "error") {
            ASSERT_EQ(Errors().messages.size(), 1u);
            EXPECT_NE(Errors().messages[0].find("Divide by zero"), std::string::npos);
            continue;
        }
        EXPECT_TRUE(Errors().messages.empty());
        if (cls == "l") {
            ASSERT_EQ(RValue_Kind(r), VALUE_INT64) << Observed(r);
            EXPECT_EQ(r.v64, std::stoll(value));
        } else if (cls == "i") {
            ASSERT_EQ(RValue_Kind(r), VALUE_REAL) << Observed(r);
            EXPECT_EQ(r.val, std::stod(value));
        } else {
            ASSERT_EQ(RValue_Kind(r), VALUE_REAL) << Observed(r);
            double want = value == "nan" ? NAN : std::strtod(value.c_str(), nullptr);
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(r.val));
            else
                EXPECT_EQ(r.val, want);
        }
    }
}

TEST_F(OpsArithTest, ValueResultsTakeTheKindOfTheComputation)
{
    struct Case {
        const char* name;
        const char* op;
        Item left, right;
        uint32_t kind;
        double value;
    };
    const Case cases[] = {
        {"int32 value + double item is a real", "add", {"v", "2", "int32"}, {"d", "0.5"}, VALUE_REAL, 2.5},
        {"int32 value + int64 item is an int64", "add", {"v", "2", "int32"}, {"l", "5"}, VALUE_INT64, 7},
        {"int32 values stay int32", "mul", {"v", "6", "int32"}, {"v", "7", "int32"}, VALUE_INT32, 42},
        {"bool value counts as a double", "add", {"v", "1", "bool"}, {"i", "2"}, VALUE_REAL, 3},
        {"int32 wrap in a value", "add", {"v", "2147483647", "int32"}, {"v", "1", "int32"}, VALUE_INT32, -2147483648.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue r = RunBinary(c.op, c.left, c.right, "v");
        ASSERT_EQ(RValue_Kind(r), c.kind);
        double got = c.kind == VALUE_INT32 ? r.v32 : c.kind == VALUE_INT64 ? static_cast<double>(r.v64) : r.val;
        EXPECT_EQ(got, c.value);
    }
}

TEST_F(OpsArithTest, StringConcatenationAndRepetition)
{
    struct Case {
        const char* name;
        const char* op;
        Item left, right;
        const char* resultType;
        const char* text;
    };
    const Case cases[] = {
        {"two string items give a string item", "add", {"s", "ab"}, {"s", "cd"}, "s", "abcd"},
        {"a string value gives a string value", "add", {"v", "ab", "string"}, {"s", "cd"}, "v", "abcd"},
        {"3 * ab", "mul", {"v", "3", "real"}, {"v", "ab", "string"}, "v", "ababab"},
        {"3.9 * ab truncates the count", "mul", {"d", "3.9"}, {"v", "ab", "string"}, "v", "ababab"},
        {"0 * ab is empty", "mul", {"i", "0"}, {"v", "ab", "string"}, "v", ""},
        {"-2 * ab is empty", "mul", {"v", "-2", "int32"}, {"v", "ab", "string"}, "v", ""},
        {"an int32 item times a string item gives a string item", "mul", {"i", "3"}, {"s", "ab"}, "s", "ababab"},
        {"a double item times a string item", "mul", {"d", "2.9"}, {"s", "xy"}, "s", "xyxy"},
        {"non-ASCII texts concatenate bytewise", "add", {"s", "é€"}, {"s", "中"}, "s", "é€中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue r = RunBinary(c.op, c.left, c.right, c.resultType);
        EXPECT_EQ(Text(r), c.text);
        RValue_Clear(&r);
    }
    EXPECT_TRUE(Errors().messages.empty());
}

TEST_F(OpsArithTest, ErrorTexts)
{
    struct Case {
        const char* op;
        Item left, right;
        const char* message;
    };
    const Case cases[] = {
        {"add", {"d", "1"}, {"s", "x"}, "DoAdd :: Execution Error"},
        {"add", {"v", "1", "array"}, {"d", "1"}, "DoAdd :2: illegal array use"},
        {"add", {"d", "1"}, {"v", "0", "ptr"}, "DoAdd :1: illegal pointer use"},
        {"add", {"d", "1"}, {"v", "0", "undefined"}, "DoAdd :1: undefined value"},
        {"sub", {"v", "x", "string"}, {"d", "1"}, "DoSub :: Execution Engine - Cannot operate on string type"},
        {"sub", {"d", "1"}, {"s", "x"}, "DoSub :: Execution Engine - Cannot operate on string type"},
        {"sub", {"d", "1"}, {"f", "1"}, "DoSub:: Execution Error"},
        {"mul", {"v", "ab", "string"}, {"i", "3"}, "DoMul :: Execution Error"},
        {"mul", {"v", "1", "array"}, {"d", "1"}, "Variable is malformed"},
        {"mul", {"d", "1"}, {"v", "1", "array"}, "illegal array use"},
        {"div", {"i", "7"}, {"i", "0"}, "DoDiv :: Divide by zero"},
        {"div", {"d", "1"}, {"v", "x", "string"}, "DoDiv :1: Execution Engine - Cannot operate on string type"},
        {"div", {"v", "x", "string"}, {"d", "1"}, "DoDiv :: Execution Engine - Cannot operate on string type"},
        {"rem", {"i", "7"}, {"d", "0.5"}, "DoRem :: Divide by zero"},
        {"rem", {"s", "x"}, {"d", "1"}, "DoRem :: Execution Engine - Cannot operate on string type"},
        {"mod", {"d", "5"}, {"d", "0.00000000001"}, "DoMod :: Divide by zero"},
        {"mod", {"i", "5"}, {"i", "0"}, "DoMod :: Divide by zero"},
        {"mod", {"d", "5"}, {"v", "0", "undefined"}, "DoMod :1: undefined value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstError(c.op, c.left, c.right), c.message);
        ASSERT_FALSE(Errors().exitCodes.empty());
        EXPECT_EQ(Errors().exitCodes[0], -1);
    }
}

TEST_F(OpsArithTest, NegInPlace)
{
    struct Case {
        const char* name;
        Item item;
        const char* resultType;
        uint32_t kind;
        double value;
    };
    const Case cases[] = {
        {"double", {"d", "2.5"}, "d", VALUE_REAL, -2.5},
        {"float", {"f", "1.5"}, "f", VALUE_REAL, -1.5},
        {"int", {"i", "-2147483648"}, "i", VALUE_REAL, -2147483648.0},
        {"true bool becomes -1", {"b", "1"}, "i", VALUE_REAL, -1},
        {"int64", {"l", "5"}, "l", VALUE_INT64, -5},
        {"real value keeps its kind", {"v", "3", "real"}, "v", VALUE_REAL, -3},
        {"int32 value", {"v", "4", "int32"}, "v", VALUE_INT32, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue r = RunUnary(std::string("neg.") + c.item.type + "." + c.item.type, c.item, c.resultType);
        ASSERT_EQ(RValue_Kind(r), c.kind);
        double got = c.kind == VALUE_INT32 ? r.v32 : c.kind == VALUE_INT64 ? static_cast<double>(r.v64) : r.val;
        EXPECT_EQ(got, c.value);
    }
    ResetErrors();
    RunUnary("neg.v.v", {"v", "x", "string"}, "v");
    ASSERT_FALSE(Errors().messages.empty());
    EXPECT_EQ(Errors().messages[0], "DoNeg :1: Execution Engine - Cannot operate on string type");
}
