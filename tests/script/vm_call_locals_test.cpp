// Locals objects a call gives back at its return come out again for the next
// call of as many slots: values released, every slot unset, no outer scope,
// listed in the slot table again; an object holding more than its dense
// slots is freed instead of kept.
#include <gtest/gtest.h>

#include "script/object_base.h"
#include "script/vm_call_locals.h"

namespace {

TEST(CallLocals, AReturnedObjectComesBackUnsetWithItsValuesReleased)
{
    QVObjectBase* o = VM_TakeCallLocals(3);
    EXPECT_EQ(o->objectKind, OBJECT_KIND_CALL_LOCALS);
    RValue text = RValue_String("kept");
    RValue_Copy(o->GetSlotDirect(1), &text);
    *o->GetSlotDirect(2) = RValue_Real(4);
    o->SetOuterScope(o);
    ASSERT_EQ(text.pRefString->refCount, 2);
    int32_t live = ObjectSlotTable::LiveCount();
    VM_ReturnCallLocals(o);
    EXPECT_EQ(ObjectSlotTable::LiveCount(), live - 1);
    EXPECT_EQ(text.pRefString->refCount, 1);

    QVObjectBase* other = VM_TakeCallLocals(5);  // another slot count: not that object
    EXPECT_NE(other, o);
    QVObjectBase* again = VM_TakeCallLocals(3);
    ASSERT_EQ(again, o);
    EXPECT_EQ(ObjectSlotTable::LiveCount(), live + 1);
    EXPECT_EQ(ObjectSlotTable::Get(again->poolIndex), again);
    EXPECT_EQ(again->objectKind, OBJECT_KIND_CALL_LOCALS);
    EXPECT_EQ(again->OuterScope(), nullptr);
    ASSERT_EQ(again->slotCount, 3);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(RValue_Kind(again->slots[k]), VALUE_UNSET) << k;
    VM_ReturnCallLocals(again);
    VM_ReturnCallLocals(other);
    RValue_Clear(&text);
}

TEST(CallLocals, AnObjectHoldingMoreThanItsSlotsIsFreedNotKept)
{
    QVObjectBase* o = VM_TakeCallLocals(2);
    *o->GetSlotDirect(40) = RValue_String("beyond the dense slots");
    ASSERT_EQ(o->OverflowCount(), 1);
    VM_ReturnCallLocals(o);
    QVObjectBase* next = VM_TakeCallLocals(2);
    EXPECT_EQ(next->OverflowCount(), 0);
    EXPECT_EQ(next->objectKind, OBJECT_KIND_CALL_LOCALS);
    ASSERT_EQ(next->slotCount, 2);
    EXPECT_EQ(RValue_Kind(next->slots[0]), VALUE_UNSET);
    EXPECT_EQ(RValue_Kind(next->slots[1]), VALUE_UNSET);
    VM_ReturnCallLocals(next);
}

}  // namespace
