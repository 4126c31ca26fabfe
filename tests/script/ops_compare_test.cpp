// The set handler: typed comparisons with the math epsilon, by class pair.
#include "ops_test_util.h"

#include "script/opcodes.h"

using namespace opstest;
using namespace vmtest;

class OpsCompareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
        g_MathEpsilon = 0.00001;
    }
    void TearDown() override { g_MathEpsilon = 0.00001; }
};

namespace {
bool Compare(const char* cmp, const Item& left, const Item& right)
{
    RValue r = RunBinary("set", left, right, "b", cmp);
    return r.val != 0;
}
}  // namespace

TEST_F(OpsCompareTest, TypedComparisonTable)
{
    struct Case {
        const char* name;
        Item left;
        const char* cmp;
        Item right;
        bool expect;
    };
    const Case cases[] = {
        {"0.1+0.2 == 0.3 within epsilon", {"d", "0.30000000000000004"}, "eq", {"d", "0.3"}, true},
        {"1.000001 == 1", {"d", "1.000001"}, "eq", {"d", "1"}, true},
        {"1.0001 == 1 is false", {"d", "1.0001"}, "eq", {"d", "1"}, false},
        {"1.000001 < 1.00001 is false", {"d", "1.000001"}, "lt", {"d", "1.00001"}, false},
        {"1 <= 1.000009", {"d", "1"}, "le", {"d", "1.000009"}, true},
        {"int wrap: 2147483647 < -1", {"i", "2147483647"}, "lt", {"i", "-1"}, true},
        {"abc < abd", {"s", "abc"}, "lt", {"s", "abd"}, true},
        {"B < a by bytes", {"v", "B", "string"}, "lt", {"s", "a"}, true},
        {"abc == abc", {"s", "abc"}, "eq", {"v", "abc", "string"}, true},
        {"string == number is false", {"s", "1"}, "eq", {"d", "1"}, false},
        {"string != number is true", {"s", "1"}, "ne", {"d", "1"}, true},
        {"undefined == undefined", {"v", "0", "undefined"}, "eq", {"v", "0", "undefined"}, true},
        {"undefined == 0 is false", {"v", "0", "undefined"}, "eq", {"d", "0"}, false},
        {"undefined != 0", {"v", "0", "undefined"}, "ne", {"d", "0"}, true},
        {"NaN == NaN is false", {"d", "nan"}, "eq", {"d", "nan"}, false},
        {"NaN != 1 is false too", {"d", "nan"}, "ne", {"d", "1"}, false},
        {"bool 1 == 1.5 (difference truncated)", {"b", "1"}, "eq", {"d", "1.5"}, true},
        {"int64 against int32", {"l", "5000000000"}, "gt", {"i", "7"}, true},
        {"float has no difference: only ne", {"f", "1"}, "ne", {"f", "1"}, true},
        {"int32 value >= real", {"v", "3", "int32"}, "ge", {"d", "3"}, true},
        {"bool item vs string with a record", {"b", "1"}, "eq", {"s", "x"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Compare(c.cmp, c.left, c.right), c.expect);
    }
    EXPECT_TRUE(Errors().messages.empty());
}

TEST_F(OpsCompareTest, EpsilonIsReadAtEveryComparison)
{
    EXPECT_TRUE(Compare("eq", {"d", "1.001"}, {"d", "1"}) == false);
    g_MathEpsilon = 0.01;
    EXPECT_TRUE(Compare("eq", {"d", "1.001"}, {"d", "1"}));
    EXPECT_FALSE(Compare("lt", {"d", "0.995"}, {"d", "1"}));
}

TEST_F(OpsCompareTest, ArraysEqualOnlyWhenSameRecord)
{
    // dup of one array value compares equal; two arrays do not.
    RegisterValueBuiltin();
    Program same(Push({"v", "1", "array"}) + "dup.v 0\nset.v.v eq\nconv.b.v\nret.v\n");
    EXPECT_DOUBLE_EQ(same.Run().val, 1);
    EXPECT_FALSE(Compare("eq", {"v", "1", "array"}, {"v", "1", "array"}));
}

TEST_F(OpsCompareTest, MalformedValueIsAnError)
{
    struct Case {
        Item left, right;
        const char* message;
    };
    const Case cases[] = {
        {{"d", "1"}, {"v", "0", "vec3"}, "DoSet :1: Malformed variable"},
        {{"v", "0", "vec3"}, {"d", "1"}, "DoSet :2: Malformed variable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ResetErrors();
        Compare("eq", c.left, c.right);
        ASSERT_FALSE(Errors().messages.empty());
        EXPECT_EQ(Errors().messages[0], c.message);
    }
}
