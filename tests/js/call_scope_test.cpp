// Calls of script functions free their locals and Arguments objects when
// they return, where the code cannot have kept either (and such code gets no
// Arguments object at all); any other call leaves both to the collector. The
// decision is read from the code's instructions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "asm/asm.h"
#include "js/js_builtins.h"
#include "js/js_call.h"
#include "js/js_call_scope.h"
#include "js_test_util.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "script/script.h"

namespace {

// A code object over assembled text (function names resolved by the
// registry); the script owns it.
CScript* AssembleScript(const std::string& text, int32_t entry = 0)
{
    AsmResolver resolver;
    resolver.functionIndex = [](const std::string& name) {
        int32_t index = -1;
        Function_Find(name.c_str(), &index);
        return index;
    };
    AsmProgram program;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(text, &program, &error, &resolver)) << error << "\n" << text;
    auto* buffer = new VMBuffer();
    auto* data = new uint8_t[program.code.size() + 4];
    std::memcpy(data, program.code.data(), program.code.size());
    buffer->data = data;
    buffer->ownsData = true;
    buffer->size = static_cast<int32_t>(program.code.size());
    buffer->localsCount = 4;
    auto* script = new CScript("call_scope_script");
    script->code = new CCode("call_scope_code", buffer, entry);
    script->code->ownsBuffers = true;
    return script;
}

class CallScope : public jstest::Runtime {
protected:
    void SetUp() override
    {
        jstest::Runtime::SetUp();
        if (!Function_Find("@@script_ref@@", nullptr))
            JS_RegisterBuiltins();
    }
    void TearDown() override
    {
        Script_DeleteAll();
        jstest::Runtime::TearDown();
    }
    // The function value of assembled code, as @@script_ref@@ makes it.
    static QVObjectBase* Function(const std::string& text)
    {
        int32_t index = Script_Add(AssembleScript(text));
        RValue id = RValue_Real(100000 + index);
        RValue f = RValue_Unset();
        F_JS_ScriptRef(&f, nullptr, nullptr, 1, &id);
        EXPECT_TRUE(JS_IsObject(f));
        return f.pObj;
    }
};

TEST_F(CallScope, CodeThatCannotKeepItsCallObjectsIsFoundFromItsInstructions)
{
    struct Case {
        const char* what;
        const char* text;
        int32_t entry;
        bool freeable;
    };
    const Case cases[] = {
        {"arithmetic on locals", "push.d 1\npop.v.d local.#100001\npush.v local.#100001\nret.v\n", 0, true},
        {"reads the Arguments object", "push.v local.#100000\nret.v\n", 0, false},
        {"the Arguments object through the locals chain", "push.v -12.#100000\nret.v\n", 0, false},
        {"an argument of an enclosing function", "push.v -13.#0\nret.v\n", 0, false},
        {"makes a function value", "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\nret.v\n", 0, false},
        {"takes the scope head (never a call's objects)", "call.i @@GlobalScope@@ 0\nret.v\n", 0, true},
        {"a branch reaches the read", "push.d 1\nconv.d.b\nbt read\nexit.i\nread:\npush.v local.#100000\nret.v\n", 0, false},
        {"the read lies before the entry, out of reach", "push.v local.#100000\nret.v\npush.d 2\nconv.d.v\nret.v\n", 12, true},
        {"a catch block is reached by no branch",
         "push.i -1\nconv.i.v\npush.i label:catch\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\nexit.i\ncatch:\npush.v local.#100000\nret.v\n", 0, false},
    };
    for (const Case& c : cases) {
        CScript* script = AssembleScript(c.text, c.entry);
        EXPECT_EQ(JS_CallObjectsFreeable(script->code), c.freeable) << c.what;
        delete script;
    }
}

TEST_F(CallScope, ReturningCallsFreeWhatNothingCanReach)
{
    QVObjectBase* plain = Function("push.d 1\npop.v.d local.#100001\npush.v local.#100001\nret.v\n");
    QVObjectBase* reader = Function("push.v local.#100000\nret.v\n");
    QVObjectBase* maker = Function("push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\nret.v\n");
    QVObjectBase* scoped = Function("call.i @@GlobalScope@@ 0\npopz.v\npush.d 1\nconv.d.v\nret.v\n");
    RValue argument = RValue_Real(5);
    auto callMany = [&](QVObjectBase* f, int times) {
        int32_t before = ObjectSlotTable::LiveCount();
        for (int i = 0; i < times; ++i) {
            RValue result = RValue_Unset();
            EXPECT_EQ(JS_CallFunction(g_GlobalObject, &result, f, 1, &argument), JS_DONE);
            JS_Release(&result);
        }
        return ObjectSlotTable::LiveCount() - before;
    };
    EXPECT_EQ(callMany(plain, 1000), 0);
    EXPECT_EQ(callMany(scoped, 1000), 0);
    // The Arguments object, its element store and the locals of each call
    // stay for the collector; so does the made function with its prototype.
    EXPECT_GE(callMany(reader, 100), 300);
    EXPECT_GE(callMany(maker, 100), 500);
    EXPECT_FALSE(VM_CollectGarbage(nullptr));
}

// Only code that can see its Arguments object gets one: the locals of a call
// of code that cannot keep slot 0 start with slot 0 unset.
TEST_F(CallScope, OnlyCodeThatCanSeeItsArgumentsObjectGetsOne)
{
    const struct {
        const char* what;
        const char* text;
        bool made;
    } cases[] = {
        {"arithmetic on locals", "push.d 1\npop.v.d local.#100001\npush.v local.#100001\nret.v\n", false},
        {"reads the Arguments object", "push.v local.#100000\nret.v\n", true},
        {"makes a function value", "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\nret.v\n", true},
        {"takes the scope head", "call.i @@GlobalScope@@ 0\nret.v\n", false},
    };
    RValue args[2] = {RValue_Real(5), RValue_Real(6)};
    for (const auto& c : cases) {
        QVObjectBase* f = Function(c.text);
        CCode* code = static_cast<CCode*>(f->Internal(INTERNAL_CODE)->ptr);
        RValue arguments = RValue_Unset();
        QVObjectBase* locals = JS_NewCallLocals(f, code, 2, args, &arguments);
        RValue* slot0 = locals->FindSlot(0);
        ASSERT_NE(slot0, nullptr) << c.what;
        EXPECT_EQ(JS_IsObject(*slot0), c.made) << c.what;
        EXPECT_EQ(JS_IsObject(arguments), c.made) << c.what;
        if (c.made) {
            EXPECT_EQ(slot0->pObj, arguments.pObj) << c.what;
            RValue length = RValue_Unset();
            JS_Get(arguments.pObj, &length, "length");
            EXPECT_EQ(JS_NumberOf(length), 2) << c.what;
        }
    }
    VM_CollectGarbage(nullptr);
}

// A call that ends by exit inside a try block frees the block's record with
// its run (LeakSanitizer checks that in the ASan build).
TEST_F(CallScope, TryBlockLeftOpenByExitIsFreedWithTheRun)
{
    QVObjectBase* f = Function("push.i -1\nconv.i.v\npush.i label:catch\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
                               "push.d 4\npop.v.d local.#100001\nexit.i\ncatch:\npush.v local.#100000\nret.v\n");
    for (int call = 0; call < 2; ++call) {
        RValue result = RValue_Unset();
        EXPECT_EQ(JS_CallFunction(g_GlobalObject, &result, f, 0, nullptr), JS_DONE);
        JS_Release(&result);
    }
}

// The end of a run frees every object the library and the game made, and a
// new start builds the library from empty prototypes.
TEST_F(CallScope, EndOfRunFreesEveryObjectAndTheLibraryStartsAnew)
{
    JS_SetMember(g_GlobalObject, "kept", JS_ObjectValue(JS_NewObject()), JS_ATTR_DEFAULT);
    GlobalObject_Destroy();
    JS_FreeAllObjects();
    EXPECT_EQ(ObjectSlotTable::LiveCount(), 0);
    EXPECT_EQ(g_JSObjectPrototype, nullptr);
    GlobalObject_Create(0);
    JS_Init();
    ASSERT_NE(g_JSObjectPrototype, nullptr);
    EXPECT_EQ(JS_PrototypeOf(g_JSObjectPrototype), nullptr);
    EXPECT_EQ(JS_PrototypeOf(g_GlobalObject), nullptr);  // as on a first start: nothing of the old run
    RValue kept = RValue_Unset();
    JS_Get(g_GlobalObject, &kept, "kept");
    EXPECT_EQ(RValue_Kind(kept), VALUE_UNSET);
}

// A call of a function value from compiled code runs the callee with the
// this value as self: an object as it stands (the call is entered straight
// from the dispatch loop when the callee's calls free their locals), a
// number as its wrapper object, undefined as the global object.
TEST_F(CallScope, CallsFromCompiledCodeRunWithTheirThisValue)
{
    QVObjectBase* receiver = JS_NewObject();
    JS_SetMember(g_GlobalObject, "receiver", JS_ObjectValue(receiver), JS_ATTR_DEFAULT);
    const std::string thisText = "call.i @@This@@ 0\nret.v\n";
    JS_SetMember(g_GlobalObject, "freeing", JS_ObjectValue(Function(thisText)), JS_ATTR_DEFAULT);
    JS_SetMember(g_GlobalObject, "keeping",
                 JS_ObjectValue(Function("push.v local.#100000\npopz.v\n" + thisText)), JS_ATTR_DEFAULT);
    auto global = [](const char* name) { return "global.#" + std::to_string(Variable_FindOrAddName(name)); };
    const struct {
        const char* what;
        std::string thisLine;
        const char* callee;
        QVObjectBase* self;  // null: a Number object
    } cases[] = {
        {"an object", "push.v " + global("receiver"), "freeing", receiver},
        {"an object, callee with an Arguments object", "push.v " + global("receiver"), "keeping", receiver},
        {"undefined", "call.i @@GlobalScope@@ 0\npopz.v\npush.v " + global("nothing"), "freeing", g_GlobalObject},
        {"a number", "push.d 5\nconv.d.v", "freeing", nullptr},
    };
    JS_SetMember(g_GlobalObject, "nothing", RValue_Undefined(), JS_ATTR_DEFAULT);
    for (const auto& c : cases) {
        QVObjectBase* caller = Function(c.thisLine + "\npush.v " + global(c.callee) + "\ncall.v 0\nret.v\n");
        for (int call = 0; call < 3; ++call) {
            RValue result = RValue_Unset();
            EXPECT_EQ(JS_CallFunction(g_GlobalObject, &result, caller, 0, nullptr), JS_DONE) << c.what;
            ASSERT_TRUE(JS_IsObject(result)) << c.what;
            if (c.self != nullptr) {
                EXPECT_EQ(result.pObj, c.self) << c.what;
            } else {
                ASSERT_NE(result.pObj->Internal(INTERNAL_PRIMITIVE_VALUE), nullptr) << c.what;
                EXPECT_EQ(JS_NumberOf(*result.pObj->Internal(INTERNAL_PRIMITIVE_VALUE)), 5) << c.what;
            }
            JS_Release(&result);
        }
    }
    VM_CollectGarbage(nullptr);
}

}  // namespace
