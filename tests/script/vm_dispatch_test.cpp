// The dispatch loop over decoded code: fused "x op constant" and
// compare-and-branch forms against the plain instruction sequence, jumps into
// the middle of a fused sequence, operands the fused forms must leave to the
// handlers, stack growth from the inline pushes, and code without locals.
#include "vm_test_util.h"

#include "script/builtin_variables.h"
#include "script/object_base.h"
#include "script/vm_decode.h"

using namespace vmtest;

namespace {

class VMDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
        Variable_Init();
        g_VMLocalVariableCount = 4;
        self_.EnsureSlots(4);
    }
    void TearDown() override
    {
        ClearScripts();
        self_.ReleaseContents();
    }

    // Runs a program with self_ as self.
    RValue RunAsSelf(Program& p, int32_t argc = 0, RValue* args = nullptr)
    {
        return p.RunFor(Instance_Of(&self_), argc, args);
    }

    CInstanceBase self_;
};

std::string Arg(int n)
{
    std::string name = "argument";
    name += std::to_string(n);
    std::string ref = "#";
    ref += std::to_string(Variable_BuiltIn_Find(name.c_str()));
    return ref;
}

// Each case runs once as written (the loop fuses "x op constant" and the
// compare-and-branch) and once with a no-op between the pushes, which keeps
// every instruction apart; both must give the expected result.
TEST_F(VMDispatchTest, FusedFormsMatchThePlainSequence)
{
    struct Case {
        const char* name;
        std::string code;  // "%SEP%" marks where the separating no-op goes
        double expect;
    };
    const std::string sep = "%SEP%";
    const Case cases[] = {
        {"local plus constant",
         "push.d 5\npop.v.d local.#100000\npush.l.v local.#100000\n" + sep + "push.d 2.5\nadd.d.v\nret.v\n", 7.5},
        {"local minus, times, divided by constant",
         "push.d 9\npop.v.d local.#100000\n"
         "push.l.v local.#100000\n" + sep + "push.d 1\nsub.d.v\n"
         "push.v local.#100000\n" + sep + "push.d 2\nmul.d.v\nadd.v.v\n"
         "push.v local.#100000\n" + sep + "push.d 4\ndiv.d.v\nadd.v.v\nret.v\n", 8 + 18 + 2.25},
        {"self variable plus constant",
         "push.d 40\npop.v.d self.#100001\npush.v self.#100001\n" + sep + "push.d 2\nadd.d.v\nret.v\n", 42},
        {"argument minus constant", "push.v self." + Arg(0) + "\n" + sep + "push.d 1\nsub.d.v\nret.v\n", 9},
        {"counting loop with compare-and-branch",
         "push.d 0\npop.v.d local.#100000\npush.d 0\npop.v.d local.#100001\n"
         "loop:\npush.l.v local.#100000\n" + sep + "push.d 10\nset.d.v lt\nbf done\n"
         "push.l.v local.#100001\npush.l.v local.#100000\nadd.v.v\npop.v.v local.#100001\n"
         "push.l.v local.#100000\n" + sep + "push.d 1\nadd.d.v\npop.v.v local.#100000\nb loop\n"
         "done:\npush.l.v local.#100001\nret.v\n", 45},
        {"branch taken on true",
         "push.v self." + Arg(0) + "\n" + sep + "push.d 3\nset.d.v gt\nbt big\npush.d 0\nconv.d.v\nret.v\n"
         "big:\npush.d 1\nconv.d.v\nret.v\n", 1},
        {"equality within epsilon",
         "push.d 0.1\npush.d 0.2\nadd.d.d\nconv.d.v\npop.v.v local.#100000\n"
         "push.l.v local.#100000\n" + sep + "push.d 0.3\nset.d.v eq\nbf no\npush.d 1\nconv.d.v\nret.v\n"
         "no:\npush.d 0\nconv.d.v\nret.v\n", 1},
        {"local plus small constant",
         "push.d 5\npop.v.d local.#100000\npush.l.v local.#100000\n" + sep + "push.i.e 2\nadd.i.v\nret.v\n", 7},
        {"argument times, divided by small constants",
         "push.v self." + Arg(0) + "\n" + sep + "push.e 3\nmul.i.v\n"
         "push.v self." + Arg(0) + "\n" + sep + "push.i.e -4\ndiv.i.v\nadd.v.v\nret.v\n", 30 - 2.5},
        {"self compared with a small constant",
         "push.d 2\npop.v.d self.#100001\npush.v self.#100001\n" + sep + "push.e 3\nset.i.v lt\nbf no\n"
         "push.d 1\nconv.d.v\nret.v\nno:\npush.d 0\nconv.d.v\nret.v\n", 1},
        {"integer item on the left of a value",
         "push.i.e 7\npush.d 1.5\nconv.d.v\n" + sep + "add.v.i\nret.v\n", 8.5},
        {"comparison of two values before a branch",
         "push.d 2\nconv.d.v\npush.d 3\nconv.d.v\nset.v.v lt\nbf no\npush.d 1\nconv.d.v\nret.v\n"
         "no:\npush.d 0\nconv.d.v\nret.v\n", 1},
        // two slots: local and self in every order, each operation
        {"local and self slots combined",
         "push.d 6\npop.v.d local.#100000\npush.d 4\npop.v.d self.#100001\n"
         "push.l.v local.#100000\n" + sep + "push.v self.#100001\nsub.v.v\n"
         "push.v self.#100001\n" + sep + "push.l.v local.#100000\ndiv.v.v\nadd.v.v\n"
         "push.v self.#100001\n" + sep + "push.v self.#100001\nmul.v.v\nadd.v.v\n"
         "push.l.v local.#100000\n" + sep + "push.l.v local.#100000\nadd.v.v\nadd.v.v\nret.v\n",
         2 + 4.0 / 6 + 16 + 12},
        {"top of the stack with a slot, into a pop",
         "push.d 10\npop.v.d local.#100000\npush.d 3\npop.v.d self.#100001\n"
         "push.d 100\nconv.d.v\n" + sep + "push.l.v local.#100000\nsub.v.v\n" + sep + "push.v self.#100001\n"
         "div.v.v\n" + sep + "push.v self.#100001\nmul.v.v\n" + sep + "push.l.v local.#100000\nadd.v.v\n"
         "pop.v.v local.#100002\npush.l.v local.#100002\nret.v\n", 100},
        {"two slots compared before each branch",
         "push.d 2\npop.v.d local.#100000\npush.d 2.000001\npop.v.d self.#100001\n"
         "push.l.v local.#100000\n" + sep + "push.v self.#100001\nset.v.v eq\nbf no\n"
         "push.v self.#100001\n" + sep + "push.l.v local.#100000\nset.v.v gt\nbt no\n"
         "push.d 1\nconv.d.v\nret.v\nno:\npush.d 0\nconv.d.v\nret.v\n", 1},
        {"loop bound held in a slot",
         "push.d 0\npop.v.d local.#100000\npush.d 7\npop.v.d self.#100001\n"
         "loop:\npush.l.v local.#100000\n" + sep + "push.v self.#100001\nset.v.v lt\nbf done\n"
         "push.l.v local.#100000\npush.d 1\nadd.d.v\npop.v.v local.#100000\nb loop\n"
         "done:\npush.l.v local.#100000\nret.v\n", 7},
        {"array elements indexed by slots",
         "push.d 2.9\npop.v.d local.#100000\npush.d 5\npop.v.d self.#100001\n"
         "push.d 1.5\nconv.d.v\npush.l.v local.#100000\n" + sep + "conv.v.i\npop.v.v local.#100002[]\n"
         "push.d 4\nconv.d.v\npush.v self.#100001\n" + sep + "conv.v.i\npop.v.v self.#100003[]\n"
         "push.l.v local.#100000\n" + sep + "conv.v.i\npush.v self.#100003[]\n"
         "push.l.v local.#100000\n" + sep + "conv.v.i\npush.v local.#100002[]\nadd.v.v\n"
         "push.v self.#100001\n" + sep + "conv.v.i\npush.v self.#100003[]\nadd.v.v\nret.v\n", 0 + 1.5 + 4},
    };
    for (const Case& c : cases) {
        for (bool apart : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (apart ? " (apart)" : " (fused)"));
            std::string text = c.code;
            for (size_t at = text.find(sep); at != std::string::npos; at = text.find(sep))
                text.replace(at, sep.size(), apart ? "push.d 0\npopz.d\n" : "");
            Program p(text);
            RValue arg = RValue_Real(10);
            RValue r = RunAsSelf(p, 1, &arg);
            EXPECT_EQ(RValue_Kind(r), VALUE_REAL);
            EXPECT_DOUBLE_EQ(RValue_ToReal(&r), c.expect);
            RValue_Clear(&r);
            self_.ReleaseContents();
            self_.EnsureSlots(4);
        }
    }
    EXPECT_TRUE(Errors().output.empty());
}

TEST_F(VMDispatchTest, JumpIntoAFusedSequenceRunsItsRemainder)
{
    // "push.l x; push.d 1; add.d.v" is one fused op at its first position; a
    // jump to the push.d inside it must still run push.d and add on what is
    // already on the stack (here 100).
    Program p(
        "push.d 5\npop.v.d local.#100000\n"
        "push.d 100\nconv.d.v\n"
        "b inside\n"
        "push.l.v local.#100000\n"
        "inside:\npush.d 1\nadd.d.v\nret.v\n");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(RValue_ToReal(&r), 101);
    EXPECT_TRUE(Errors().output.empty());
}

TEST_F(VMDispatchTest, OperandsTheFusedFormsLeaveToTheHandlers)
{
    struct Case {
        const char* name;
        std::string code;
        const char* error;  // part of the expected error text; null for none
        double expect;
    };
    const Case cases[] = {
        {"string local reaches the handler's error",
         "push.s \"a\"\npop.v.s local.#100000\npush.l.v local.#100000\npush.d 1\nsub.d.v\nret.v\n", "DoSub", 0},
        {"unset local reports it is not set",
         "push.l.v local.#100002\npush.d 1\nadd.d.v\nret.v\n", "not set before reading it", 0},
        {"int32 local times a small constant stays integer arithmetic",
         "push.i 7\nconv.i.v\npop.v.v local.#100000\npush.l.v local.#100000\npush.i.e 2\nmul.i.v\n"
         "call.i vmtest_int 1\nret.v\n", nullptr, 14},
        {"int32 local is converted by the handler",
         "push.i 7\nconv.i.v\npop.v.v local.#100000\npush.l.v local.#100000\npush.d 1\nadd.d.v\nret.v\n", nullptr, 8},
        {"missing argument is undefined, not less than 1",
         "push.v self." + Arg(3) + "\npush.d 1\nset.d.v lt\nbf no\npush.d 1\nconv.d.v\nret.v\n"
         "no:\npush.d 2\nconv.d.v\nret.v\n", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        Program p(c.code);
        RValue r = p.Run();
        if (c.error == nullptr) {
            EXPECT_TRUE(Errors().output.empty());
            EXPECT_DOUBLE_EQ(RValue_ToReal(&r), c.expect) << "got " << RValue_ToReal(&r);
        } else {
            ASSERT_FALSE(Errors().output.empty());
            EXPECT_NE(Errors().output[0].find(c.error), std::string::npos) << Errors().output[0];
        }
        RValue_Clear(&r);
    }
}

// Forms over slots run their instructions one by one when a slot holds
// something other than a real (or an array): strings concatenate and
// compare, an int32 stays integer arithmetic, a shared array is copied
// before a write, and a read out of range reports the array error.
TEST_F(VMDispatchTest, SlotFormsLeaveOtherKindsToTheHandlers)
{
    struct Case {
        const char* name;
        std::string code;
        const char* text;   // expected string result, or null for a real
        double expect;
        const char* error;  // part of the expected error text, or null
    };
    const std::string ab =
        "push.s \"a\"\nconv.s.v\npop.v.v local.#100000\npush.s \"b\"\nconv.s.v\npop.v.v self.#100001\n";
    const Case cases[] = {
        {"two string slots concatenate", ab + "push.l.v local.#100000\npush.v self.#100001\nadd.v.v\nret.v\n", "ab", 0,
         nullptr},
        {"string on top with a string slot",
         ab + "push.s \"c\"\nconv.s.v\npush.v self.#100001\nadd.v.v\npush.l.v local.#100000\nadd.v.v\nret.v\n", "cba", 0,
         nullptr},
        {"string slots compare as text",
         ab + "push.l.v local.#100000\npush.v self.#100001\nset.v.v lt\nbf no\npush.d 1\nconv.d.v\nret.v\n"
              "no:\npush.d 0\nconv.d.v\nret.v\n", nullptr, 1, nullptr},
        {"int32 slots stay integer arithmetic",
         "push.i 7\nconv.i.v\npop.v.v local.#100000\npush.i 2\nconv.i.v\npop.v.v self.#100001\n"
         "push.l.v local.#100000\npush.v self.#100001\nmul.v.v\ncall.i vmtest_int 1\nret.v\n", nullptr, 14, nullptr},
        {"unset slot reports it is not set",
         "push.d 1\npop.v.d local.#100000\npush.l.v local.#100000\npush.l.v local.#100002\nadd.v.v\nret.v\n", nullptr, 0,
         "not set before reading it"},
        {"shared array is copied before the write",
         "push.d 0\npop.v.d local.#100000\npush.d 1\nconv.d.v\npush.l.v local.#100000\nconv.v.i\npop.v.v local.#100002[]\n"
         "push.l.v local.#100002\npop.v.v self.#100003\n"
         "push.d 5\nconv.d.v\npush.l.v local.#100000\nconv.v.i\npop.v.v self.#100003[]\n"
         "push.l.v local.#100000\nconv.v.i\npush.v local.#100002[]\n"
         "push.l.v local.#100000\nconv.v.i\npush.v self.#100003[]\nadd.v.v\nret.v\n", nullptr, 6, nullptr},
        {"element out of range reports the array error",
         "push.d 3\npop.v.d local.#100000\npush.d 1\nconv.d.v\npush.i.e 0\npop.v.v local.#100002[]\n"
         "push.l.v local.#100000\nconv.v.i\npush.v local.#100002[]\nret.v\n", nullptr, 0, "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        Program p(c.code);
        RValue r = RunAsSelf(p);
        if (c.error != nullptr) {
            ASSERT_FALSE(Errors().output.empty());
            EXPECT_NE(Errors().output[0].find(c.error), std::string::npos) << Errors().output[0];
        } else if (c.text != nullptr) {
            EXPECT_EQ(Text(r), c.text);
        } else {
            EXPECT_DOUBLE_EQ(RValue_ToReal(&r), c.expect);
        }
        if (c.error == nullptr) {
            EXPECT_TRUE(Errors().output.empty()) << Errors().output[0];
        }
        RValue_Clear(&r);
        self_.ReleaseContents();
        self_.EnsureSlots(4);
    }
}

// Array elements and conversions take inline forms; each case's value was
// worked out by hand from the array and conversion rules.
TEST_F(VMDispatchTest, ArrayElementsAndConversions)
{
    // local[index] = value, with the value and index already on the stack
    auto set = [](const std::string& target, const std::string& value, int index) {
        return value + "push.i.e " + std::to_string(index) + "\npop.v.v " + target + "[]\n";
    };
    auto get = [](const std::string& target, int index) {
        return "push.i.e " + std::to_string(index) + "\npush.v " + target + "[]\n";
    };
    const std::string one = "push.d 1\nconv.d.v\n", two = "push.d 2\nconv.d.v\n", nine = "push.d 9\nconv.d.v\n";
    const std::string fillAndSum =
        "push.d 0\npop.v.d local.#100000\n"
        "fill:\npush.l.v local.#100000\npush.d 100\nset.d.v lt\nbf sum\n"
        "push.l.v local.#100000\npush.l.v local.#100000\nconv.v.i\npop.v.v ARR[]\n"
        "push.l.v local.#100000\npush.d 1\nadd.d.v\npop.v.v local.#100000\nb fill\n"
        "sum:\npush.d 0\npop.v.d local.#100000\npush.d 0\npop.v.d local.#100002\n"
        "loop:\npush.l.v local.#100000\npush.d 100\nset.d.v lt\nbf done\n"
        "push.l.v local.#100002\npush.l.v local.#100000\nconv.v.i\npush.v ARR[]\nadd.v.v\npop.v.v local.#100002\n"
        "push.l.v local.#100000\npush.d 1\nadd.d.v\npop.v.v local.#100000\nb loop\n"
        "done:\npush.l.v local.#100002\nret.v\n";
    auto replaced = [](std::string text, const std::string& with) {
        for (size_t at = text.find("ARR"); at != std::string::npos; at = text.find("ARR"))
            text.replace(at, 3, with);
        return text;
    };
    struct Case {
        const char* name;
        std::string code;
        double expect;
    };
    const Case cases[] = {
        {"local array filled and summed", replaced(fillAndSum, "local.#100001"), 4950},
        {"self array filled and summed", replaced(fillAndSum, "self.#100003"), 4950},
        // b = a shares a's record; writing b[0] copies it first, so a[0] stays 1.
        {"write through a shared array copies it",
         set("local.#100001", one, 0) + set("local.#100001", two, 1) +
             "push.l.v local.#100001\npop.v.v local.#100002\n" + set("local.#100002", nine, 0) +
             get("local.#100001", 0) + get("local.#100002", 0) + "add.v.v\n" + get("local.#100002", 1) +
             "add.v.v\n" + get("local.#100001", 1) + "add.v.v\nret.v\n",
         1 + 9 + 2 + 2},
        {"element past the end grows the array with zeros",
         set("local.#100001", one, 0) + set("local.#100001", nine, 5) + get("local.#100001", 3) +
             get("local.#100001", 5) + "add.v.v\n" + get("local.#100001", 0) + "add.v.v\nret.v\n",
         0 + 9 + 1},
        {"conv .d, .i and .b to values",
         "push.d 1.5\nconv.d.v\npush.i.e 7\nconv.i.v\nadd.v.v\npush.i.e 1\nconv.b.v\nadd.v.v\nret.v\n", 9.5},
        {"conv real values to .i truncates",
         "push.d 2.7\nconv.d.v\nconv.v.i\npush.d -2.7\nconv.d.v\nconv.v.i\nadd.i.i\nconv.i.v\nret.v\n", 0},
        {"conv real values to .d and .b",
         "push.d 0.6\nconv.d.v\nconv.v.b\nconv.b.v\npush.d 0.4\nconv.d.v\nconv.v.b\nconv.b.v\nadd.v.v\n"
         "push.d 3.25\nconv.d.v\nconv.v.d\nconv.d.v\nadd.v.v\nret.v\n", 1 + 0 + 3.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        Program p(c.code);
        RValue r = RunAsSelf(p);
        EXPECT_DOUBLE_EQ(RValue_ToReal(&r), c.expect);
        EXPECT_TRUE(Errors().output.empty());
        RValue_Clear(&r);
        self_.ReleaseContents();
    }
}

TEST_F(VMDispatchTest, ArrayElementsTheInlineFormsLeaveToTheHandlers)
{
    // A string element keeps its own reference through the copy; a read out of
    // range reports the array error; a negative index is refused.
    Program strings("push.s \"ab\"\nconv.s.v\npush.i.e 0\npop.v.v local.#100001[]\n"
                    "push.i.e 0\npush.v local.#100001[]\npush.i.e 0\npush.v local.#100001[]\nadd.v.v\nret.v\n");
    RValue r = strings.Run();
    EXPECT_EQ(Text(r), "abab");
    EXPECT_TRUE(Errors().output.empty());
    RValue_Clear(&r);

    Program outside("push.d 1\nconv.d.v\npush.i.e 0\npop.v.v local.#100001[]\npush.i.e 4\npush.v local.#100001[]\nret.v\n");
    r = outside.Run();
    EXPECT_FALSE(Errors().output.empty());
    RValue_Clear(&r);

    ResetErrors();
    Program negative("push.d 1\nconv.d.v\npush.i.e 0\npop.v.v local.#100001[]\n"
                     "push.d 2\nconv.d.v\npush.i.e -1\npop.v.v local.#100001[]\npush.i.e 0\npush.v local.#100001[]\nret.v\n");
    r = negative.Run();
    EXPECT_FALSE(Errors().output.empty());
    RValue_Clear(&r);
}

TEST_F(VMDispatchTest, EntryBeforeTheCodeIsAnErrorNotARead)
{
    Program p("push.d 1\nconv.d.v\nret.v\n");
    CCode bad("bad_entry", p.code()->bytecode, -8);
    RValue r = RValue_Real(5);
    VM_Execute(&bad, nullptr, nullptr, &r, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_FALSE(Errors().output.empty());
    EXPECT_NE(Errors().output[0].find("Code position -8 outside the code"), std::string::npos);
}

TEST_F(VMDispatchTest, LongRunOfInlinePushesGrowsTheStack)
{
    // 3,000 .d items need more than the first stack block; the inline push
    // hands over to the handler, which grows it.
    constexpr int kItems = 3000;
    std::string text;
    for (int i = 0; i < kItems; ++i)
        text += "push.d 1\n";
    for (int i = 1; i < kItems; ++i)
        text += "add.d.d\n";
    text += "conv.d.v\nret.v\n";
    Program p(text);
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(RValue_ToReal(&r), kItems);
    EXPECT_TRUE(Errors().output.empty());
}

TEST_F(VMDispatchTest, ScriptWithoutLocalsGetsThemOnFirstWrite)
{
    // The script's code declares no locals; writing one makes its own object,
    // so each call level keeps its value: f(n) = n <= 0 ? 0 : (t = n; f(n-1) + t).
    const std::string self = std::to_string(FUNCTION_SCRIPT_BASE + Script_Count());
    const std::string body =
        "push.v self." + Arg(0) + "\npush.d 0\nset.d.v le\nbf recurse\npush.d 0\nconv.d.v\nret.v\n"
        "recurse:\npush.v self." + Arg(0) + "\npop.v.v local.#100000\n"
        "push.v self." + Arg(0) + "\npush.d 1\nsub.d.v\ncall.i " + self + " 1\n"
        "push.l.v local.#100000\nadd.v.v\nret.v\n";
    int32_t index = AddScript("sumdown", body);
    ASSERT_GE(index, 0);
    Script_Get(index)->code->localsCount = 0;
    Program p("push.d 100\nconv.d.v\ncall.i sumdown 1\nret.v\n");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(RValue_ToReal(&r), 5050);
    EXPECT_TRUE(Errors().output.empty());
}

// pop.v.d of a .d item into a local or self slot: whatever the slot held
// (text, an array, a real) is replaced by the real and released, and each
// call level of a recursive script keeps its own local.
TEST_F(VMDispatchTest, RealItemStoresReplaceWhatTheSlotHeld)
{
    struct Case {
        const char* name;
        std::string code;
        double expect;
    };
    const Case cases[] = {
        {"over text in a local",
         "push.s \"a\"\nconv.s.v\npop.v.v local.#100000\npush.d 2\npop.v.d local.#100000\n"
         "push.l.v local.#100000\nret.v\n", 2},
        {"over an array in self",
         "push.d 1\nconv.d.v\npush.i.e 0\npop.v.v self.#100001[]\npush.d 3\npop.v.d self.#100001\n"
         "push.v self.#100001\nret.v\n", 3},
        {"over a real, then read by a fused form",
         "push.d 1\npop.v.d local.#100000\npush.d 4\npop.v.d local.#100000\npush.l.v local.#100000\npush.d 1\n"
         "conv.d.v\nadd.v.v\nret.v\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        Program p(c.code);
        RValue r = RunAsSelf(p);
        EXPECT_DOUBLE_EQ(RValue_ToReal(&r), c.expect);
        EXPECT_TRUE(Errors().output.empty()) << Errors().output[0];
        RValue_Clear(&r);
        self_.ReleaseContents();
        self_.EnsureSlots(4);
    }
    // f(n) = n <= 0 ? 0 : (t = n; f(n-1) + t) with t stored from a .d item
    const std::string self = std::to_string(FUNCTION_SCRIPT_BASE + Script_Count());
    const std::string body =
        "push.v self." + Arg(0) + "\npush.d 0\nset.d.v le\nbf recurse\npush.d 0\nconv.d.v\nret.v\n"
        "recurse:\npush.v self." + Arg(0) + "\nconv.v.d\npop.v.d local.#100000\n"
        "push.v self." + Arg(0) + "\npush.d 1\nsub.d.v\ncall.i " + self + " 1\n"
        "push.l.v local.#100000\nadd.v.v\nret.v\n";
    int32_t index = AddScript("sumdown_real", body);
    ASSERT_GE(index, 0);
    for (int32_t locals : {0, 2}) {
        SCOPED_TRACE(locals);
        Script_Get(index)->code->localsCount = locals;
        Program p("push.d 100\nconv.d.v\ncall.i sumdown_real 1\nret.v\n");
        RValue r = p.Run();
        EXPECT_DOUBLE_EQ(RValue_ToReal(&r), 5050);
        EXPECT_TRUE(Errors().output.empty());
    }
}

// What a called script returns reaches its caller, whose code goes on after
// the call: variables and results returned straight from their fast forms,
// and the forms that leave the return to its handler.
TEST_F(VMDispatchTest, ScriptReturnsReachTheCaller)
{
    struct Case {
        const char* name;
        std::string body;
        double expect;  // the script's result; the caller adds 100
    };
    const std::string a0 = "push.v self." + Arg(0) + "\n";
    const Case cases[] = {
        {"argument", a0 + "ret.v\n", 4.5},
        {"local", "push.d 3\npop.v.d local.#100000\npush.l.v local.#100000\nret.v\n", 3},
        {"self variable", "push.v self.#100001\nret.v\n", 8},
        {"argument minus a constant", a0 + "push.d 1\nsub.d.v\nret.v\n", 3.5},
        {"local compared with a small constant",
         "push.d 3\npop.v.d local.#100000\npush.l.v local.#100000\npush.i.e 2\nmul.i.v\nret.v\n", 6},
        {"two slots added", "push.d 2\npop.v.d local.#100000\npush.l.v local.#100000\npush.v self.#100001\nadd.v.v\nret.v\n",
         10},
        {"top of the stack times a slot", "push.d 1.5\nconv.d.v\npush.v self.#100001\nmul.v.v\nret.v\n", 12},
        {"two values added", a0 + a0 + "add.v.v\nret.v\n", 9},
        {"typed double sum converted by the handler", "push.d 1\npush.d 2\nadd.d.d\nret.d\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        ClearScripts();
        AddScript("s", c.body);
        Program p("push.d 8\npop.v.d self.#100001\npush.d 4.5\nconv.d.v\ncall.i s 1\n"
                  "push.d 100\nconv.d.v\nadd.v.v\nret.v\n");
        RValue r = RunAsSelf(p);
        EXPECT_DOUBLE_EQ(RValue_ToReal(&r), 100 + c.expect);
        EXPECT_TRUE(Errors().output.empty());
        RValue_Clear(&r);
    }

    // A string argument keeps its reference through the return.
    ResetErrors();
    ClearScripts();
    AddScript("s", a0 + "ret.v\n");
    Program strings("push.s \"ab\"\nconv.s.v\ncall.i s 1\nret.v\n");
    int32_t live = VMStr_LiveCount();
    RValue r = RunAsSelf(strings);
    EXPECT_EQ(Text(r), "ab");
    RValue_Clear(&r);
    EXPECT_EQ(VMStr_LiveCount(), live);

    // After a call of another script, and after calls of a script into
    // itself, the caller's code is the running code again.
    ClearScripts();
    CodeNamesSeen().clear();
    AddScript("leaf", "push.d 1\nconv.d.v\nret.v\n");
    const std::string self = std::to_string(FUNCTION_SCRIPT_BASE + Script_Count());
    AddScript("down", a0 + "push.d 0\nset.d.v le\nbt done\n" + a0 + "push.d 1\nsub.d.v\ncall.i " + self +
                          " 1\npopz.v\ncall.i leaf 0\npopz.v\ncall.i vmtest_code_name 0\nret.v\n"
                          "done:\npush.d 0\nconv.d.v\nret.v\n");
    Program caller("push.d 2\nconv.d.v\ncall.i down 1\npopz.v\ncall.i vmtest_code_name 0\nret.v\n", "caller_code");
    r = RunAsSelf(caller);
    RValue_Clear(&r);
    EXPECT_EQ(CodeNamesSeen(), (std::vector<std::string>{"down", "down", "caller_code"}));
    EXPECT_TRUE(Errors().output.empty());
}

TEST_F(VMDispatchTest, DecodedFormMarksEveryPositionAndTheEnd)
{
    // push.d (3 words), push.l (2), add (1), bf to the end (1): positions
    // inside operands stay generic and every position from the code size on
    // is an end marker.
    Program p("push.d 1\npush.l.v local.#100000\nadd.d.v\nbf end\nend:\n");
    const VMDecoded* d = VM_Decoded(p.code()->bytecode);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->count, 8);
    EXPECT_EQ(d->ops[0].kind, VMOP_PUSH_D);
    EXPECT_EQ(d->ops[1].kind, VMOP_GENERIC);
    EXPECT_EQ(d->ops[3].kind, VMOP_PUSH_LOCAL);
    EXPECT_EQ(d->ops[6].kind, VMOP_BF);
    EXPECT_EQ(d->ops[6].arg, 7);
    EXPECT_EQ(d->ops[7].kind, VMOP_END);

    // "x op constant" and compare-and-branch take their first position.
    Program fused("push.l.v local.#100000\npush.d 1\nadd.d.v\npush.v self.#100001\npush.d 2\nset.d.v lt\nbt end\n"
                  "push.d 1\npush.d 2\nset.d.d ge\nbf end\nend:\n");
    d = VM_Decoded(fused.code()->bytecode);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ops[0].kind, int(VMOP_VC_ARITH) + 3 * int(VMARITH_ADD) + int(VMSRC_LOCAL));
    EXPECT_EQ(d->ops[2].kind, VMOP_PUSH_D);
    EXPECT_EQ(d->ops[6].kind, int(VMOP_VC_CMP_BT) + int(VMSRC_SELF));
    EXPECT_EQ(d->ops[6].imm, 1);
    EXPECT_EQ(d->ops[19].kind, int(VMOP_CMP_BF) + int(VMPAIR_DD));

    Program small("push.v self." + Arg(0) + "\npush.e 1\nsub.i.v\npush.l.v local.#100000\npush.i.e 9\nset.i.v ge\nbf end\nend:\n");
    d = VM_Decoded(small.code()->bytecode);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ops[0].kind, int(VMOP_VK_ARITH) + 3 * int(VMARITH_SUB) + int(VMSRC_ARG));
    EXPECT_EQ(d->ops[2].kind, VMOP_PUSH_I16);
    EXPECT_EQ(d->ops[2].imm, 1);
    EXPECT_EQ(d->ops[4].kind, int(VMOP_VK_CMP_BF) + int(VMSRC_LOCAL));
    EXPECT_EQ(d->ops[4].imm, 5);

    // Forms over slots take the position of their first push; imm bit 0
    // marks a self slot first, bit 1 a self slot second (or a self array).
    Program slots("push.l.v local.#100000\npush.v self.#100001\nadd.v.v\npush.v self.#100001\nmul.v.v\n"
                  "push.l.v local.#100000\npush.l.v local.#100002\nset.v.v lt\nbt end\n"
                  "push.v self.#100001\nconv.v.i\npush.v local.#100003[]\n"
                  "push.l.v local.#100000\nconv.v.i\npop.v.v self.#100003[]\nend:\n");
    d = VM_Decoded(slots.code()->bytecode);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ops[0].kind, int(VMOP_SS_ARITH) + int(VMARITH_ADD));
    EXPECT_EQ(d->ops[0].imm, 2);
    EXPECT_EQ(d->ops[2].kind, int(VMOP_TS_ARITH) + int(VMARITH_ADD));
    EXPECT_EQ(d->ops[2].imm, 1);
    EXPECT_EQ(d->ops[5].kind, int(VMOP_TS_ARITH) + int(VMARITH_MUL));
    EXPECT_EQ(d->ops[8].kind, VMOP_SS_CMP_BT);
    EXPECT_EQ(d->ops[8].imm, 0);
    EXPECT_EQ(d->ops[10].kind, VMOP_PUSH_LOCAL);
    EXPECT_EQ(d->ops[14].kind, VMOP_ELEM_READ_AT);
    EXPECT_EQ(d->ops[14].imm, 1);
    EXPECT_EQ(d->ops[19].kind, VMOP_ELEM_WRITE_AT);
    EXPECT_EQ(d->ops[19].imm, 2);
}

}  // namespace
