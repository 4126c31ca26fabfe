// CDS_Stack, CDS_Queue and CDS_Priority: order, compaction, references kept
// by slots, and the priority scans.
#include <gtest/gtest.h>

#include "core/ds/ds_priority.h"
#include "core/ds/ds_stack_queue.h"
#include "ds_test_support.h"

namespace {

// Puts values into a stack, a queue and a priority queue and checks the order in which they come
// back. Pop and Dequeue return a pointer that the container keeps readable after the removal, so a
// test copies the value before calling Clear. The string tests end by checking for a reference
// count of 1, which shows that the container gave up all its references.
class DsSequence : public DsTest {};

TEST_F(DsSequence, StackPopsInReverseAndPoppedStringOutlivesClear)
{
    CDS_Stack s;
    for (double d : {1.0, 2.0, 3.0}) {
        RValue v = RValue_Real(d);
        s.Push(&v);
    }
    EXPECT_EQ(s.Pop()->val, 3);
    EXPECT_EQ(s.Top()->val, 2);
    EXPECT_EQ(s.Pop()->val, 2);
    EXPECT_EQ(s.Pop()->val, 1);
    EXPECT_EQ(s.Pop(), nullptr);

    RValue str = RValue_String("kept");
    s.Push(&str);
    RValue_Clear(&str);
    RValue held = RValue_Undefined();
    // The copy takes its own reference, so the string survives the Clear that releases the popped
    // slot.
    RValue_Copy(&held, s.Pop());
    s.Clear();
    EXPECT_STREQ(RValue_GetString(&held), "kept");
    EXPECT_EQ(held.pRefString->refCount, 1);
    RValue_Clear(&held);
}

TEST_F(DsSequence, QueueCompactsAfterSeventeenDequeuesOfTwenty)
{
    CDS_Queue q;
    for (int i = 0; i < 20; ++i) {
        RValue v = RValue_Real(i);
        q.Enqueue(&v);
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(q.Dequeue()->val, i);
    EXPECT_EQ(q.HeadIndex(), 16);
    RValue* last = q.Dequeue();
    // Seventeen of twenty are gone, so the remaining three move to the front: head 0, tail 3.
    EXPECT_EQ(q.HeadIndex(), 0);
    EXPECT_EQ(q.TailIndex(), 3);
    EXPECT_EQ(last->val, 16);  // still readable after the compaction
    EXPECT_EQ(q.Head()->val, 17);
    EXPECT_EQ(q.Tail()->val, 19);
}

TEST_F(DsSequence, QueueOfStringsKeepsReferencesBalanced)
{
    CDS_Queue q;
    RValue s = RValue_String("x");
    for (int i = 0; i < 40; ++i)
        q.Enqueue(&s);
    for (int i = 0; i < 39; ++i)
        q.Dequeue();
    // One string is still queued and 39 were dequeued; Clear must release whatever references are
    // left from both.
    q.Clear();
    EXPECT_EQ(s.pRefString->refCount, 1);
    RValue_Clear(&s);
}

TEST_F(DsSequence, PriorityTiesGoToTheLowestSlotAndDeleteMovesTheLastPair)
{
    CDS_Priority p;
    const double prio[] = {5, 1, 1};
    for (int i = 0; i < 3; ++i) {
        RValue v = RValue_Real(10 + i), pr = RValue_Real(prio[i]);
        p.Add(&v, &pr);
    }
    // The values 11 and 12 share priority 1, and 11 wins because it sits in the lower slot.
    EXPECT_EQ(p.FindMin()->val, 11);
    EXPECT_EQ(p.FindMax()->val, 10);
    RValue out = RValue_Undefined();
    p.DeleteMin(&out);
    EXPECT_EQ(out.val, 11);
    // the pair of slot 2 now sits in slot 1 and is the new minimum
    EXPECT_EQ(p.FindMin()->val, 12);
    RValue v = RValue_Real(12);
    EXPECT_EQ(p.FindPriority(&v)->val, 1);
    RValue absent = RValue_Real(99);
    EXPECT_EQ(p.FindPriority(&absent), nullptr);
}

TEST_F(DsSequence, PriorityOnEmptyGivesZeroOrNothing)
{
    CDS_Priority p;
    RValue out = RValue_Undefined();
    p.DeleteMax(&out);
    // Deleting from an empty container writes a real 0, while FindMin returns null.
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.val, 0);
    EXPECT_EQ(p.FindMin(), nullptr);
}

TEST_F(DsSequence, PriorityDeleteValueOfTheLastPairKeepsItsStringAlive)
{
    CDS_Priority p;
    RValue s = RValue_String("v"), pr = RValue_Real(1);
    p.Add(&s, &pr);
    p.DeleteValue(&s);
    EXPECT_EQ(p.Size(), 0);
    p.Clear();
    EXPECT_EQ(s.pRefString->refCount, 1);
    RValue_Clear(&s);
}

}  // namespace
