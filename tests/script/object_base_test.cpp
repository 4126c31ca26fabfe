// Object slot storage: the pool and its slot table, dense slots with the
// overflow map, named pointer members, extensibility and the instance base's
// motion setters.
#include <gtest/gtest.h>

#include <cmath>

#include "script/object_base.h"
#include "script/variable_access.h"
#include "script/variable_names.h"
#include "script/variable_list.h"

namespace {

// Exercises the storage behind script objects: allocation from the pool, numbered slots, named
// members, internal properties and the motion fields of instances. Objects come from
// QVObjectBase_Alloc and go back through QVObjectBase_Free, and the pool hands the last freed
// object out again, which several tests rely on to look for leftovers of the earlier user.
// GetSlotDirect gives a writable place for any slot number, while FindSlot only sees the dense
// array. Likewise InternalSlot makes an internal property and Internal only looks for one.
TEST(ObjectBase, PoolReusesObjectsAndTableEntries)
{
    QVObjectBase* a = QVObjectBase_Alloc(3, VALUE_UNSET, true);
    int32_t index = a->poolIndex;
    ASSERT_GE(index, 0);
    EXPECT_EQ(ObjectSlotTable::Get(index), a);
    EXPECT_EQ(a->slotCount, 3);
    EXPECT_EQ(RValue_Kind(*a->GetSlotDirect(2)), VALUE_UNSET);
    RValue s = RValue_String("held");
    RValue_Copy(a->GetSlotDirect(0), &s);
    RefString* record = s.pRefString;
    // The copy shares the string record instead of duplicating it: one reference is held by s and
    // one by slot 0. The reference in s also keeps the record alive for the check after the object
    // is freed.
    EXPECT_EQ(record->refCount, 2);
    QVObjectBase_Free(a);
    EXPECT_EQ(record->refCount, 1);  // the slot let go of its string
    EXPECT_EQ(ObjectSlotTable::Get(index), nullptr);
    RValue_Free(&s);

    QVObjectBase* b = QVObjectBase_Alloc(1, VALUE_UNDEFINED, true);
    // The same address and pool index come back, but the slot count and the fill kind must be
    // those of the new call, not the earlier 3 and unset.
    EXPECT_EQ(b, a);  // the freed object comes back
    EXPECT_EQ(b->poolIndex, index);
    EXPECT_EQ(b->slotCount, 1);
    EXPECT_EQ(RValue_Kind(*b->GetSlotDirect(0)), VALUE_UNDEFINED);
    EXPECT_EQ(b->OuterScope(), nullptr);
    QVObjectBase_Free(b);
}

TEST(ObjectBase, ReusedObjectDoesNotKeepItsNamedMembers)
{
    // An object that had named members goes back to the pool; the next user
    // (a locals object without slots) must store by slot, as it reads.
    QVObjectBase* a = QVObjectBase_Alloc(0, VALUE_UNSET, true);
    // Even a null pointer stored under a name creates the named table.
    a->SetPtrMember("named", nullptr, 0);
    ASSERT_TRUE(a->HasNamedTable());
    QVObjectBase_Free(a);
    QVObjectBase* b = QVObjectBase_Alloc(0, VALUE_UNSET, true);
    ASSERT_EQ(b, a);
    EXPECT_FALSE(b->HasNamedTable());
    RValue v = RValue_Real(7);
    // The id is VARIABLE_ID_BASE plus the slot number, so this store must land in slot 2 although
    // the object was made with no slots.
    ASSERT_TRUE(Variable_SetValueOf(b, VARIABLE_ID_BASE + 2, ARRAY_NO_INDEX, &v));
    ASSERT_NE(b->GetSlotDirect(2), nullptr);
    EXPECT_DOUBLE_EQ(b->GetSlotDirect(2)->val, 7);
    QVObjectBase_Free(b);
}

TEST(ObjectBase, OverflowSlotsKeepTheirValuesWhenTheArrayGrows)
{
    QVObjectBase* o = QVObjectBase_Alloc(2, VALUE_UNSET, true);
    struct Case { const char* name; int32_t slot; };
    // The object has slots 0 and 1 only, so all three numbers go to the overflow map.
    const Case cases[] = {{"past the end", 5}, {"far past the end", 4000}, {"negative", -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue v = RValue_Real(c.slot);
        // Asking for the slot creates its overflow entry, and RValue_Set then writes the slot's
        // own number into it so that a mix-up between entries would show.
        RValue_Set(o->GetSlotDirect(c.slot), &v, ARRAY_NO_INDEX);
        EXPECT_EQ(o->GetSlotDirect(c.slot)->val, c.slot);
        EXPECT_EQ(o->FindSlot(c.slot), nullptr);
    }
    EXPECT_EQ(o->OverflowCount(), 3);
    // Growing to ten slots moves slot 5 from the map into the array with its value. Slots 4000 and
    // -3 still lie outside, so the count drops from 3 to 2, and slot 9, which nobody stored to,
    // gets the fill kind given at allocation.
    o->EnsureSlots(10);
    EXPECT_EQ(o->OverflowCount(), 2);
    ASSERT_NE(o->FindSlot(5), nullptr);
    EXPECT_EQ(o->FindSlot(5)->val, 5);
    EXPECT_EQ(RValue_Kind(*o->FindSlot(9)), VALUE_UNSET);
    QVObjectBase_Free(o);
}

TEST(ObjectBase, NewObjectValuesComeFromThePool)
{
    // The hooks connect RValue_NewObject to the object pool, so they must be installed before the
    // call below.
    ObjectBase_InstallValueHooks();
    RValue v = RValue_Undefined();
    RValue_NewObject(&v);
    ASSERT_EQ(RValue_Kind(v), VALUE_OBJECT);
    ASSERT_NE(v.pObj, nullptr);
    EXPECT_EQ(ObjectSlotTable::Get(v.pObj->poolIndex), v.pObj);
    EXPECT_EQ(v.pObj->slotCount, 0);
    QVObjectBase_Free(v.pObj);
}

// Serves only as a recognisable address and is never called.
void Dummy() {}

TEST(ObjectBase, PointerMembersAndExtensibility)
{
    QVObjectBase* o = QVObjectBase_Alloc(0, VALUE_UNSET, true);
    // An object that has no extensible property stored counts as extensible; storing a real 0
    // there, as done below, turns that off.
    EXPECT_TRUE(o->IsExtensible());
    // An internal name is a field of the object, never a table entry.
    o->SetPtrMember("[[Call_Cpp]]", reinterpret_cast<void*>(&Dummy), 0);
    EXPECT_FALSE(o->HasNamedTable());
    RValue* internal = o->Internal(INTERNAL_CALL_CPP);
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(RValue_Kind(*internal), VALUE_PTR);
    EXPECT_EQ(internal->ptr, reinterpret_cast<void*>(&Dummy));
    o->SetPtrMember("p", reinterpret_cast<void*>(&Dummy), 6);
    RValue* member = o->FindNamed("p");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->ptr, reinterpret_cast<void*>(&Dummy));
    // The flags given to SetPtrMember must arrive on the stored value itself.
    EXPECT_EQ(member->flags, 6);
    *o->InternalSlot(INTERNAL_EXTENSIBLE) = RValue_Real(0);
    EXPECT_FALSE(o->IsExtensible());
    QVObjectBase_Free(o);
}

TEST(ObjectBase, InternalNamesMapToTheirIndexAndNothingElseDoes)
{
    // An index of -1 means the text is not an internal name. The near misses make sure the whole
    // text is compared, including both closing brackets, upper and lower case and anything after
    // the end.
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {
        {"[[Prototype]]", INTERNAL_PROTOTYPE}, {"[[Class]]", INTERNAL_CLASS}, {"[[Extensible]]", INTERNAL_EXTENSIBLE},
        {"[[GetOwnProperty]]", INTERNAL_GET_OWN_PROPERTY}, {"[[Delete]]", INTERNAL_DELETE},
        {"[[DefineOwnProperty]]", INTERNAL_DEFINE_OWN_PROPERTY}, {"[[Call_Cpp]]", INTERNAL_CALL_CPP},
        {"[[HasInstance]]", INTERNAL_HAS_INSTANCE}, {"[[Construct]]", INTERNAL_CONSTRUCT},
        {"[[Call_Script]]", INTERNAL_CALL_SCRIPT}, {"[[Code]]", INTERNAL_CODE},
        {"[[FormalParameters]]", INTERNAL_FORMAL_PARAMETERS}, {"[[Scope]]", INTERNAL_SCOPE},
        {"[[Call_Cpp_Builtin]]", INTERNAL_CALL_CPP_BUILTIN}, {"[[PrimitiveValue]]", INTERNAL_PRIMITIVE_VALUE},
        {"[[PrimitiveValue_UTF16]]", INTERNAL_PRIMITIVE_VALUE_UTF16},
        // same length and first letter as a real name, or one byte off
        {"[[Cxass]]", -1}, {"[[Scopf]]", -1}, {"[[Class]", -1}, {"[[Class]]]", -1}, {"[[class]]", -1},
        {"[[PrimitiveValue_UTF8]]", -1}, {"[[Prototype]]x", -1}, {"[(Prototype]]", -1}, {"[[", -1}, {"[", -1},
        {"", -1}, {"Prototype", -1}, {nullptr, -1},
    };
    // The null name is replaced for the message, since streaming a null char pointer is not
    // allowed.
    for (const auto& c : cases)
        EXPECT_EQ(ObjectInternal_Index(c.name), c.index) << (c.name != nullptr ? c.name : "(null)");
}

TEST(ObjectBase, ReusedObjectStartsWithoutInternals)
{
    QVObjectBase* f = QVObjectBase_Alloc(0, VALUE_UNSET, true);
    *f->InternalSlot(INTERNAL_PRIMITIVE_VALUE) = RValue_Real(7);
    *f->InternalSlot(INTERNAL_CLASS) = RValue_Real(1);
    // Makes sure there is something to leave behind, as the checks on the reused object would
    // otherwise prove nothing.
    ASSERT_TRUE(f->HasInternals());
    QVObjectBase_Free(f);
    QVObjectBase* o = QVObjectBase_Alloc(0, VALUE_UNSET, true);
    ASSERT_EQ(o, f);  // the pool hands the same object back
    EXPECT_FALSE(o->HasInternals());
    int32_t seen = 0;
    o->ForEachInternal([&](RValue*) { ++seen; });
    EXPECT_EQ(seen, 0);
    // Looking up an absent property must give null and not create it.
    for (int32_t i = 0; i < INTERNAL_COUNT; ++i)
        EXPECT_EQ(o->Internal(i), nullptr) << i;
    // Taking internals again reuses the block's room: what the earlier user
    // held there does not come back.
    *o->InternalSlot(INTERNAL_EXTENSIBLE) = RValue_Real(0);
    // Only the extensible property has been taken again, so the class stored by the earlier user
    // must still read as absent.
    EXPECT_EQ(o->Internal(INTERNAL_CLASS), nullptr);
    *o->InternalSlot(INTERNAL_CODE) = RValue_Real(3);
    EXPECT_EQ(o->Internal(INTERNAL_PRIMITIVE_VALUE), nullptr);
    ASSERT_NE(o->Internal(INTERNAL_EXTENSIBLE), nullptr);
    EXPECT_EQ(o->Internal(INTERNAL_EXTENSIBLE)->val, 0.0);
    ASSERT_NE(o->Internal(INTERNAL_CODE), nullptr);
    EXPECT_EQ(o->Internal(INTERNAL_CODE)->val, 3.0);
    QVObjectBase_Free(o);
}

TEST(InstanceBase, MotionSettersKeepBothFormsInStep)
{
    struct Case { const char* name; float direction; float speed; float hspeed; float vspeed; };
    // Angles are in degrees and y grows downwards, so vspeed is minus speed times the sine.
    // Direction -90 wraps to 270 and gives vspeed 1; 450 wraps to 90 and gives -1.
    const Case cases[] = {
        {"right", 0, 2, 2, 0},
        {"up (y grows down)", 90, 3, 0, -3},
        {"wrapped negative", -90, 1, 0, 1},
        {"wrapped past 360", 450, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstanceBase inst;
        // Speed is set before there is a new direction, so SetDirection has to work out hspeed and
        // vspeed again from the stored speed.
        inst.SetSpeed(c.speed);
        inst.SetDirection(c.direction);
        EXPECT_NEAR(inst.hspeed, c.hspeed, 1e-5);
        EXPECT_NEAR(inst.vspeed, c.vspeed, 1e-5);
        // The stored direction stays in the range from 0 up to but not including 360.
        EXPECT_GE(inst.direction, 0.0f);
        EXPECT_LT(inst.direction, 360.0f);
    }
    CInstanceBase inst;
    inst.SetPosition(3, 4);
    // A change of position must also mark the bounding box as out of date.
    EXPECT_TRUE(inst.moved);
    EXPECT_TRUE(inst.bboxDirty);
    // Reading an alarm past the end gives -1 instead of touching other memory.
    EXPECT_EQ(inst.GetAlarm(12), -1);
    inst.SetAlarm(12, 5);  // out of range: ignored
    // A negative path position is clamped to 0.
    inst.SetPathPosition(-0.5f);
    EXPECT_EQ(inst.pathPosition, 0.0f);
    EXPECT_TRUE(inst.IsInstance());
}

}  // namespace
