// The interpreter's fast instruction forms against the general handlers:
// argument variables read through self, real arithmetic and comparison on
// mixed item types, and the cases the fast forms must leave to the handlers.
#include "vm_test_util.h"

#include "script/builtin_variables.h"
#include "script/object_base.h"
#include "script/variable_access.h"
#include "script/vm_decode.h"

using namespace vmtest;

namespace {

class VMFastPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
        Variable_Init();
    }
    void TearDown() override { ClearScripts(); }
};

std::string Arg(int n) { return "push.v self.#" + std::to_string(Variable_BuiltIn_Find(("argument" + std::to_string(n)).c_str())) + "\n"; }

TEST_F(VMFastPathTest, ArgumentVariablesThroughSelf)
{
    struct Case {
        const char* name;
        std::string code;
        int32_t argc;
        RValue args[2];
        uint32_t kind;
        double value;
    };
    const Case cases[] = {
        {"first of two", Arg(0) + "ret.v\n", 2, {RValue_Real(4.5), RValue_Real(7)}, VALUE_REAL, 4.5},
        {"second of two", Arg(1) + "ret.v\n", 2, {RValue_Real(4.5), RValue_Int32(-3)}, VALUE_INT32, -3},
        {"beyond the count is undefined", Arg(1) + "ret.v\n", 1, {RValue_Real(1), RValue_Real(0)}, VALUE_UNDEFINED, 0},
        {"sum of both", Arg(0) + Arg(1) + "add.v.v\nret.v\n", 2, {RValue_Real(2), RValue_Real(40)}, VALUE_REAL, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue args[2] = {c.args[0], c.args[1]};
        Program p(c.code);
        RValue r = p.Run(c.argc, args);
        EXPECT_EQ(RValue_Kind(r), c.kind);
        if (c.kind != VALUE_UNDEFINED) {
            EXPECT_DOUBLE_EQ(RValue_ToReal(&r), c.value);
        }
    }
    EXPECT_TRUE(Errors().output.empty());
}

TEST_F(VMFastPathTest, StringArgumentKeepsItsReference)
{
    // A string argument takes the general path: the pushed copy holds its own
    // reference, so the caller's value survives the run.
    RValue arg = RValue_String("abc");
    Program p(Arg(0) + "ret.v\n");
    RValue r = p.Run(1, &arg);
    EXPECT_EQ(Text(r), "abc");
    EXPECT_EQ(Text(arg), "abc");
    RValue_Free(&r);
    RValue_Free(&arg);
}

TEST_F(VMFastPathTest, RealArithmeticAndComparisonOnMixedItems)
{
    // Expected values computed by hand: every pair of .d items and real values.
    struct Case {
        const char* name;
        const char* code;
        double value;
    };
    const Case cases[] = {
        {"sub .d from .v", "push.d 10\nconv.d.v\npush.d 4\nsub.d.v\nret.v\n", 6},
        {"sub .v from .d", "push.d 10\npush.d 4\nconv.d.v\nsub.v.d\nret.v\n", 6},
        {"mul .v .v", "push.d 2.5\nconv.d.v\npush.d 4\nconv.d.v\nmul.v.v\nret.v\n", 10},
        {"div .d .d", "push.d 1\npush.d 4\ndiv.d.d\nconv.d.v\nret.v\n", 0.25},
        {"lt true", "push.d 1\nconv.d.v\npush.d 2\nset.d.v lt\nconv.b.v\nret.v\n", 1},
        {"eq within epsilon", "push.d 1\nconv.d.v\npush.d 1.000000000001\nset.d.v eq\nconv.b.v\nret.v\n", 1},
        {"gt false", "push.d 1\npush.d 2\nconv.d.v\nset.v.d gt\nconv.b.v\nret.v\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.code);
        RValue r = p.Run();
        EXPECT_DOUBLE_EQ(RValue_ToReal(&r), c.value);
    }
    EXPECT_TRUE(Errors().output.empty());
}

TEST_F(VMFastPathTest, NonRealOperandsStillReachTheHandlers)
{
    // A string operand of sub is left by the fast form to the handler, which
    // reports it.
    Program bad("push.s \"a\"\nconv.s.v\npush.d 1\nsub.d.v\nret.v\n");
    bad.Run();
    ASSERT_FALSE(Errors().output.empty());
    EXPECT_NE(Errors().output[0].find("DoSub"), std::string::npos);
}

}  // namespace

namespace {

// s = "a", then s = s + "b" twice (add.s.v) and s = s + "c" (conv.s.v,
// add.v.v).
const char* const kAppends = R"(
    push.s "a"
    pop.v.s local.#100000
    push.l.v local.#100000
    push.s "b"
    add.s.v
    pop.v.v local.#100000
    push.l.v local.#100000
    push.s "b"
    add.s.v
    pop.v.v local.#100000
    push.l.v local.#100000
    push.s "c"
    conv.s.v
    add.v.v
    pop.v.v local.#100000
)";

}  // namespace

TEST_F(VMFastPathTest, AppendToAVariableHoldingTheOnlyReferenceGrowsItsTextInPlace)
{
    // Appended in place, the text block keeps room for later appends; a
    // fresh concatenation would have made a block of the exact size.
    Program text(std::string(kAppends) + "push.l.v local.#100000\nret.v\n");
    text.code()->localsCount = 1;
    RValue r = text.Run();
    EXPECT_EQ(Text(r), "abbc");
    RValue_Clear(&r);
    Program room(std::string(kAppends) + "push.l.v local.#100000\ncall.i vmtest_room 1\nret.v\n");
    room.code()->localsCount = 1;
    r = room.Run();
    EXPECT_GT(RValue_ToReal(&r), 0);
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMFastPathTest, AppendNeverChangesAnotherHoldersText)
{
    // t = s shares the record; s = s + "b" must leave t as it was. The last
    // concatenation appends to a temporary that only the stack holds.
    Program p(R"(
        push.s "a"
        pop.v.s local.#100000
        push.l.v local.#100000
        pop.v.v local.#100001
        push.l.v local.#100000
        push.s "b"
        add.s.v
        pop.v.v local.#100000
        push.l.v local.#100001
        push.s "|"
        add.s.v
        push.l.v local.#100000
        add.v.v
        push.l.v local.#100001
        add.v.v
        ret.v
    )");
    p.code()->localsCount = 2;
    RValue r = p.Run();
    EXPECT_EQ(Text(r), "a|aba");
    RValue_Clear(&r);
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMFastPathTest, ArgumentReadAsABuiltinVariableTakesTheFastForm)
{
    std::string a0 = std::to_string(Variable_BuiltIn_Find("argument0"));
    Program p("push.v builtin.#" + a0 + "\npush.v builtin.#" + a0 + "\nadd.v.v\nret.v\n");
    RValue args[1] = {RValue_Real(6.5)};
    RValue r = p.Run(1, args);
    EXPECT_EQ(RValue_ToReal(&r), 13);
    const VMDecoded* decoded = VM_Decoded(p.code()->bytecode);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->ops[0].kind, VMOP_PUSH_ARG);
    EXPECT_EQ(decoded->ops[2].kind, VMOP_PUSH_ARG);
    // Returned straight away, it is one op with the return.
    Program ret("push.v builtin.#" + a0 + "\nret.v\n");
    r = ret.Run(1, args);
    EXPECT_EQ(RValue_ToReal(&r), 6.5);
    decoded = VM_Decoded(ret.code()->bytecode);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->ops[0].kind, VMOP_RET_SLOT);
    EXPECT_EQ(decoded->ops[0].imm, VMSRC_ARG);
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMFastPathTest, RealResultGoesStraightIntoThePopThatFollows)
{
    struct Case {
        const char* name;
        const char* code;
        std::string expect;
    };
    const Case cases[] = {
        {"sum of two locals into a third",
         "push.d 2\npop.v.d local.#100000\npush.l.v local.#100000\npush.l.v local.#100000\nadd.v.v\n"
         "pop.v.v local.#100001\npush.l.v local.#100001\nret.v\n", "4"},
        {"into a slot holding a string",
         "push.s \"old\"\npop.v.s local.#100001\npush.d 3\npop.v.d local.#100000\npush.l.v local.#100000\n"
         "push.l.v local.#100000\nmul.v.v\npop.v.v local.#100001\npush.l.v local.#100001\nret.v\n", "9"},
        {"local plus a constant into itself",
         "push.d 5\npop.v.d local.#100000\npush.l.v local.#100000\npush.d 1\nadd.d.v\npop.v.v local.#100000\n"
         "push.l.v local.#100000\nret.v\n", "6"},
        {"a jump onto the pop stores what is on the stack",
         "push.d 7\nconv.d.v\nb store\npush.l.v local.#100000\npush.d 1\nadd.d.v\nstore:\npop.v.v local.#100000\n"
         "push.l.v local.#100000\nret.v\n", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.code);
        p.code()->localsCount = 2;
        RValue r = p.Run();
        EXPECT_EQ(RValue_Kind(r), VALUE_REAL);
        EXPECT_EQ(std::to_string(static_cast<int>(RValue_ToReal(&r))), c.expect);
    }
    EXPECT_EQ(VMStr_LiveCount(), 0);
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMFastPathTest, BuiltinCallsAndGlobalReadsTakeTheirFastForms)
{
    // Each case reads global #100000 (holding `global`) and calls a built-in;
    // the decoded ops must be the fast forms and the results those of the
    // handlers: arguments in order, strings released, unset globals and short
    // stacks reported.
    struct Case {
        const char* name;
        std::string code;
        RValue global;
        double result;
        const char* error;   ///< part of the expected message, or null
    };
    const Case cases[] = {
        {"global plus a sum of three", "push.d 2\nconv.d.v\npush.d 3\nconv.d.v\npush.v global.#100000\n"
                                       "call.i vmtest_sum 3\nret.v\n", RValue_Real(37), 42, nullptr},
        {"string argument made for the call holds the only reference",
         "push.v global.#100000\npush.s \"a\"\nadd.s.v\ncall.i vmtest_refs 1\nret.v\n", RValue_String("b"), 1, nullptr},
        {"string global read through the handler keeps its own reference",
         "push.v global.#100000\ncall.i vmtest_refs 1\nret.v\n", RValue_String("b"), 2, nullptr},
        {"unset global is an error", "push.v global.#100000\ncall.i vmtest_sum 1\nret.v\n", RValue_Unset(), 0,
         "not set before reading it"},
        {"arguments missing from the stack", "call.i vmtest_sum 2\nret.v\n", RValue_Real(0), 0,
         "arguments are not on the stack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        GlobalObject_Create(1);
        RValue global = c.global;
        Variable_SetGlobal(VARIABLE_ID_BASE, ARRAY_NO_INDEX, &global);
        RValue_Clear(&global);
        Program p(c.code);
        RValue r = p.Run();
        if (c.error == nullptr) {
            EXPECT_TRUE(Errors().output.empty());
            EXPECT_DOUBLE_EQ(RValue_ToReal(&r), c.result);
        } else {
            ASSERT_EQ(Errors().output.size(), 1u);
            EXPECT_NE(Errors().output[0].find(c.error), std::string::npos) << Errors().output[0];
        }
        RValue_Clear(&r);
        const VMDecoded* decoded = VM_Decoded(p.code()->bytecode);
        ASSERT_NE(decoded, nullptr);
        int32_t builtins = 0, globals = 0;
        for (int32_t i = 0; i < decoded->count; ++i) {
            builtins += decoded->ops[i].kind == VMOP_CALL_BUILTIN;
            globals += decoded->ops[i].kind == VMOP_PUSH_GLOBAL;
        }
        EXPECT_EQ(builtins, 1);
        EXPECT_EQ(globals, c.code.find("global.") != std::string::npos ? 1 : 0);
        GlobalObject_Destroy();
    }
}
