// conv between item types and popz. Number texts were computed with Python's
// "%g" / "%d" formatting ('%g' % 0.1 == '0.1', '%g' % 123456789.0 ==
// '1.23457e+08', '%g' % 1e20 == '1e+20').
#include "ops_test_util.h"

using namespace opstest;
using namespace vmtest;

class OpsConvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
        RegisterValueBuiltin();
    }
};

namespace {
// conv.<from>.<to>, then the result converted to a value.
RValue Conv(const Item& item, const std::string& to)
{
    std::string from = item.type;
    std::string finish = to == "v" ? "ret.v\n" : "conv." + to + ".v\nret.v\n";
    Program p(Push(item) + "conv." + from + "." + to + "\n" + finish);
    return p.Run();
}
}  // namespace

TEST_F(OpsConvTest, NumberConversions)
{
    struct Case {
        const char* name;
        Item item;
        const char* to;
        uint32_t kind;
        double value;
    };
    const Case cases[] = {
        {"3.99 to int", {"d", "3.99"}, "i", VALUE_REAL, 3},
        {"-3.99 to int", {"d", "-3.99"}, "i", VALUE_REAL, -3},
        {"0.5 to bool is 0", {"d", "0.5"}, "b", VALUE_BOOL, 0},
        {"0.51 to bool is 1", {"d", "0.51"}, "b", VALUE_BOOL, 1},
        {"-2 to bool is 0", {"d", "-2"}, "b", VALUE_BOOL, 0},
        {"float 2.75 to double drops the fraction", {"f", "2.75"}, "d", VALUE_REAL, 2},
        {"float 2.75 to value keeps it", {"f", "2.75"}, "v", VALUE_REAL, 2.75},
        {"int 7 to value is a real", {"i", "7"}, "v", VALUE_REAL, 7},
        {"int64 7 to value stays int64", {"l", "7"}, "v", VALUE_INT64, 7},
        {"int64 low 32 bits to int", {"l", "4294967297"}, "i", VALUE_REAL, 1},
        {"huge double to int saturates", {"d", "1e20"}, "i", VALUE_REAL, 2147483647},
        {"huge negative double to int64 saturates", {"d", "-1e30"}, "l", VALUE_INT64, -9223372036854775807.0 - 1},
        {"NaN to int is 0", {"d", "nan"}, "i", VALUE_REAL, 0},
        {"digits then letters to int", {"s", "42abc"}, "i", VALUE_REAL, 42},
        {"abc to double is 0", {"s", "abc"}, "d", VALUE_REAL, 0},
        {"TRUE to bool is 0", {"s", "TRUE"}, "b", VALUE_BOOL, 0},
        {"1 to bool is 0", {"s", "1"}, "b", VALUE_BOOL, 0},
        {"true to bool is 1", {"s", "true"}, "b", VALUE_BOOL, 1},
        {"string to int64 via atol", {"s", "-12"}, "l", VALUE_INT64, -12},
        {"undefined value to double is 0", {"v", "0", "undefined"}, "d", VALUE_REAL, 0},
        {"int32 value to double", {"v", "9", "int32"}, "d", VALUE_REAL, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue r = Conv(c.item, c.to);
        ASSERT_EQ(RValue_Kind(r), c.kind);
        double got = c.kind == VALUE_INT64 ? static_cast<double>(r.v64) : r.val;
        EXPECT_EQ(got, c.value);
    }
    EXPECT_TRUE(Errors().messages.empty());
}

TEST_F(OpsConvTest, TextConversions)
{
    struct Case {
        Item item;
        const char* text;
    };
    const Case cases[] = {
        {{"d", "0.1"}, "0.1"},
        {{"d", "123456789"}, "1.23457e+08"},
        {{"d", "1e20"}, "1e+20"},
        {{"i", "-5"}, "-5"},
        {{"l", "-9000000000"}, "-9000000000"},
        {{"b", "1"}, "true"},
        {{"b", "0"}, "false"},
        {{"f", "2.75"}, "2.75"},
        {{"v", "0", "undefined"}, "false"},
        {{"v", "abc", "string"}, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RValue r = Conv(c.item, "s");
        EXPECT_EQ(Text(r), c.text);
        RValue_Clear(&r);
    }
    EXPECT_TRUE(Errors().messages.empty());
}

TEST_F(OpsConvTest, ErrorTexts)
{
    struct Case {
        Item item;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {{"v", "1", "array"}, "d", "DoConv :1: illegal array use"},
        {{"v", "0", "ptr"}, "i", "DoConv :1: illegal pointer use"},
        {{"v", "0", "vec3"}, "d", "DoConv :1: Malformed variable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ResetErrors();
        Conv(c.item, c.to);
        ASSERT_FALSE(Errors().messages.empty());
        EXPECT_EQ(Errors().messages[0], c.message);
    }
    ResetErrors();
    Program p("push.i 1\n.word 0x07820000\n");  // conv.i with destination type 8
    p.Run();
    ASSERT_FALSE(Errors().messages.empty());
    EXPECT_EQ(Errors().messages[0], "DoConv :: Execution Error");
}

TEST_F(OpsConvTest, PopzReleasesOneReference)
{
    // The string stays alive through the copy that remains on the stack.
    Program p(R"(
        push.s "keep"
        conv.s.v
        dup.v 0
        dup.v 0
        popz.v
        call.i vmtest_refs 1
        ret.v
    )");
    EXPECT_DOUBLE_EQ(p.Run().val, 2);
    int32_t live = VMStr_LiveCount();
    Program q("push.s \"x\"\npopz.s\npush.i 1\npopz.i\npush.d 1\npopz.d\n");
    q.Run();
    EXPECT_EQ(VMStr_LiveCount(), live);
    EXPECT_TRUE(Errors().messages.empty());
}
