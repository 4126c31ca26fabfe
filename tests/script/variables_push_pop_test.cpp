// push and pop of variables run through the interpreter: every scope reads
// what every write form stored, arrays, built-ins, and the exact error texts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/hook_table.h"
#include "script/js_seam.h"
#include "script/variable_list.h"
#include "script/variable_scope.h"
#include "script/vm_string_table.h"
#include "variables_support.h"

namespace {

using vartest::Code;
using vartest::Runner;
using vartest::World;

// Variable ids are the slot plus 100000, so hp (instance slot 1) is 100001, grid is 100002 and the
// global score_total is 100000. The instances' own ids lie in the same range: 100001 is also self
// and 100002 is also other. Which one a number means depends on whether it sits in the operand or
// on the stack.
struct PushPopTest : testing::Test {
    World world;
    CInstanceBase* self = nullptr;
    CInstanceBase* other = nullptr;

    void SetUp() override
    {
        Variable_ResetNames();
        g_SlotVariableMode = true;
        Variable_InitSlotTables(4, 4, 0);
        Variable_DefineSlot("score_total", -5, 0);
        Variable_DefineSlot("hp", -1, 1);
        Variable_DefineSlot("grid", -1, 2);
        Variable_Init();
        Variable_InitGlobalUsed();
        world.objectNames = {{0, "obj_player"}, {1, "obj_enemy"}, {2, "obj_empty"}};
        self = world.Add(100001, 0);
        other = world.Add(100002, 1);
        for (auto& i : world.instances)
            i->EnsureSlots(4);
        // The hooks look instances up at call time, so a test may still add to the world after
        // this, as ErrorTexts does.
        world.Install();
    }
    void TearDown() override
    {
        Variable_BuiltIn_Clear();
        Variable_ResetNames();
        g_SlotVariableMode = false;
        GlobalObject_Destroy();
    }
    double Result(const Runner& r) { return RValue_ToReal(&r.result); }
};

// Store through one form, read back through another.
TEST_F(PushPopTest, EveryScopeReadsWhatItsWriteStored)
{
    vartest::Globals globals(4);
    struct Case { const char* name; int16_t writeScope; int16_t readScope; int32_t id; };
    // The last two cases read through a different scope than they wrote. Object index 1 is
    // obj_enemy, whose sole instance is other, so the value written through 1 is read back with
    // scope -2.
    const Case cases[] = {
        {"self", -1, -1, 100001},
        {"other", -2, -2, 100001},
        {"global", -5, -5, 100000},
        {"local", -7, -7, 100003},
        {"local slot else self", -8, -8, 100002},
        {"self or global", -6, -1, 100001},
        {"object index", 1, -2, 100003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Code code;
        code.PushD(41.5).PopVar(c.writeScope, c.id).PushVar(c.readScope, c.id).RetV();
        Runner r;
        r.Run(code, self, other);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(Result(r), 41.5);
    }
}

TEST_F(PushPopTest, InstanceIdScopes)
{
    // the instance comes from the stack (operand bit 29 clear) and operand
    // bit 30 adds 100,000 to it
    Code code;
    // The value goes first and the instance on top: 2 plus 100000 is 100002, which is other. Both
    // operands therefore have bits 31 and 30 set and bit 29 clear, and the low half of each
    // instruction word stays 0.
    code.PushD(7).PushI(2);
    code.Word(0x45000000u | (5u << 16)).Word(0xC0000000u | 100001u);  // pop.v.d
    code.PushI(2);
    code.Word(0xC0000000u | (5u << 16)).Word(0xC0000000u | 100001u);  // push.v
    code.RetV();
    Runner r;
    r.Run(code, self, other);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Result(r), 7);
    RValue out = RValue_Unset();
    ASSERT_TRUE(Variable_GetValue(Instance_Of(other), 100001, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 7);
}

TEST_F(PushPopTest, GlobalsShareOneStorageAcrossForms)
{
    // Outlives the loop, since the by-name read at the end expects the 3 that the runs left
    // behind.
    vartest::Globals globals(4);
    struct Case { const char* name; bool writeShort; bool readShort; };
    const Case cases[] = {
        {"pop then push.g", false, true},
        {"pop then push.v global", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Code code;
        code.PushD(3).PopVar(-5, 100000);
        if (c.readShort)
            code.PushGlobal(100000);
        else
            code.PushVar(-5, 100000);
        code.RetV();
        Runner r;
        r.Run(code, self);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(Result(r), 3);
    }
    // by-name access resolves the package's global slot to the same storage
    int32_t id = Variable_LookupInScope("score_total", -5);
    RValue out = RValue_Unset();
    ASSERT_TRUE(Variable_GetGlobal(id, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 3);
}

TEST_F(PushPopTest, ArraysThroughPushAndPop)
{
    // grid[1,2] = 9; return grid[1,2]
    Code code;
    // An index pair is packed into one number as row * 32000 + column, so [1,2] is 32002. For the
    // store it lies above the value on the stack, and the clear no-index bit makes the instruction
    // take it from there.
    code.PushD(9).PushInt(32002).PopVar(-1, 100002, true);
    code.PushInt(32002).PushVar(-1, 100002, true);
    code.RetV();
    Runner r;
    r.Run(code, self);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Result(r), 9);
}

TEST_F(PushPopTest, BuiltinVariablesThroughTheRegistry)
{
    Code code;
    code.PushD(12.5).PopVar(-1, Variable_BuiltIn_Find("x")).PushVar(-1, Variable_BuiltIn_Find("x")).RetV();
    Runner r;
    r.Run(code, self);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Result(r), 12.5);
    // The store reaches the instance's own float field rather than a slot; 12.5 is exact in a
    // float, so plain equality holds.
    EXPECT_EQ(self->x, 12.5f);

    Code count;
    count.PushBuiltin(Variable_BuiltIn_Find("argument_count")).RetV();
    Runner r2;
    r2.Run(count, self);
    EXPECT_EQ(r2.error, "");
    EXPECT_EQ(Result(r2), 0);
}

TEST_F(PushPopTest, ValueFirstAndOperandFirstInt64)
{
    Code code;
    // The type bits choose the store form. With type 2 in bits 16 to 19 the value-first form turns
    // the int64 5 into a real, while with type 5 the operand-first form below keeps 6 as an int64.
    code.PushL(5).PopValueFirst(3, -1, 100001);
    code.Word(0xC0000000u | (3u << 16)).Word(6).Word(0);
    code.Word(0x45000000u | (3u << 20) | (5u << 16) | 0xFFFFu).Word(0xA0000000u | 100003u);  // pop.v.l self
    Runner r;
    r.Run(code, self);
    EXPECT_EQ(r.error, "");
    RValue out = RValue_Unset();
    Variable_GetValue(Instance_Of(self), 100001, ARRAY_NO_INDEX, &out);
    EXPECT_EQ(RValue_Kind(out), VALUE_REAL);
    EXPECT_EQ(out.val, 5);
    Variable_GetValue(Instance_Of(self), 100003, ARRAY_NO_INDEX, &out);
    EXPECT_EQ(RValue_Kind(out), VALUE_INT64);
    EXPECT_EQ(out.v64, 6);
}

TEST_F(PushPopTest, StackRearrangementSwapsTopValues)
{
    Code code;
    // Both doubles are converted to values first, so the swap exchanges two items of the same
    // type. The stack goes from 1, 2 to 2, 1 and the drop leaves 2; without the swap the result
    // would be 1.
    code.PushD(1).Word(0x07000000u | (5u << 20));  // conv.d.v
    code.PushD(2).Word(0x07000000u | (5u << 20));
    code.Word(0x45000000u | (5u << 20) | (15u << 16) | 4u);  // pop.e.v: n = 16, no move
    code.Word(0x9E000000u | (5u << 16));                    // popz.v drops the new top
    code.RetV();
    Runner r;
    r.Run(code, self);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Result(r), 2);  // after the swap 1 was on top and was dropped
}

struct ErrorCase {
    const char* name;
    std::function<void(Code&)> build;
    std::string want;
};

TEST_F(PushPopTest, ErrorTexts)
{
    int32_t xId = Variable_BuiltIn_Find("x");
    int32_t idId = Variable_BuiltIn_Find("id");
    // Object 2 has just this one instance, and it is deactivated. The world's hook still hands it
    // out, so the error for obj_empty depends on the access code passing over deactivated
    // instances itself.
    world.Add(100003, 2)->deactivated = true;
    // The texts are compared whole, so wording and punctuation count. -2147483648 is printed where
    // an array index would be and means the access had none. Slot ids start at 100000 and the
    // registry ends far below 9000, so 9000 and 50000 belong to neither range. Cases that fail in
    // a pop have no return instruction, because the error comes first.
    const ErrorCase cases[] = {
        {"self never set", [](Code& c) { c.PushVar(-1, 100001).RetV(); },
         "Variable obj_player.hp(100001, -2147483648) not set before reading it."},
        {"local never set", [](Code& c) { c.PushLocal(100002).RetV(); },
         "local variable <unknown variable>(100002, -2147483648) not set before reading it."},
        {"global never set", [](Code& c) { c.PushGlobal(100000).RetV(); },
         "global variable score_total(100000, -2147483648) not set before reading it."},
        {"object without live instance", [](Code& c) { c.PushVar(2, 100001).RetV(); },
         "Unable to find any instance for object index '2' name 'obj_empty'"},
        {"read-only built-in", [idId](Code& c) { c.PushD(1).PopVar(-1, idId); },
         "Pop :: Execution Error - Variable set failed id - read only variable?"},
        {"store to all", [xId](Code& c) { c.PushD(1).PopVar(-3, xId); },
         "Pop :: Execution Error - Variable references invalid object (-3).x"},
        {"built-in out of range", [](Code& c) { c.PushBuiltin(9000).RetV(); },
         "DoPushBuiltin :: variable index is out of range 9000 max is 202"},
        {"malformed pop", [](Code& c) { c.Word(0x45000000u | (6u << 16) | 0xFFFFu).Word(0xA0000000u | 100001u); },
         "Pop :: Execution Error - Instruction malformed"},
        {"pop of a float", [](Code& c) { c.Word(0x45000000u | (1u << 20) | (5u << 16) | 0xFFFFu).Word(0xA0000000u | 100001u); },
         "Pop :: Execution Engine"},
        {"id between the ranges", [](Code& c) { c.PushVar(-1, 50000).RetV(); },
         "Variable obj_player.<unknown built-in variable>(50000, -2147483648) not set before reading it."},
        {"built-in id past the registry", [](Code& c) { c.PushVar(-1, 9000).RetV(); },
         "Variable obj_player.<unknown built-in variable>(9000, -2147483648) not set before reading it."},
        {"store to a built-in id past the registry", [](Code& c) { c.PushD(1).PopVar(-1, 9000); },
         "Pop :: Execution Error - Variable set failed <unknown built-in variable> - read only variable?"},
        {"instance code from the stack that names nothing", [](Code& c) { c.PushI(-77).PushVarStackScope(100001).RetV(); },
         "Unable to find any instance for object index '-77' name '<undefined>'"},
        {"noone", [](Code& c) { c.PushVar(-4, 100001).RetV(); },
         "Variable <unknown_object>.<unknown variable>(100001, -2147483648) not set before reading it."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Code code;
        c.build(code);
        // A new runner per case resets the error state, but the world is shared: a case put ahead
        // of the first one that sets self's hp would break it.
        Runner r;
        r.Run(code, self, other);
        EXPECT_EQ(r.error, c.want);
    }
}

// Scope -9 reads the item on the stack: a number names an instance, an
// object value is read by member (with its prototype chain).
TEST_F(PushPopTest, StackScopeTellsInstancesFromObjects)
{
    QVObjectBase* proto = QVObjectBase_Alloc(0, VALUE_UNSET, true);
    *proto->AddNamedText("hp") = RValue_Real(33);
    QVObjectBase* obj = QVObjectBase_Alloc(0, VALUE_UNSET, true);
    obj->EnsureNamedTable();
    // obj has no hp of its own yet, so reading it there falls through to the 33 on proto.
    obj->SetPrototype(proto);
    RValue protoValue = RValue_Undefined();
    protoValue.kind = VALUE_OBJECT;
    protoValue.pObj = proto;
    RValue objValue = protoValue;
    objValue.pObj = obj;
    RValue_Set(self->GetSlotDirect(3), &objValue, ARRAY_NO_INDEX);
    RValue hp = RValue_Real(8);
    RValue_Set(other->GetSlotDirect(1), &hp, ARRAY_NO_INDEX);

    struct Case { const char* name; Code code; double want; };
    Code member;
    member.PushVar(-1, 100003).PushVar(-9, 100001).RetV();
    Code instance;
    // 100002 does not fit the 16 bits of push.i, so it is pushed as a double and then converted to
    // a value.
    instance.PushD(100002).Word(0x07000000u | (5u << 20)).PushVar(-9, 100001).RetV();  // conv.d.v
    Code store;
    store.PushD(4).PushVar(-1, 100003).PopVar(-9, 100001).PushVar(-1, 100003).PushVar(-9, 100001).RetV();
    // Order matters: the store gives obj its own hp of 4, which hides the prototype's 33. Run
    // before the first case, it would make that case read 4.
    const Case cases[] = {
        {"member through the prototype", member, 33},
        {"instance id as a value", instance, 8},
        {"member store on the object itself", store, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runner r;
        r.Run(c.code, self, other);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(Result(r), c.want);
    }
    EXPECT_EQ(obj->FindNamed("hp")->flags, 7);
    EXPECT_EQ(proto->FindNamed("hp")->val, 33);
    // Slot 3 still refers to obj, and self lives until the fixture is destroyed, so the slot is
    // emptied before the objects are freed. obj goes before the proto it points to.
    RValue unset = RValue_Unset();
    RValue_Set(self->GetSlotDirect(3), &unset, ARRAY_NO_INDEX);
    QVObjectBase_Free(obj);
    QVObjectBase_Free(proto);
}

TEST_F(PushPopTest, ArrayReadOutOfRange)
{
    // grid holds 2 rows; reading [3,4] reports the recorded row, column and sizes
    RValue one = RValue_Real(1);
    // Index 32000 is [1,0], so the array gets rows 0 and 1. The read at 96004 is 3 * 32000 + 4,
    // which gives [3,4]; the text then shows the 2 rows, and -1 as the column size of the absent
    // row 3.
    RValue_Set(self->GetSlotDirect(2), &one, 32000);
    Code code;
    code.PushInt(96004);
    code.PushVar(-1, 100002, true).RetV();
    Runner r;
    r.Run(code, self);
    EXPECT_EQ(r.error,
              "Push :: Execution Error - Variable Index [3,4] out of range [2,-1] - -1.grid(100002,96004)");
}

// The JavaScript-mode scopes go through the variable hooks, and only they:
// a runtime that replaces the hooks sees every such access.
struct SeamLog {
    static inline std::vector<int32_t> loads;
    static inline std::vector<int32_t> stores;
    // Answers without reading storage. The test does not store 77 anywhere, so a result of 77
    // shows that the value came from here.
    static VariableStatus Load(VariableAccess* a, VMExec*, RValue* out)
    {
        loads.push_back(a->scope);
        *out = RValue_Real(77);
        return VARIABLE_OK;
    }
    static uint8_t* Store(VariableAccess* a, RValue* value, VariableStore, uint8_t* sp, VMExec*,
                          VariableStatus* status)
    {
        stores.push_back(a->scope);
        EXPECT_EQ(RValue_ToReal(value), 5.0);
        *status = VARIABLE_OK;
        return sp;
    }
};

TEST_F(PushPopTest, JavaScriptScopesGoThroughTheVariableHooks)
{
    VMJSVariableHooks seam;
    seam.load = SeamLog::Load;
    seam.store = SeamLog::Store;
    Hooks_Install(g_VMJSVariableHooks, seam, "javascript");
    SeamLog::loads.clear();
    SeamLog::stores.clear();
    Code code;
    // Mixes scopes -12 and -11 with the ordinary -1 and -5. Just the first store and the last load
    // may reach the log, so each list must end up with exactly one entry.
    code.PushD(5).PopVar(-12, 100001).PushD(5).PopVar(-1, 100001);
    code.PushVar(-1, 100001).PopVar(-5, 100000).PushVar(-11, 100002).RetV();
    Runner r;
    r.Run(code, self, other);
    Hooks_Reset(g_VMJSVariableHooks);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Result(r), 77);
    EXPECT_EQ(SeamLog::loads, std::vector<int32_t>{SCOPE_CHAIN});
    EXPECT_EQ(SeamLog::stores, std::vector<int32_t>{SCOPE_LOCALS_CHAIN});
}

}  // namespace
