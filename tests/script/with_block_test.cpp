// with blocks run through the interpreter: target order, self and other in
// the body and after it, break out of the body, dead instances, duplicates
// between the object's list and the pending queues, and the error texts.
#include <gtest/gtest.h>

#include <vector>

#include "script/with_block.h"
#include "variables_support.h"

namespace {

using vartest::Code;
using vartest::Runner;
using vartest::World;

// Builds small bytecode programs around a with block, runs them through the interpreter and checks
// which instances the body visited and what self and other were. The assembled body bumps a global
// counter, then stamps the visited instance with that count and with the id of its other; the code
// after the block copies self.id and other.id into globals. The tests read these values back
// through the variable functions, where anything but a real reads as -1. The body adds to the
// counter, so it has to be a real 0 before each counted run.
constexpr int32_t COUNTER = 100000;   // global: passes so far
constexpr int32_t AFTER_SELF = 100002;
constexpr int32_t AFTER_OTHER = 100003;
constexpr int32_t ORDER = 100001;     // instance: the pass that visited it
// Has the same number as AFTER_SELF without clashing: that one is reached through the global
// scope, this one through an instance's own slots.
constexpr int32_t SEEN_OTHER = 100002;

// Here a is of object 0 and b of object 3, so a with over object 1 visits just the instances a
// test adds or queues.
struct WithTest : testing::Test {
    World world;
    CInstanceBase* a = nullptr;  // runs the with
    CInstanceBase* b = nullptr;  // its other

    void SetUp() override
    {
        Variable_ResetNames();
        g_SlotVariableMode = false;
        Variable_Init();
        world.objectNames = {{0, "obj_runner"}, {1, "obj_parent"}, {2, "obj_child"}, {3, "obj_other"}};
        // Object 2 has object 1 as its parent, so a with over object 1 also takes the instances of
        // object 2.
        world.parents = {{2, 1}};
        a = world.Add(100001, 0);
        b = world.Add(100002, 3);
        world.Install();
        // Variable numbers start at 100000, so four slots reach from COUNTER (100000) to
        // AFTER_OTHER (100003).
        g_GlobalSlotCount = 4;
        GlobalObject_Create(4);
        // The body reads the counter before it writes it, so it needs a value up front, and the
        // global object must exist by then.
        RValue zero = RValue_Real(0);
        Variable_SetGlobal(COUNTER, ARRAY_NO_INDEX, &zero);
    }
    void TearDown() override
    {
        Variable_BuiltIn_Clear();
        GlobalObject_Destroy();
    }

    // Gives the new instance slots 0 to 3, enough for ORDER in slot 1 and SEEN_OTHER in slot 2.
    // SetUp adds a and b without this, so tests that target them call EnsureSlots themselves.
    CInstanceBase* Add(int32_t id, int32_t object)
    {
        CInstanceBase* inst = world.Add(id, object);
        inst->EnsureSlots(4);
        return inst;
    }

    // target; pushenv; body (counter += 1, self.order = counter, self.seen =
    // other.id) [; break]; popenv; after: record self.id and other.id
    static Code WithCode(int32_t target, bool breakAfterFirst = false)
    {
        int32_t idVar = Variable_BuiltIn_Find("id");
        Code c;
        c.PushInt(target);
        int32_t pushenv = c.Here();
        // The distance to the popenv is not known until the body is written, so 0 holds the place
        // for the Patch below.
        c.PushEnv(0);
        int32_t body = c.Here();
        // The first operand picks the owner: -5 is the global scope, -1 self and -2 other. The 1
        // goes on the stack as a double and is converted so that AddVV gets two values of the
        // variable type.
        c.PushVar(-5, COUNTER).PushD(1).Word(0x07000000u | (5u << 20));  // conv.d.v
        c.AddVV().PopVar(-5, COUNTER, false, 5);
        c.PushVar(-5, COUNTER).PopVar(-1, ORDER, false, 5);
        c.PushVar(-2, idVar).PopVar(-1, SEEN_OTHER, false, 5);
        int32_t breakJump = -1;
        if (breakAfterFirst) {
            // A break drops the with frame and then jumps past the popenv; running into the popenv
            // instead would go on to the next target.
            c.PopEnvUnwind();
            breakJump = c.Here();
            c.B(0);
        }
        int32_t popenv = c.Here();
        // The offset counts from the popenv itself, so it is negative and leads back to the first
        // word of the body.
        c.PopEnv(body - popenv);
        c.Patch(pushenv, popenv);
        // Here() is now the word behind the popenv, which is where a break has to land; breakJump
        // is still -1 when the body has none.
        if (breakJump >= 0)
            c.Patch(breakJump, c.Here());
        // Reached by running out of targets, by an empty target list and by a break alike, so it
        // shows whether self and other were put back in each case.
        c.PushVar(-1, idVar).PopVar(-5, AFTER_SELF, false, 5);
        c.PushVar(-2, idVar).PopVar(-5, AFTER_OTHER, false, 5);
        return c;
    }

    // Gives -1 for a slot that holds no real. Passes count from 1 and the ids are positive, so -1
    // can't be mistaken for a recorded value.
    static double Slot(CInstanceBase* inst, int32_t id)
    {
        RValue out = RValue_Unset();
        Variable_GetValue(Instance_Of(inst), id, ARRAY_NO_INDEX, &out);
        return RValue_Kind(out) == VALUE_REAL ? out.val : -1;
    }
    static double Global(int32_t id)
    {
        RValue out = RValue_Unset();
        Variable_GetGlobal(id, ARRAY_NO_INDEX, &out);
        return RValue_Kind(out) == VALUE_REAL ? out.val : -1;
    }
    void ExpectRestored()
    {
        EXPECT_EQ(Global(AFTER_SELF), a->id);
        EXPECT_EQ(Global(AFTER_OTHER), b->id);
    }
};

// The visiting order depends on how many targets there are. With three, targets[0] is visited last
// and holds 3, while with two it is visited first and holds 1.
TEST_F(WithTest, ObjectTargetsRunInFrameOrder)
{
    struct Case { const char* name; int count; std::vector<int> order; };
    const Case cases[] = {
        {"one", 1, {1}},
        {"two run in collection order", 2, {1, 2}},
        {"three: last first, then backwards", 3, {3, 2, 1}},
        {"five", 5, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps just a and b, the two that SetUp added first, so the ids from 100010 on can be
        // used again.
        world.instances.resize(2);
        std::vector<CInstanceBase*> targets;
        for (int i = 0; i < c.count; ++i)
            targets.push_back(Add(100010 + i, 1));
        // Without the reset the second case would carry on from the first one's total, and its
        // first pass would be stamped 2 instead of 1.
        RValue zero = RValue_Real(0);
        Variable_SetGlobal(COUNTER, ARRAY_NO_INDEX, &zero);
        Runner r;
        r.Run(WithCode(1), a, b);
        EXPECT_EQ(r.error, "");
        for (int i = 0; i < c.count; ++i) {
            // targets[i] ran as pass order[i]
            EXPECT_EQ(Slot(targets[i], ORDER), c.order[i]) << i;
            EXPECT_EQ(Slot(targets[i], SEEN_OTHER), a->id);  // other is the instance that ran the with
        }
        ExpectRestored();
    }
}

TEST_F(WithTest, SingleTargetForms)
{
    struct Case { const char* name; int32_t target; double passes; double seenOther; };
    // a and b are the targets in this test, so they need slots for the values the body writes.
    a->EnsureSlots(4);
    b->EnsureSlots(4);
    const Case cases[] = {
        {"noone skips the body", -4, 0, -1},
        {"self", -1, 1, 100001},
        {"other swaps self and other", -2, 1, 100001},
        {"instance id", 100002, 1, 100001},
        {"missing instance id skips", 100099, 0, -1},
        {"unknown code skips", -20, 0, -1},
        {"object without instances", 3 + 10, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue zero = RValue_Real(0);
        Variable_SetGlobal(COUNTER, ARRAY_NO_INDEX, &zero);
        RValue unset = RValue_Unset();
        // Wipes what the previous case left behind, or an old 100001 could pass for a new one.
        // Taking off 100000 turns the variable number into its slot: 100002 is slot 2.
        RValue_Set(b->GetSlotDirect(SEEN_OTHER - 100000), &unset, ARRAY_NO_INDEX);
        RValue_Set(a->GetSlotDirect(SEEN_OTHER - 100000), &unset, ARRAY_NO_INDEX);
        Runner r;
        r.Run(WithCode(c.target), a, b);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(Global(COUNTER), c.passes);
        // Only -1 runs the body on a; the other two cases with a pass, -2 and 100002, both reach
        // b.
        CInstanceBase* ranOn = c.target == -1 ? a : b;
        if (c.passes > 0) {
            EXPECT_EQ(Slot(ranOn, SEEN_OTHER), c.seenOther);
        }
        ExpectRestored();
    }
}

TEST_F(WithTest, DeadInstancesAreNeverTargets)
{
    CInstanceBase* live = Add(100010, 1);
    Add(100011, 1)->deactivated = true;
    Add(100012, 1)->markedForDestruction = true;
    Runner r;
    r.Run(WithCode(1), a, b);
    EXPECT_EQ(Global(COUNTER), 1);
    EXPECT_EQ(Slot(live, ORDER), 1);

    RValue zero = RValue_Real(0);
    Variable_SetGlobal(COUNTER, ARRAY_NO_INDEX, &zero);
    Runner r2;
    // Naming the deactivated instance by its id finds no target either, so the counter stays 0.
    r2.Run(WithCode(100011), a, b);
    EXPECT_EQ(Global(COUNTER), 0);
    ExpectRestored();
}

TEST_F(WithTest, AllVisitsEveryLiveInstance)
{
    // The code -3 takes in a and b as well, so both need slots. Together with 100010 they make the
    // 3 passes; the deactivated 100011 is left out.
    a->EnsureSlots(4);
    b->EnsureSlots(4);
    Add(100010, 2);
    world.Add(100011, 2)->deactivated = true;
    Runner r;
    r.Run(WithCode(-3), a, b);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Global(COUNTER), 3);
    ExpectRestored();
}

TEST_F(WithTest, PendingQueuesAddOnceAndMatchExactObject)
{
    CInstanceBase* onList = Add(100010, 1);
    CInstanceBase* childPending = Add(100011, 2);  // on parent 1's list through its object
    // The queued instances are never added to the world, so the queues are the only way to reach
    // them.
    CInstanceBase queuedChild;
    queuedChild.id = 100020;
    queuedChild.objectIndex = 2;
    queuedChild.EnsureSlots(4);
    CInstanceBase queuedExact;
    queuedExact.id = 100021;
    queuedExact.objectIndex = 1;
    queuedExact.EnsureSlots(4);
    // onList is on the object's list and in both queues. If repeats were not dropped, the body
    // would run 5 times instead of 3.
    world.pendingChanges = {onList, &queuedChild};
    world.pendingActivations = {&queuedExact, onList};
    Runner r;
    r.Run(WithCode(1), a, b);
    EXPECT_EQ(r.error, "");
    // onList and childPending from the list, queuedExact from the queue; the
    // child in the queue does not match object 1 exactly
    EXPECT_EQ(Global(COUNTER), 3);
    EXPECT_EQ(Slot(&queuedChild, ORDER), -1);
    EXPECT_GT(Slot(onList, ORDER), 0);
    EXPECT_GT(Slot(childPending, ORDER), 0);
    EXPECT_GT(Slot(&queuedExact, ORDER), 0);
    // No targets may stay behind on the shared list once the block has ended.
    EXPECT_EQ(WithList_Count(), 0);
}

TEST_F(WithTest, BreakUnwindsEveryFrameForm)
{
    struct Case { const char* name; int count; };
    // After the break the counter must be 1 whether no, one or three targets were still waiting.
    const Case cases[] = {{"single", 1}, {"pair", 2}, {"array", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.instances.resize(2);
        for (int i = 0; i < c.count; ++i)
            Add(100010 + i, 1);
        RValue zero = RValue_Real(0);
        Variable_SetGlobal(COUNTER, ARRAY_NO_INDEX, &zero);
        Runner r;
        r.Run(WithCode(1, true), a, b);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(Global(COUNTER), 1);
        ExpectRestored();
    }
}

// A with over an object value makes a plain script object self: instance
// variables then cannot be read, and nothing reads past the object.
TEST_F(WithTest, ObjectValueAsSelfHasNoInstanceFields)
{
    QVObjectBase* object = QVObjectBase_Alloc(2, VALUE_UNSET, true);
    RValue value = RValue_Undefined();
    value.kind = VALUE_OBJECT;
    value.pObj = object;
    // Slot 3 is variable 100003, which the code pushes as the target of the with.
    a->EnsureSlots(4);
    RValue_Set(a->GetSlotDirect(3), &value, ARRAY_NO_INDEX);
    Code c;
    c.PushVar(-1, 100003);
    int32_t pushenv = c.Here();
    c.Word(0xBA800000u);  // pushenv, object form
    int32_t body = c.Here();
    c.PushVar(-1, Variable_BuiltIn_Find("x")).Word(0x9E000000u | (5u << 16));  // popz.v
    int32_t popenv = c.Here();
    c.PopEnv(body - popenv);
    c.Patch(pushenv, popenv);
    // Makes sure this bit of the object-form word is set after Patch has written the jump into the
    // same word.
    c.words[pushenv] |= 0x00800000u;
    Runner r;
    r.Run(c, a, b);
    EXPECT_EQ(r.error, "Variable <unknown_object>.x(0, -2147483648) not set before reading it.");
    // The slot lets go of the object before it is freed, so a is not left pointing at freed
    // memory.
    RValue unset = RValue_Unset();
    RValue_Set(a->GetSlotDirect(3), &unset, ARRAY_NO_INDEX);
    QVObjectBase_Free(object);
}

TEST_F(WithTest, ErrorTexts)
{
    struct Case { const char* name; Code code; const char* want; };
    Code popenvAlone;
    popenvAlone.PushD(1).PushD(2).PopEnv(0);
    Code notObject;
    // The 1 becomes a value of the variable type but still holds a number, which the object form
    // of pushenv does not accept.
    notObject.PushD(1).Word(0x07000000u | (5u << 20)).Word(0xBA800001u);
    const Case cases[] = {
        {"global", WithCode(-5), "Cannot use global in with statement"},
        {"local", WithCode(-7), "Cannot use local in with statement"},
        {"popenv without a frame", popenvAlone, "popenv :: no with block to end"},
        {"object form with a number", notObject, "FOo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runner r;
        r.Run(c.code, a, b);
        EXPECT_EQ(r.error, c.want);
    }
}

}  // namespace
