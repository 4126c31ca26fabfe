// Calls: built-ins, scripts with arguments and results, script_execute,
// frames across stack growth, missing scripts.
#include "vm_test_util.h"

using namespace vmtest;

// Scripts and recorded errors are shared between tests, so each test starts with an empty error
// record and leaves no scripts behind. The first script a test adds gets index 0, and several
// programs here call it by that number.
class VMCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
    }
    void TearDown() override { ClearScripts(); }
};

TEST_F(VMCallTest, BuiltinGetsArgumentsAndReturnsItsResult)
{
    Program p(R"(
        push.d 2.5
        conv.d.v
        push.i 40
        conv.i.v
        call.i vmtest_sum 2
        ret.v
    )");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(r.val, 42.5);
}

TEST_F(VMCallTest, BuiltinThatWritesNothingReturnsRealZero)
{
    Program p("call.i vmtest_nothing 0\nret.v\n");
    RValue r = p.Run();
    EXPECT_EQ(RValue_Kind(r), VALUE_REAL);
    EXPECT_DOUBLE_EQ(r.val, 0);
}

TEST_F(VMCallTest, ScriptCallsPassArgumentsAndResults)
{
    // add2(a, b) = a + b, through argument reads of the running script.
    AddScript("add2", R"(
        push.i.e 0
        conv.i.v
        call.i vmtest_arg 1
        push.i.e 1
        conv.i.v
        call.i vmtest_arg 1
        add.v.v
        ret.v
    )");
    struct Case {
        const char* name;
        const char* code;
        double expect;
    };
    // The argument pushed last is argument 0, so script_execute finds the index 0 there, removes
    // it and calls add2 with 12 and 30, giving 42. In the nested case the 3 from 1 + 2 stays on
    // the stack as an argument of the second call, and 3 + 3 gives 6.
    const Case cases[] = {
        {"direct call", "push.d 2\nconv.d.v\npush.d 5\nconv.d.v\ncall.i add2 2\nret.v\n", 7},
        {"script_execute drops the index argument",
         "push.d 30\nconv.d.v\npush.d 12\nconv.d.v\npush.i 0\nconv.i.v\ncall.i 499999 3\nret.v\n", 42},
        {"nested calls", "push.d 1\nconv.d.v\npush.d 2\nconv.d.v\ncall.i add2 2\npush.d 3\nconv.d.v\ncall.i add2 2\nret.v\n", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.code);
        RValue r = p.Run();
        EXPECT_DOUBLE_EQ(r.val, c.expect);
    }
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMCallTest, ArgumentCountAndCallerArgumentsRestored)
{
    AddScript("count", "call.i vmtest_argc 0\nret.v\n");
    // The caller has 1 argument of its own; the script sees 2 (or 1 through
    // script_execute); afterwards argument 0 is the caller's again.
    Program p(R"(
        push.d 8
        conv.d.v
        push.d 9
        conv.d.v
        call.i count 2
        push.d 7
        conv.d.v
        push.i 0
        conv.i.v
        call.i script_execute 2
        add.v.v
        push.i.e 0
        conv.i.v
        call.i vmtest_arg 1
        add.v.v
        ret.v
    )");
    RValue arg = RValue_Real(100);
    RValue r = p.Run(1, &arg);
    // The direct call counts 8 and 9 as 2 arguments; script_execute gets 7 and the index 0, and
    // passes on 1. The 100 is the caller's own argument 0, read after both calls have put their
    // arguments in its place.
    EXPECT_DOUBLE_EQ(r.val, 2 + 1 + 100);
}

TEST_F(VMCallTest, ScriptResultsByReturnForm)
{
    struct Case {
        const char* name;
        const char* body;
        uint32_t kind;
        double value;
    };
    const Case cases[] = {
        {"runs off its end", "push.i 5\npopz.i\n", VALUE_REAL, 0},
        {"ret.e gives undefined", "ret.e\n", VALUE_UNDEFINED, 0},
        {"ret of a typed double", "push.d 1.25\nret.d\n", VALUE_REAL, 1.25},
        {"exit gives zero", "push.d 3\nconv.d.v\nexit.e\n", VALUE_REAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round defines "s" anew, so the script of the round before has to go first.
        ClearScripts();
        AddScript("s", c.body);
        Program p("call.i s 0\nret.v\n");
        RValue r = p.Run();
        EXPECT_EQ(RValue_Kind(r), c.kind);
        // Undefined has no number to compare, so there the kind alone decides.
        if (c.kind == VALUE_REAL) {
            EXPECT_DOUBLE_EQ(r.val, c.value);
        }
    }
}

TEST_F(VMCallTest, ReturnedStringKeepsItsReferences)
{
    // Scripts share the main program's string table: "hello" is string 0.
    AddScript("make", "push.s #0\nconv.s.v\nret.v\n");
    // The branch jumps over the push of "hello", which is there just to put the text into the
    // string table as entry 0 for the script to use.
    Program p("b go\npush.s \"hello\"\ngo:\ncall.i make 0\ncall.i vmtest_refs 1\nret.v\n");
    // Counted after the program is built, so strings made by building it are not taken for leaks
    // of the run.
    int32_t live = VMStr_LiveCount();
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(r.val, 1);
    EXPECT_EQ(VMStr_LiveCount(), live);
}

TEST_F(VMCallTest, DeepRecursionGrowsTheStackAndKeepsArguments)
{
    // down(n) = n <= 0 ? 0 : n + down(n - 1)
    AddScript("down", R"(
        push.i.e 0
        conv.i.v
        call.i vmtest_arg 1
        push.d 0
        set.d.v le
        bf recurse
        push.d 0
        conv.d.v
        ret.v
    recurse:
        push.i.e 0
        conv.i.v
        call.i vmtest_arg 1
        push.d 1
        sub.d.v
        call.i 100000 1   ; down itself (script 0)
        push.i.e 0
        conv.i.v
        call.i vmtest_arg 1
        add.v.v
        ret.v
    )");
    // The calls nest 2001 deep, from n = 2000 down to 0. Each level that recurses reads argument 0
    // again after the inner call returns, so the sum 2001000 comes out only if the arguments of
    // every frame survive the growth of the stack.
    Program p("push.d 2000\nconv.d.v\ncall.i down 1\nret.v\n");
    RValue r = p.Run();
    EXPECT_TRUE(Errors().exitCodes.empty());
    EXPECT_DOUBLE_EQ(r.val, 2000.0 * 2001.0 / 2.0);
}

TEST_F(VMCallTest, CallErrors)
{
    struct Case {
        const char* name;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"missing script", "call.i 100005 0\n", "call to non-existent script\n"},
        {"script_execute of a missing index", "push.d 77\nconv.d.v\ncall.i 499999 1\n", "call to non-existent script\n"},
        {"call of a bad type", ".word 0xd9000000 0 0\n", "DoCall :: Execution Engine type error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks read the first entry of each record, so errors of the round before must not
        // remain.
        ResetErrors();
        Program p(c.code);
        p.Run();
        ASSERT_FALSE(Errors().messages.empty());
        EXPECT_EQ(Errors().messages[0], c.message);
        EXPECT_EQ(Errors().exitCodes[0], -1);
    }
}

TEST_F(VMCallTest, BuiltinArgumentErrorEndsWithExitCodeOne)
{
    // vmtest_arg of a missing argument gives undefined, which the int32 rule rejects.
    Program p("push.i.e 5\nconv.i.v\ncall.i vmtest_arg 1\ncall.i vmtest_int 1\nret.v\n");
    p.Run();
    ASSERT_EQ(Errors().exitCodes.size(), 1u);
    EXPECT_EQ(Errors().exitCodes[0], 1);
    // The message counts arguments from one: vmtest_int is called with a single argument, reported
    // as argument 1.
    EXPECT_EQ(Errors().messages[0], "vmtest_int argument 1 incorrect type (5) expecting a Number (QVGI32)");
}
