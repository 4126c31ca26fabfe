// Stack layouts at the places code ends, and the release of the items a
// finished run, or a returning script, leaves on its stack.
#include "vm_test_util.h"

#include <algorithm>

#include "script/builtin_variables.h"
#include "script/variable_access.h"
#include "script/vm_stack_shape.h"

using namespace vmtest;

namespace {

class VMStackShapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
        Variable_Init();
        // "A" in the code texts below pushes argument0
        argument0 = "push.v builtin.#" + std::to_string(Variable_BuiltIn_Find("argument0"));
    }
    void TearDown() override { ClearScripts(); }
    std::string WithArgument(std::string code) const
    {
        for (size_t at = code.find("push.v A"); at != std::string::npos; at = code.find("push.v A", at))
            code.replace(at, 8, argument0);
        return code;
    }
    std::string argument0;
};

// The layouts as text: items bottom first ("4", "8", "v", "s"), ends sorted
// and joined with " | "; "unknown" when nothing is known.
std::string Layouts(CCode* code)
{
    std::vector<std::vector<VMStackItem>> ends;
    if (!VM_StacksAtEnds(code->bytecode->data, code->bytecode->size, code->entryOffset, &ends))
        return "unknown";
    std::vector<std::string> texts;
    for (const auto& end : ends) {
        std::string text;
        for (VMStackItem item : end) {
            text += text.empty() ? "" : " ";
            text += item == VMStackItem::Plain4 ? "4" : item == VMStackItem::Plain8 ? "8" : item == VMStackItem::Value ? "v" : "s";
        }
        texts.push_back(text.empty() ? "-" : text);
    }
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (const std::string& t : texts)
        joined += (joined.empty() ? "" : " | ") + t;
    return joined;
}

// Runs `p` with a text as argument0: once the run is over the text has its
// one reference again and no string handle stays live.
void ExpectNothingKept(Program& p)
{
    const int32_t handles = VMStr_LiveCount();
    RValue text;
    RValue_InitString(&text, "kept");
    RValue r = p.Run(1, &text);
    RValue_Clear(&r);
    EXPECT_EQ(text.pRefString->refCount, 1);
    EXPECT_EQ(VMStr_LiveCount(), handles);
    RValue_Clear(&text);
}

TEST_F(VMStackShapeTest, LayoutsAtTheEndsOfCode)
{
    struct Case {
        const char* name;
        const char* code;
        const char* layouts;
    };
    const Case cases[] = {
        {"nothing left", "exit.e\n", "-"},
        {"every item kind", "push.i 1\npush.d 2\npush.s \"a\"\npush.v A\nexit.e\n", "4 8 s v"},
        {"conversions and operations", "push.i 1\nconv.i.d\npush.i 2\nadd.i.d\npush.d 1\nconv.d.v\npush.i 3\nadd.i.v\n",
         "8 v"},
        {"comparisons leave a bool", "push.d 1\npush.i 2\nset.i.d lt\n", "4"},
        {"paths meet with the same stack", "push.i 1\nbf skip\npush.i 2\npopz.i\nskip:\npush.d 1\nconv.d.v\n", "v"},
        {"ret.e pushes its undefined", "push.i 1\nret.e\n", "4 v"},
        {"calls take values and give one", "push.d 1\nconv.d.v\npush.d 2\nconv.d.v\ncall.i vmtest_sum 2\n", "v"},
        {"dup copies", "push.i 1\ndup.i 0\npush.v A\ndup.v 0x8000\n", "4 4 v v"},
        {"each exit its own", "push.i 1\nbt other\npush.d 1\nexit.e\nother:\npush.s \"b\"\n", "8 | s"},
        {"a balanced loop", "push.i 3\ntop:\npush.i 1\nbt top\n", "4"},
        {"stacks differ where paths meet", "push.i 1\nbt join\npush.i 2\njoin:\nexit.e\n", "unknown"},
        {"a pop of the wrong item", "push.i 1\npopz.v\n", "unknown"},
        {"an element index taken", "push.i 2\npush.v self.#100000[]\n", "v"},
        {"a scope taken from the stack", "push.i -1\npush.v stack.#100000\n", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(WithArgument(c.code));
        EXPECT_EQ(Layouts(p.code()), c.layouts);
    }
}

// Items under the result are released with the run: the argument's text
// has its one reference again and no string handle stays live.
TEST_F(VMStackShapeTest, RunsReleaseWhatTheyLeaveOnTheStack)
{
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"values under the result", "push.v A\npush.v A\npush.v A\nexit.e\n"},
        {"typed items among them", "push.v A\npush.s \"t\"\npush.d 1\npush.v A\npush.i 3\nconv.i.v\nexit.e\n"},
        {"left at the end of the code", "push.v A\npush.s \"t\"\npush.i 1\nbt done\npush.i 0\npopz.i\ndone:\npush.v A\n"},
        {"a typed result", "push.v A\npush.s \"t\"\npush.v A\npush.i 2\nret.i\n"},
        {"an undefined result", "push.v A\npush.s \"t\"\nret.e\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(WithArgument(c.code));
        ExpectNothingKept(p);
    }
    EXPECT_TRUE(Errors().exitCodes.empty());
}

// The same for a script's items when it returns, however it returns: the
// caller passes the text on and returns what the script gave.
TEST_F(VMStackShapeTest, ScriptsReleaseWhatTheyLeaveWhenTheyReturn)
{
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"ret.v", "push.v A\npush.s \"t\"\npush.v A\nret.v\n"},
        {"a typed ret", "push.v A\npush.s \"t\"\npush.i 2\nret.i\n"},
        {"ret.e", "push.v A\npush.s \"t\"\nret.e\n"},
        {"exit", "push.v A\npush.s \"t\"\nexit.e\n"},
        {"the end of the code", "push.v A\npush.s \"t\"\npush.i 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddScript("vmtest_leaves", WithArgument(c.script));
        Program p(WithArgument("push.v A\ncall.i vmtest_leaves 1\nret.v\n"));
        ExpectNothingKept(p);
        ClearScripts();
    }
    EXPECT_TRUE(Errors().exitCodes.empty());
}

}  // namespace
