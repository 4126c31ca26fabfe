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

namespace {

// "push.v <scope>.#<id>" and "pop.v.v <scope>.#<id>" of built-in variable `name`.
std::string BuiltinRef(const char* scope, const char* name)
{
    return std::string(scope) + ".#" + std::to_string(Variable_BuiltIn_Find(name));
}
std::string PushBuiltin(const char* name, const char* scope = "self")
{
    return "push.v " + BuiltinRef(scope, name) + "\n";
}
std::string PopBuiltin(const char* name, const char* scope = "self")
{
    return "pop.v.v " + BuiltinRef(scope, name) + "\n";
}
// "b = b <operation> constant" on built-in `name`.
std::string Step(const char* name, const char* constant, const char* operation, const char* scope = "self")
{
    return PushBuiltin(name, scope) + constant + "\n" + operation + "\n" + PopBuiltin(name, scope);
}
// The same, then returns b.
std::string Update(const char* name, const char* constant, const char* operation, const char* scope = "self")
{
    return Step(name, constant, operation, scope) + PushBuiltin(name, scope) + "ret.v\n";
}

int32_t CountOps(CCode* code, uint8_t kind)
{
    const VMDecoded* decoded = VM_Decoded(code->bytecode);
    int32_t n = 0;
    for (int32_t i = 0; decoded != nullptr && i < decoded->count; ++i)
        n += decoded->ops[i].kind == kind;
    return n;
}

// Accessors installed over "x" in place of its own; they count their calls.
int s_gets = 0, s_sets = 0;
double s_stored = 0;
bool CountingGet(CInstance*, int32_t, RValue* out)
{
    ++s_gets;
    *out = RValue_Real(100);
    return true;
}
bool CountingSet(CInstance*, int32_t, RValue* value)
{
    ++s_sets;
    s_stored = value->val;
    return true;
}
bool RefusingSet(CInstance*, int32_t, RValue*) { return false; }
bool TextGet(CInstance*, int32_t, RValue* out)
{
    *out = RValue_String("text");
    return true;
}

}  // namespace

TEST_F(VMFastPathTest, BuiltinVariablesOfSelfGiveTheHandlersResults)
{
    // x and y move in place (as float fields, marking the box for a new
    // computation); other built-ins go through their accessors. Each update
    // of one built-in by a constant is one op at its push (the ops after it
    // stay for jumps into the sequence); other pushes and pops are an op each.
    struct Case {
        const char* name;
        std::string code;
        double result;
        float x, y;
        int32_t updates, pushes, pops;
    };
    const Case cases[] = {
        {"x plus a real", Update("x", "push.d 1.5", "add.d.v"), 11.5, 11.5f, 20, 1, 1, 1},
        {"y less a 16-bit constant, self-or-global scope", Update("y", "push.e 2", "sub.i.v", "builtin"), 18, 10, 18, 1,
         1, 1},
        {"x times a real", Update("x", "push.d 3", "mul.d.v"), 30, 30, 20, 1, 1, 1},
        {"y over a 16-bit constant", Update("y", "push.e 4", "div.i.v"), 5, 10, 5, 1, 1, 1},
        {"x keeps a single's precision", Update("x", "push.d 0.1", "add.d.v"), static_cast<double>(10.1f), 10.1f, 20, 1,
         1, 1},
        {"speed through its accessors", Update("speed", "push.d 2", "add.d.v"), 2, 10, 20, 1, 1, 1},
        {"x from y through a push and a pop",
         PushBuiltin("y") + "push.e 2\nmul.i.v\n" + PopBuiltin("x") + PushBuiltin("x") + "ret.v\n", 40, 40, 20, 0, 2,
         1},
        {"x then y", Step("x", "push.e 5", "add.i.v") + Update("y", "push.d 2", "mul.d.v"), 40, 15, 40, 2, 1, 2},
        {"y then x, the second returned", Step("y", "push.d 0.5", "sub.d.v", "builtin") + Update("x", "push.e 2", "div.i.v"),
         5, 5, 19.5f, 2, 1, 2},
        {"x twice", Step("x", "push.e 5", "add.i.v") + Update("x", "push.e 5", "add.i.v"), 20, 20, 20, 2, 1, 2},
        {"x and y of different scopes stay apart",
         PushBuiltin("x") + "push.d 1\nadd.d.v\n" + PopBuiltin("x", "builtin") + PushBuiltin("x") + "ret.v\n", 11, 11,
         20, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        CInstanceBase self;
        self.x = 10;
        self.y = 20;
        Program p(c.code);
        RValue r = p.RunFor(Instance_Of(&self));
        EXPECT_TRUE(Errors().output.empty());
        EXPECT_EQ(RValue_Kind(r), VALUE_REAL);
        EXPECT_DOUBLE_EQ(r.val, c.result);
        EXPECT_EQ(self.x, c.x);
        EXPECT_EQ(self.y, c.y);
        EXPECT_EQ(self.bboxDirty, c.x != 10 || c.y != 20);
        EXPECT_EQ(CountOps(p.code(), VMOP_BUILTIN_UPDATE), c.updates);
        EXPECT_EQ(CountOps(p.code(), VMOP_PUSH_BUILTIN), c.pushes);
        EXPECT_EQ(CountOps(p.code(), VMOP_POP_BUILTIN), c.pops);
    }
}

TEST_F(VMFastPathTest, BuiltinUpdateUsesTheAccessorsInstalledAfterItsCodeWasDecoded)
{
    // y then x, decoded while both have their own accessors; then x gets
    // counting ones: y still moves, x goes through the new accessors.
    CInstanceBase self;
    self.x = 10;
    self.y = 20;
    Program p(Step("y", "push.d 1", "add.d.v") + Update("x", "push.d 1", "add.d.v"));
    RValue r = p.RunFor(Instance_Of(&self));
    EXPECT_EQ(r.val, 11);
    EXPECT_EQ(self.y, 21);
    ASSERT_EQ(CountOps(p.code(), VMOP_BUILTIN_UPDATE), 2);
    const BuiltinAccessor counting[] = {{"x", CountingGet, CountingSet}};
    ASSERT_TRUE(Variable_BuiltIn_Install(counting, 1));
    s_gets = s_sets = 0;
    r = p.RunFor(Instance_Of(&self));
    EXPECT_EQ(s_gets, 2);
    EXPECT_EQ(s_sets, 1);
    EXPECT_EQ(s_stored, 101);
    EXPECT_EQ(r.val, 100);
    EXPECT_EQ(self.x, 11);
    EXPECT_EQ(self.y, 22);
    EXPECT_TRUE(Errors().output.empty());
}

TEST_F(VMFastPathTest, BuiltinAccessErrorsReportAsTheHandlersDoAtTheirInstruction)
{
    // A failed read is reported at the push, a refused store at the pop (a
    // line each); the run ends there.
    static const char* kSource = "read line\nmiddle line\nstore line\n";
    struct Case {
        const char* name;
        const char* variable;
        BuiltinAccessor installed;  ///< over the variable's own; null name: none
        bool instance;
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {"no instance to read x of", "x", {nullptr, nullptr, nullptr}, false, "x(0, -2147483648) not set before reading it",
         "(line 1) - read line"},
        {"a read-only variable", "id", {nullptr, nullptr, nullptr}, true, "Variable set failed id - read only variable?",
         "(line 3) - store line"},
        {"a refused store", "x", {"x", CountingGet, RefusingSet}, true, "Variable set failed x - read only variable?",
         "(line 3) - store line"},
        {"text that cannot take a real", "x", {"x", TextGet, CountingSet}, true, "DoAdd :: Execution Error",
         "(line 2) - middle line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        Variable_Init();
        if (c.installed.name != nullptr) {
            ASSERT_TRUE(Variable_BuiltIn_Install(&c.installed, 1));
        }
        // push.v at 0, push.d at 8, add at 20, pop.v.v at 24
        std::vector<uint32_t> words = {0, 0, 8, 10, 24, 22};
        VMBuffer lines;
        lines.data = reinterpret_cast<const uint8_t*>(words.data());
        lines.size = static_cast<int32_t>(words.size() * 4);
        Program p(PushBuiltin(c.variable) + "push.d 1\nadd.d.v\n" + PopBuiltin(c.variable) +
                  "push.d 7\nconv.d.v\nret.v\n");
        p.code()->lineTable = &lines;
        p.code()->source = kSource;
        CInstanceBase self;
        RValue r = p.RunFor(c.instance ? Instance_Of(&self) : nullptr);
        p.code()->lineTable = nullptr;
        RValue_Clear(&r);
        ASSERT_EQ(Errors().output.size(), 1u);
        EXPECT_NE(Errors().output[0].find(c.message), std::string::npos) << Errors().output[0];
        EXPECT_NE(Errors().output[0].find(c.line), std::string::npos) << Errors().output[0];
        EXPECT_EQ(self.x, 0);
    }
    EXPECT_EQ(VMStr_LiveCount(), 0);
}
