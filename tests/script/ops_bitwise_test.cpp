// Bitwise and shift handlers by class pair, with the edge cases of counts
// and signs; expected values precomputed with Python (int arithmetic masked
// to 32/64 bits, shifts of the truncated values).
#include "ops_test_util.h"

using namespace opstest;
using namespace vmtest;

class OpsBitwiseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
    }
};

namespace {
double Number(const RValue& r)
{
    switch (RValue_Kind(r)) {
    case VALUE_INT32: return r.v32;
    case VALUE_INT64: return static_cast<double>(r.v64);
    default: return r.val;
    }
}
}  // namespace

TEST_F(OpsBitwiseTest, TypedTable)
{
    struct Case {
        const char* name;
        const char* op;
        Item left, right;
        const char* resultType;
        uint32_t kind;  // kind after conversion to a value
        double value;
        const char* extra;
    };
    const Case cases[] = {
        {"6.9 and 3 gives the double 2", "and", {"d", "6.9"}, {"i", "3"}, "d", VALUE_REAL, 2, ""},
        {"6 and 3 on int items", "and", {"i", "6"}, {"i", "3"}, "i", VALUE_REAL, 2, ""},
        {"-1.5 and 255", "and", {"d", "-1.5"}, {"i", "255"}, "d", VALUE_REAL, 255, ""},
        {"bool 1 and 2 is 0", "and", {"b", "1"}, {"b", "2"}, "b", VALUE_BOOL, 0, ""},
        {"bool 1 or 2 is 1", "or", {"b", "1"}, {"b", "2"}, "b", VALUE_BOOL, 1, ""},
        {"bool 0 or 2 is 0", "or", {"b", "0"}, {"b", "2"}, "b", VALUE_BOOL, 0, ""},
        {"bool 0 xor 2 is 1", "xor", {"b", "0"}, {"b", "2"}, "b", VALUE_BOOL, 1, ""},
        {"int64 or int32 sign-extends", "or", {"l", "4294967296"}, {"i", "-1"}, "l", VALUE_INT64, -1, ""},
        {"xor int32 values stay int32", "xor", {"v", "5", "int32"}, {"v", "3", "int32"}, "v", VALUE_INT32, 6, ""},
        {"bool value and bool item (double class)", "and", {"v", "1", "bool"}, {"b", "1"}, "v", VALUE_REAL, 1, ""},
        {"1 shl 40 on int items wraps the count", "shl", {"i", "1"}, {"i", "40"}, "i", VALUE_REAL, 256, ""},
        {"1.0 shl 40", "shl", {"d", "1"}, {"i", "40"}, "d", VALUE_REAL, 1099511627776.0, ""},
        {"1.0 shl 64 is 0", "shl", {"d", "1"}, {"i", "64"}, "d", VALUE_REAL, 0, ""},
        {"1.0 shl -1 (255) is 0", "shl", {"d", "1"}, {"i", "-1"}, "d", VALUE_REAL, 0, ""},
        {"1.0 shl 300 shifts by 44", "shl", {"d", "1"}, {"i", "300"}, "d", VALUE_REAL, 17592186044416.0, ""},
        {"-8 shr 1 int", "shr", {"i", "-8"}, {"i", "1"}, "i", VALUE_REAL, -4, ""},
        {"-8 shr 1 int64", "shr", {"l", "-8"}, {"l", "1"}, "l", VALUE_INT64, -4, ""},
        {"-8 shr 1 double", "shr", {"d", "-8"}, {"d", "1"}, "d", VALUE_REAL, -4, ""},
        {"-8 shr 1 unsigned flag", "shr", {"i", "-8"}, {"i", "1"}, "i", VALUE_REAL, 2147483644, "imm=0x8000"},
        {"int64 shr keeps 64 bits", "shr", {"l", "-9223372036854775807"}, {"i", "62"}, "l", VALUE_INT64, -2, ""},
        {"-5 shr 70 (64+) gives -1", "shr", {"l", "-5"}, {"i", "70"}, "l", VALUE_INT64, -1, ""},
        {"int value shl int32 count", "shl", {"i", "3"}, {"l", "2"}, "l", VALUE_INT64, 12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue r = RunBinary(c.op, c.left, c.right, c.resultType, c.extra);
        ASSERT_EQ(RValue_Kind(r), c.kind);
        EXPECT_EQ(Number(r), c.value);
    }
    EXPECT_TRUE(Errors().messages.empty());
}

TEST_F(OpsBitwiseTest, UnreservedPairsPushUndefined)
{
    struct Case {
        const char* name;
        const char* op;
        Item left, right;
    };
    const Case cases[] = {
        {"bool item and double item", "and", {"b", "1"}, {"d", "3"}},
        {"double item or bool item", "or", {"d", "3"}, {"b", "1"}},
        {"int64 item shl value", "shl", {"l", "1"}, {"v", "2", "real"}},
        {"value shr int64 item", "shr", {"v", "8", "real"}, {"l", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue r = RunBinary(c.op, c.left, c.right, "v");
        EXPECT_EQ(RValue_Kind(r), VALUE_UNDEFINED);
    }
    EXPECT_TRUE(Errors().messages.empty());
}

TEST_F(OpsBitwiseTest, ErrorTexts)
{
    struct Case {
        const char* op;
        Item left, right;
        const char* message;
    };
    const Case cases[] = {
        {"and", {"s", "x"}, {"i", "1"}, "DoAnd :: Execution Engine - Cannot operate on string type"},
        {"and", {"i", "1"}, {"v", "x", "string"}, "DoAnd :1: Execution Engine - Cannot operate on string type"},
        {"or", {"s", "x"}, {"i", "1"}, "DoOr :2: Execution Engine - Cannot operate on string type"},
        {"or", {"i", "1"}, {"s", "x"}, "DoOr :: Execution Engine - Cannot operate on string type"},
        {"xor", {"b", "1"}, {"d", "1"}, "DoXor :: Execution Error"},
        {"and", {"b", "1"}, {"i", "1"}, "DoAnd :: Execution Error"},
        {"shl", {"i", "1"}, {"v", "1", "array"}, "DoShl :: illegal array use"},
        {"shl", {"v", "0", "undefined"}, {"i", "1"}, "DoShl :2: undefined value"},
        {"shr", {"i", "1"}, {"v", "0", "ptr"}, "DoShr :1: illegal pointer use"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstError(c.op, c.left, c.right), c.message);
}

TEST_F(OpsBitwiseTest, NotInPlace)
{
    struct Case {
        const char* name;
        Item item;
        const char* resultType;
        uint32_t kind;
        double value;
    };
    const Case cases[] = {
        {"bool 5 gives 0", {"b", "5"}, "b", VALUE_BOOL, 0},
        {"bool 0 gives 1", {"b", "0"}, "b", VALUE_BOOL, 1},
        {"double 5.7 gives -6", {"d", "5.7"}, "d", VALUE_REAL, -6},
        {"int 0 gives -1", {"i", "0"}, "i", VALUE_REAL, -1},
        {"int64", {"l", "0"}, "l", VALUE_INT64, -1},
        {"float 2.5 gives -3", {"f", "2.5"}, "f", VALUE_REAL, -3},
        {"real value", {"v", "1", "real"}, "v", VALUE_REAL, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue r = RunUnary(std::string("not.") + c.item.type + "." + c.item.type, c.item, c.resultType);
        ASSERT_EQ(RValue_Kind(r), c.kind);
        EXPECT_EQ(Number(r), c.value);
    }
    const struct {
        Item item;
        const char* message;
    } errors[] = {
        {{"v", "x", "string"}, "DoNot :: Execution Engine - Cannot operate on string type"},
        {{"v", "1", "array"}, "DoNot :: illegal array use"},
        {{"v", "0", "undefined"}, "DoNot :: Malformed variable"},
    };
    for (const auto& e : errors) {
        ResetErrors();
        RunUnary("not.v.v", e.item, "v");
        ASSERT_FALSE(Errors().messages.empty());
        EXPECT_EQ(Errors().messages[0], e.message);
    }
}
