// Variable access by id: objects with and without dense slots, the global
// object, targets by object index and instance id, the scope chain, the
// global-used table and globals in save games.
#include <gtest/gtest.h>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "script/error_report.h"
#include "script/variable_list.h"
#include "variables_support.h"

namespace {

using vartest::World;

// The report hook is a plain function pointer, so the text goes to a file-level string. It keeps
// the latest message only, and SetUp empties it.
std::string s_error;
void CaptureError(const char* text) { s_error = text; }

// Builds a small world for each test: object 1 is a child of object 0, and object 2 stands alone.
// Names, variables, the world and the error hook are all global, so the order in SetUp matters:
// the names are reset before Variable_Init, and the error text is cleared last to drop anything
// reported on the way.
struct AccessTest : testing::Test {
    World world;
    void SetUp() override
    {
        Variable_ResetNames();
        g_SlotVariableMode = false;
        Variable_Init();
        world.objectNames = {{0, "obj_parent"}, {1, "obj_child"}, {2, "obj_other"}};
        world.parents = {{1, 0}};
        world.Install();
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, CaptureError, "script");
        s_error.clear();
    }
    void TearDown() override
    {
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
        Variable_BuiltIn_Clear();
        GlobalObject_Destroy();
    }
    static double Read(CInstanceBase* inst, int32_t id)
    {
        RValue out = RValue_Unset();
        Variable_GetValue(Instance_Of(inst), id, ARRAY_NO_INDEX, &out);
        // A value that is not a real becomes -999, which no test stores, so a wrong kind shows up
        // as a failed comparison.
        return RValue_Kind(out) == VALUE_REAL ? out.val : -999;
    }
};

TEST_F(AccessTest, DenseSlotsAndTablesHoldVariables)
{
    // Variable ids start at 100000, so 100002 is slot 2 and fits the four dense slots. The second
    // instance has a named table in place of slots, and the same calls must work on both.
    CInstanceBase dense;
    dense.EnsureSlots(4);
    CInstanceBase table;
    table.EnsureNamedTable();
    for (CInstanceBase* inst : {&dense, &table}) {
        RValue v = RValue_Real(7);
        EXPECT_TRUE(Variable_SetValue(Instance_Of(inst), 100002, ARRAY_NO_INDEX, &v));
        EXPECT_EQ(Read(inst, 100002), 7);
    }
    EXPECT_EQ(table.NamedCount(), 1);
    // a slot beyond the dense array goes to the overflow map, not astray
    RValue v = RValue_Real(9);
    Variable_SetValue(Instance_Of(&dense), 100050, ARRAY_NO_INDEX, &v);
    EXPECT_EQ(Read(&dense, 100050), 9);
    EXPECT_EQ(dense.OverflowCount(), 1);
    dense.EnsureSlots(60);  // growing moves the value into its dense slot
    EXPECT_EQ(dense.OverflowCount(), 0);
    EXPECT_EQ(Read(&dense, 100050), 9);
}

TEST_F(AccessTest, UnknownBuiltinIdsFail)
{
    CInstanceBase inst;
    RValue v = RValue_Real(1);
    // Ids below 100000 belong to the built-in variables. 9999 names none of them, and the built-in
    // count used in the next line is the first id past the last one.
    EXPECT_FALSE(Variable_SetValue(Instance_Of(&inst), 9999, ARRAY_NO_INDEX, &v));
    EXPECT_FALSE(Variable_GetValue(Instance_Of(&inst), g_BuiltinVariableCount, ARRAY_NO_INDEX, &v));
}

TEST_F(AccessTest, GlobalFlagsFollowFirstAssignment)
{
    vartest::Globals globals(4);
    RValue v = RValue_Real(1);
    // The first store into a global sets its flags to 7, whatever the incoming value carries. The
    // second store, with flags 2, must leave them alone.
    v.flags = 0;
    Variable_SetGlobal(100001, ARRAY_NO_INDEX, &v);
    EXPECT_EQ(g_GlobalObject->GetSlotDirect(1)->flags, 7);
    v.flags = 2;
    Variable_SetGlobal(100001, ARRAY_NO_INDEX, &v);
    EXPECT_EQ(g_GlobalObject->GetSlotDirect(1)->flags, 7);
    RValue out = RValue_Unset();
    // Reading a global that was never assigned succeeds and hands back the unset kind, so callers
    // have to look at the kind as well as the return value.
    EXPECT_TRUE(Variable_GetGlobal(100002, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(RValue_Kind(out), VALUE_UNSET);
    // a global beyond the package's count lands in the same storage
    Variable_SetGlobal(100040, ARRAY_NO_INDEX, &v);
    EXPECT_TRUE(Variable_GetGlobal(100040, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 1);
}

TEST_F(AccessTest, TargetsSkipDeadInstancesAndFindDescendants)
{
    // Ids from 100000 up mean two things here: as a target they name an instance, as a variable
    // they name a slot. The argument's position decides.
    CInstanceBase* marked = world.Add(100001, 0);
    marked->markedForDestruction = true;
    CInstanceBase* child = world.Add(100002, 1);
    RValue v = RValue_Real(3);
    // Target 0 is an object index. The only living match is the instance of object 1, reached
    // through its parent.
    ASSERT_TRUE(Variable_SetOfTargets(0, 100000, ARRAY_NO_INDEX, &v));
    EXPECT_EQ(Read(child, 100000), 3);
    EXPECT_EQ(marked->OverflowCount(), 0);  // never written

    RValue out = RValue_Unset();
    EXPECT_TRUE(Variable_GetOfTarget(0, 100000, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 3);
    // Naming the marked instance by its id does not get around the skip: the read fails and raises
    // g_InstanceNotFound.
    EXPECT_FALSE(Variable_GetOfTarget(100001, 100000, ARRAY_NO_INDEX, &out));
    EXPECT_TRUE(g_InstanceNotFound);
    // A living instance gives its object's name, the marked one "<unknown_object>", and an object
    // index without a name "<undefined>".
    EXPECT_STREQ(Variable_TargetName(100002), "obj_child");
    EXPECT_STREQ(Variable_TargetName(100001), "<unknown_object>");
    EXPECT_STREQ(Variable_TargetName(7), "<undefined>");
}

TEST_F(AccessTest, ObjectWithOnlyDeadInstances)
{
    // Deactivated instances are passed over just like those marked for destruction, so object 2
    // has no usable instance.
    world.Add(100001, 2)->deactivated = true;
    RValue v = RValue_Real(1);
    RValue out = RValue_Unset();
    EXPECT_FALSE(Variable_GetOfObject(2, 100000, ARRAY_NO_INDEX, &out));
    EXPECT_TRUE(g_InstanceNotFound);
    // An object index without a live instance is reported, not fatal; the
    // store's caller reports its own failure.
    g_ErrorState = ErrorState{};
    g_ErrorState.headless = true;
    EXPECT_FALSE(Variable_SetOfTargets(2, 100000, ARRAY_NO_INDEX, &v));
    // The message goes to the error state and not through the report hook, and the stop flag stays
    // clear.
    EXPECT_TRUE(s_error.empty());
    EXPECT_NE(g_ErrorState.lastError.find("\nUnable to find any instance for object index '2' name 'obj_other'\n"),
              std::string::npos) << g_ErrorState.lastError;
    EXPECT_FALSE(g_ErrorState.stop);
    g_ErrorState = ErrorState{};
    // A negative target that is no object index takes the other path: its message arrives through
    // the report hook, without an object name.
    EXPECT_FALSE(Variable_SetOfTargets(-3, 100000, ARRAY_NO_INDEX, &v));
    EXPECT_EQ(s_error, "Unable to find any instance for object index '-3'");
    EXPECT_FALSE(Variable_SetOfTargets(-7, 100000, ARRAY_NO_INDEX, &v));
}

TEST_F(AccessTest, PendingQueuesMatchByObjectAndAncestors)
{
    // This instance is in the pending queue only, not among the world's instances, so whatever
    // finds it must have searched the queue.
    CInstanceBase pendingChild;
    pendingChild.id = 100009;
    pendingChild.objectIndex = 1;
    world.pendingChanges.push_back(&pendingChild);
    RValue v = RValue_Real(5);
    // reads and writes by id compare ancestors in the queues
    ASSERT_TRUE(Variable_SetOfTargets(0, 100000, ARRAY_NO_INDEX, &v));
    EXPECT_EQ(Read(&pendingChild, 100000), 5);
    // the raw slot family compares the exact object only
    RValue out = RValue_Unset();
    // The second argument is a bare slot: slot 0 is the variable with id 100000. Object 0 is just
    // an ancestor of the pending instance, so this read fails, while object 1 matches exactly and
    // sees the 5 written above.
    EXPECT_FALSE(Variable_GetSlotOfObject(0, 0, ARRAY_NO_INDEX, &out));
    EXPECT_TRUE(Variable_GetSlotOfObject(1, 0, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 5);
}

TEST_F(AccessTest, ScopeChainFindsAndDeletes)
{
    QVObjectBase* outer = QVObjectBase_Alloc(4, VALUE_UNSET, true);
    QVObjectBase* inner = QVObjectBase_Alloc(4, VALUE_UNSET, true);
    inner->SetOuterScope(outer);
    // Lookups start at this global head and follow the outer scopes, so inner is searched before
    // outer.
    g_ScopeChainHead = inner;
    RValue v = RValue_Real(11);
    RValue_Copy(outer->GetSlotDirect(2), &v);
    outer->GetSlotDirect(2)->flags = 5;  // not deletable

    RValue out = RValue_Unset();
    // Slot 2 is unset in inner, so the search moves on and finds the 11 in outer.
    EXPECT_TRUE(ScopeChain_Get(100002, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 11);
    RValue w = RValue_Real(12);
    ScopeChain_Set(100002, ARRAY_NO_INDEX, &w);  // goes where it is held
    EXPECT_EQ(outer->GetSlotDirect(2)->val, 12);
    EXPECT_EQ(outer->GetSlotDirect(2)->flags, 5);
    ScopeChain_Set(100003, ARRAY_NO_INDEX, &w);  // new: the chain's first object
    EXPECT_EQ(inner->GetSlotDirect(3)->val, 12);
    EXPECT_EQ(inner->GetSlotDirect(3)->flags, 7);

    // The flags decide: the 5 set by hand refuses deletion, while the 7 given to a new variable
    // allows it, and the slot becomes unset.
    EXPECT_FALSE(ScopeChain_Delete(100002, ARRAY_NO_INDEX));
    EXPECT_TRUE(ScopeChain_Delete(100003, ARRAY_NO_INDEX));
    EXPECT_EQ(RValue_Kind(*inner->GetSlotDirect(3)), VALUE_UNSET);
    // A variable held nowhere on the chain counts as deleted.
    EXPECT_TRUE(ScopeChain_Delete(100001, ARRAY_NO_INDEX));
    // Cleared before the objects are freed, so that the global head never points at released
    // memory.
    g_ScopeChainHead = nullptr;
    QVObjectBase_Free(inner);
    QVObjectBase_Free(outer);
}

TEST_F(AccessTest, GlobalUsedTable)
{
    Variable_InitGlobalUsed();
    EXPECT_EQ(Variable_GlobalUsedLength(), 10000);
    // A fresh table marks nothing as used. Id 5 lies below the range of the table and must simply
    // answer false.
    EXPECT_FALSE(Variable_IsGlobalUsed(100000));
    EXPECT_FALSE(Variable_IsGlobalUsed(5));
    Variable_BuiltIn_Clear();
    EXPECT_EQ(Variable_GlobalUsedLength(), 0);
    // Sets up again what the clear above tore down, so TearDown finds the state it expects.
    Variable_Init();
}

TEST_F(AccessTest, GlobalsSaveAndLoadIdentically)
{
    vartest::Globals globals(3);
    Variable_InitGlobalUsed();
    RValue a = RValue_Real(1.25);
    RValue s = RValue_String("saved");
    RValue e = RValue_Real(4);
    Variable_SetGlobal(100000, ARRAY_NO_INDEX, &a);
    Variable_SetGlobal(100001, ARRAY_NO_INDEX, &s);
    // Array indices pack row and column as row * 32000 + column, so 32001 is row 1, column 1. Row
    // 0 stays empty and row 1 gets two elements, which is where the sizes below come from.
    Variable_SetGlobal(100002, 32001, &e);  // element [1,1]
    // The global holds its own reference, so the text is still there when the globals are saved.
    RValue_Free(&s);
    vartest::ByteBuffer saved;
    Variable_SaveGlobals(&saved);
    // count 4; real 4+8; string 4+6; array 4 + rows 4 + (row 0: 4) + (row 1: 4 + 2 x 12);
    // table length 4 and 10,000 words
    EXPECT_EQ(saved.bytes.size(), 4u + 12u + 10u + 40u + 4u + 40000u);

    // Replaces the global object, so the values read below can only come from the buffer.
    GlobalObject_Create(3);
    EXPECT_TRUE(Variable_LoadGlobals(&saved));
    EXPECT_EQ(s_error, "");
    RValue out = RValue_Unset();
    ASSERT_TRUE(Variable_GetGlobal(100000, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 1.25);
    ASSERT_TRUE(Variable_GetGlobal(100001, ARRAY_NO_INDEX, &out));
    EXPECT_STREQ(RValue_GetString(&out), "saved");
    RValue_Free(&out);
    out = RValue_Unset();
    ASSERT_TRUE(Variable_GetGlobal(100002, 32001, &out));
    EXPECT_EQ(out.val, 4);
    EXPECT_EQ(Variable_GlobalUsedLength(), 10000);

    // Saving the loaded state must give the same bytes, which also covers what the single reads
    // above do not check, such as the unused array elements and the table.
    vartest::ByteBuffer again;
    Variable_SaveGlobals(&again);
    EXPECT_EQ(again.bytes, saved.bytes);
}

TEST_F(AccessTest, LoadingAnotherLayoutReports)
{
    vartest::Globals globals(2);
    vartest::ByteBuffer saved;
    Variable_SaveGlobals(&saved);
    // The stream was written with two globals. Raising the count to three makes the stored number
    // disagree, which has to be reported.
    g_GlobalSlotCount = 3;
    GlobalObject_Create(3);
    saved.position = 0;
    Variable_LoadGlobals(&saved);
    EXPECT_EQ(s_error, "Save game format has changed");

    // a zero-length used table empties the table
    g_GlobalSlotCount = 0;
    vartest::ByteBuffer zero;
    // Two words: no globals, which matches the count just set, and a used table of length 0.
    int32_t words[] = {0, 0};
    zero.bytes.resize(sizeof(words));
    std::memcpy(zero.bytes.data(), words, sizeof(words));
    // Fills the table first, so that a length of 0 afterwards is the work of the load. The last
    // check then queries the empty table.
    Variable_InitGlobalUsed();
    Variable_LoadGlobals(&zero);
    EXPECT_EQ(Variable_GlobalUsedLength(), 0);
    EXPECT_FALSE(Variable_IsGlobalUsed(100000));
}

}  // namespace
