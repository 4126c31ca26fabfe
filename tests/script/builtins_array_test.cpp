// Array built-ins: sizes, reads and writes by combined index, their errors,
// and writes reaching the variable whose array was passed.
#include "builtins_test_util.h"

using namespace builtin_test;

namespace {

// The fixture owns one array in variable. Tests hand the built-ins a copy from Pass and then look
// at variable itself through Element, which is how they see whether a write reached the shared
// record.
class ArrayBuiltins : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // variable = [[1, 2, 3], [4]] with row 1 holding one element.
        variable = RValue_Real(0);
        // variable starts as the number 0; the first write with an index turns it into an array.
        for (int i = 0; i < 3; ++i)
            Put(0, i, RValue_Real(i + 1));
        Put(1, 0, RValue_Real(4));
    }
    void TearDown() override
    {
        // The fixture's reference to the array is released before the base class tears down.
        RValue_Clear(&variable);
        BuiltinTest::TearDown();
    }
    void Put(int row, int column, RValue v)
    {
        // Row and column are packed into one index, row * 32000 + column, so row 1, column 0 is
        // 32000. RValue_Set keeps its own reference to the value, which is why v is cleared
        // afterwards, and a string put this way can still be read.
        RValue_Set(&variable, &v, row * 32000 + column);
        RValue_Clear(&v);
    }
    // The value the interpreter passes: a copy of the variable sharing its record.
    RValue Pass()
    {
        // The result holds a reference of its own, so whoever receives it has to see that it is
        // cleared.
        RValue copy = RValue_Undefined();
        RValue_Copy(&copy, &variable);
        return copy;
    }
    double Element(int row, int column)
    {
        const RValue* e = Array_GetElementPtr(&variable, row * 32000 + column);
        // -999 is stored by no test, so a missing element can be told from one that holds 0.
        return e != nullptr ? e->val : -999;
    }
    RValue variable;
};

}  // namespace

TEST_F(ArrayBuiltins, Sizes)
{
    struct Case {
        const char* label;
        const char* name;
        std::vector<double> extra;
        bool passArray;
        // Wrong input gives 0: a number in place of the array, a row outside the array on either
        // side, or one argument too many for array_height_2d. The rows differ in length, so rows 0
        // and 1 give 3 and 1.
        double expected;
    } cases[] = {
        {"length_1d", "array_length_1d", {}, true, 3},
        {"length_1d of a number", "array_length_1d", {}, false, 0},
        {"length_2d row 1", "array_length_2d", {1}, true, 1},
        {"length_2d row 0", "array_length_2d", {0}, true, 3},
        {"length_2d past rows", "array_length_2d", {2}, true, 0},
        {"length_2d negative row", "array_length_2d", {-1}, true, 0},
        {"height_2d", "array_height_2d", {}, true, 2},
        {"height_2d with two arguments", "array_height_2d", {0}, true, 0},
        {"height_2d of a number", "array_height_2d", {}, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args{c.passArray ? Pass() : RValue_Real(5)};
        for (double d : c.extra)
            args.push_back(RValue_Real(d));
        RValue r = CallWith(c.name, args.data(), static_cast<int>(args.size()));
        EXPECT_EQ(r.val, c.expected) << c.label;
        // Each Pass added a reference to the shared record, and CallWith is given plain pointers,
        // so the test releases its arguments itself.
        for (RValue& v : args)
            RValue_Clear(&v);
    }
    // The bad arguments above are answered silently; none of them raises a fatal error.
    EXPECT_TRUE(FatalErrors().empty());
}

TEST_F(ArrayBuiltins, Reads)
{
    EXPECT_EQ(CallReal("array_get", {Pass(), Num(2)}), 3);
    EXPECT_EQ(CallReal("array_get", {Pass(), Num(32000)}), 4);
    EXPECT_EQ(CallReal("array_get_2D", {Pass(), Num(1), Num(0)}), 4);
    EXPECT_EQ(CallReal("array_get_2D", {Pass(), Num(1), Num(5)}), 0) << "out of range reads 0 silently";
    EXPECT_EQ(CallReal("array_get_2D", {Pass(), Num(0)}), 0) << "needs three arguments";
    EXPECT_TRUE(FatalErrors().empty());

    // Call is used here because the kind of the result matters: reading from a number gives
    // undefined, not 0.
    RValue r = Call("array_get", {Num(7), Num(0)});
    EXPECT_EQ(RValue_Kind(r), VALUE_UNDEFINED) << "not an array";

    // 32001 unpacks to row 1, column 1. The range in the message is the number of rows and the
    // length of that row, so [2,1]. Unlike array_get_2D, array_get reports a bad index, though it
    // still returns 0.
    EXPECT_EQ(CallReal("array_get", {Pass(), Num(32001)}), 0);
    ASSERT_EQ(FatalErrors().size(), 1u);
    EXPECT_EQ(FatalErrors()[0], "array_get :: Index [1,1] out of range [2,1]");
    // Row 5 doesn't exist, so the message gives its length as -1.
    EXPECT_EQ(CallReal("array_get", {Pass(), Num(5 * 32000)}), 0);
    // Errors pile up over the calls in a test, so the second one is at index 1.
    ASSERT_EQ(FatalErrors().size(), 2u);
    EXPECT_EQ(FatalErrors()[1], "array_get :: Index [5,0] out of range [2,-1]");

    // Elements are copies: a string element gains a reference.
    Put(0, 1, RValue_String("text"));
    EXPECT_EQ(CallText("array_get", {Pass(), Num(1)}), "text");
    EXPECT_EQ(CallText("array_get_2D", {Pass(), Num(0), Num(1)}), "text");
}

TEST_F(ArrayBuiltins, WritesReachTheVariable)
{
    EXPECT_EQ(CallReal("array_set", {Pass(), Num(1), Num(20)}), 0);
    EXPECT_EQ(Element(0, 1), 20);
    // 64003 unpacks to row 2, column 3, in an array that has just two rows. The write adds the
    // row, and the skipped columns are filled with 0, as the read of column 0 shows.
    EXPECT_EQ(CallReal("array_set", {Pass(), Num(32000 * 2 + 3), Num(9)}), 0);
    EXPECT_EQ(Element(2, 3), 9) << "rows and columns grow";
    EXPECT_EQ(Element(2, 0), 0);

    // The pre form returns the value just written, and the post form the one it replaced. Plain
    // array_set returns 0.
    EXPECT_EQ(CallReal("array_set_pre", {Pass(), Num(0), Num(11)}), 11);
    EXPECT_EQ(Element(0, 0), 11);
    EXPECT_EQ(CallText("array_set_pre", {Pass(), Num(5), Str("s")}), "s");

    EXPECT_EQ(CallReal("array_set_post", {Pass(), Num(0), Num(12)}), 11) << "returns the element before";
    EXPECT_EQ(Element(0, 0), 12);
    // Row 1 has one element, so column 4 has no old value. The post form then returns 0 without an
    // error, where array_get would report the index.
    EXPECT_EQ(CallReal("array_set_post", {Pass(), Num(32000 + 4), Num(13)}), 0) << "did not exist yet";
    EXPECT_EQ(Element(1, 4), 13);

    EXPECT_EQ(CallReal("array_set_2D", {Pass(), Num(3), Num(1), Num(31)}), 0);
    EXPECT_EQ(Element(3, 1), 31);
    EXPECT_EQ(CallReal("array_set_2D_pre", {Pass(), Num(3), Num(2), Num(32)}), 32);
    EXPECT_EQ(Element(3, 2), 32);
    EXPECT_EQ(CallReal("array_set_2D_post", {Pass(), Num(3), Num(2), Num(33)}), 32);
    EXPECT_EQ(Element(3, 2), 33);
    EXPECT_TRUE(FatalErrors().empty());
}

TEST_F(ArrayBuiltins, WriteErrors)
{
    struct Case {
        const char* label;
        const char* name;
        bool passArray;
        int argc;
        const char* message;
    } cases[] = {
        {"set on a number", "array_set", false, 3, "array_set :: argument 0 is not an array"},
        {"set with two arguments", "array_set", true, 2, "array_set :: takes 3 arguments"},
        {"set with four arguments", "array_set", true, 4, "array_set :: takes 3 arguments"},
        {"set with nothing", "array_set", false, 0, "array_set :: argument 0 is not an array"},
        {"set_pre on a number", "array_set_pre", false, 3, "array_set :: argument 0 is not an array"},
        {"set_2D on a number", "array_set_2D", false, 4, "array_set_2d :: argument 0 is not an array"},
        {"set_2D with three", "array_set_2D", true, 3, "array_set_2d :: takes 4 arguments"},
        {"set_2D_pre with five", "array_set_2D_pre", true, 5, "array_set_2d :: takes 4 arguments"},
        {"set_2D_post on a number", "array_set_2D_post", false, 4, "array_set_2d :: argument 0 is not an array"},
        {"set_2D_post with three", "array_set_2D_post", true, 3, "array_set_2d :: takes 4 arguments"},
    };
    for (const Case& c : cases) {
        // Each case must raise exactly one error, so those of the case before are dropped first.
        FatalErrors().clear();
        // args has one entry even when argc is 0, so data() points at a real value while c.argc
        // tells the built-in to expect none.
        std::vector<RValue> args{c.passArray ? Pass() : RValue_Real(1)};
        while (static_cast<int>(args.size()) < c.argc)
            args.push_back(RValue_Real(0));
        RValue r = CallWith(c.name, args.data(), c.argc);
        EXPECT_EQ(RValue_Kind(r), VALUE_REAL) << c.label;
        EXPECT_EQ(r.val, 0) << c.label;
        ASSERT_EQ(FatalErrors().size(), 1u) << c.label;
        EXPECT_EQ(FatalErrors()[0], c.message) << c.label;
        for (RValue& v : args)
            RValue_Clear(&v);
    }
    // The filler arguments are 0, so a call that wrongly went through would have stored 0 at index
    // 0, where SetUp put 1.
    EXPECT_EQ(Element(0, 0), 1) << "nothing was written";

    FatalErrors().clear();
    // This case stands outside the table because array_set_post words the error differently from
    // array_set and array_set_2D_post.
    CallReal("array_set_post", {Num(1), Num(0), Num(5)});
    ASSERT_EQ(FatalErrors().size(), 1u);
    EXPECT_EQ(FatalErrors()[0], "trying to index a variable which is not an array");
}
