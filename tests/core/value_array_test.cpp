// Script arrays: element index, growth, copy-on-write and ownership, release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "core/memory_manager.h"
#include "core/rvalue.h"

namespace {

// Exercises script arrays by writing through RValue_Set, reading back through RValue_ArrayGet, and
// then looking into the shared RefArray record for its rows, owner and refCount. Index packs a row
// and a column into the single int32 those calls take, while Write and Read wrap it for plain
// reals. Several tests let two values hold one record, so the order of writes and releases decides
// who owns it and who gets a copy. Errors are seen through g_ArrayError, reset before use, or
// through s_errors, filled by a temporary hook.
int32_t Index(int32_t row, int32_t column) { return row * ARRAY_INDEX_STRIDE + column; }

// Goes through a temporary that is cleared afterwards, because a read can hand out a counted
// reference. A failed read is only an EXPECT failure, so the test carries on with whatever number
// the temporary then gives.
double Read(RValue* array, int32_t index)
{
    RValue out = RValue_Undefined();
    EXPECT_TRUE(RValue_ArrayGet(&out, array, index));
    double d = RValue_ToReal(&out);
    RValue_Clear(&out);
    return d;
}

// The slot need not hold an array yet; RValue_Set turns it into one. The real carries no
// reference, so there is nothing to release here.
void Write(RValue* slot, int32_t index, double d)
{
    RValue v = RValue_Real(d);
    RValue_Set(slot, &v, index);
}

// Kept at namespace scope so that a lambda without captures can reach it. A test must clear it
// before counting.
std::vector<std::string> s_errors;

}  // namespace

TEST(ValueArray, IndexDecodesRowAndColumn)
{
    RValue a = RValue_Undefined();
    Write(&a, Index(2, 5), 9);
    ASSERT_EQ(a.kind, VALUE_ARRAY);
    // Writing to row 2 creates rows 0 to 2, and the skipped rows stay empty instead of being
    // padded to the written width.
    EXPECT_EQ(a.pRefArray->rowCount, 3);
    EXPECT_EQ(a.pRefArray->rows[0].length, 0);
    EXPECT_EQ(a.pRefArray->rows[2].length, 6);
    EXPECT_EQ(Read(&a, Index(2, 5)), 9);
    // A bare index below the stride is a column of row 0, so 7 makes that row 8 long.
    Write(&a, 7, 1);
    EXPECT_EQ(a.pRefArray->rows[0].length, 8);
    RValue_Clear(&a);
}

TEST(ValueArray, WritingIntoEmptySlotCreatesZeroFilledRow)
{
    RValue a = RValue_String("was a string");
    Write(&a, 3, 4);
    ASSERT_EQ(a.kind, VALUE_ARRAY);
    // The owner is the address of the RValue holding the record, so ownership belongs to a
    // variable and not to its contents.
    EXPECT_EQ(a.pRefArray->owner, &a);
    EXPECT_EQ(a.pRefArray->refCount, 1);
    ASSERT_EQ(a.pRefArray->rowCount, 1);
    EXPECT_EQ(a.pRefArray->rows[0].length, 4);
    // The gap below the written column is filled with real 0, not with undefined.
    for (int i = 0; i < 3; i++) {
        RValue out = RValue_Undefined();
        EXPECT_TRUE(RValue_ArrayGet(&out, &a, i));
        EXPECT_EQ(out.kind, VALUE_REAL);
        EXPECT_EQ(out.val, 0.0);
    }
    RValue_Clear(&a);
}

TEST(ValueArray, CopyOnWriteFavoursTheOwner)
{
    RValue a = RValue_Undefined();
    Write(&a, 0, 5);
    RValue b = RValue_Undefined();
    // ARRAY_NO_INDEX assigns the whole value: b shares the record and raises its count to 2, but a
    // stays the owner.
    RValue_Set(&b, &a, ARRAY_NO_INDEX);
    ASSERT_EQ(b.pRefArray, a.pRefArray);
    EXPECT_EQ(a.pRefArray->refCount, 2);
    EXPECT_EQ(a.pRefArray->owner, &a);

    // a owns the record: its write is seen through b.
    Write(&a, 0, 6);
    EXPECT_EQ(Read(&b, 0), 6);
    // b does not: its write goes into a private copy.
    Write(&b, 0, 1);
    EXPECT_NE(b.pRefArray, a.pRefArray);
    EXPECT_EQ(b.pRefArray->owner, &b);
    EXPECT_EQ(Read(&a, 0), 6);
    EXPECT_EQ(Read(&b, 0), 1);
    // Splitting off the private copy gave back b's reference, so the count falls from 2 to 1.
    EXPECT_EQ(a.pRefArray->refCount, 1);
    RValue_Clear(&a);
    RValue_Clear(&b);
}

TEST(ValueArray, ReleasingOwnerKeepsRecordAndSoleHolderWritesInPlace)
{
    RValue a = RValue_Undefined();
    Write(&a, 0, 1);
    RValue b = RValue_Undefined();
    RValue_Set(&b, &a, ARRAY_NO_INDEX);
    // Remembered separately because a can no longer lead to the record once it is cleared.
    RefArray* record = a.pRefArray;
    RValue_Clear(&a);
    EXPECT_EQ(record->refCount, 1);
    // The owner must be reset here, or the record would go on naming a variable that no longer
    // holds it.
    EXPECT_EQ(record->owner, nullptr);
    // With a count of 1 and no owner, b may write without copying, and the write makes it the
    // owner.
    Write(&b, 1, 2);
    EXPECT_EQ(b.pRefArray, record);
    EXPECT_EQ(record->owner, &b);
    EXPECT_EQ(Read(&b, 0), 1);
    RValue_Clear(&b);
}

TEST(ValueArray, CopyOfOwnerlessRecordTakesOwnership)
{
    RValue a = RValue_Undefined();
    Write(&a, 0, 1);
    RValue b = RValue_Undefined();
    RValue_Copy(&b, &a);
    EXPECT_EQ(a.pRefArray->owner, &a);  // an owner is kept
    RValue_Free(&a);                    // owner lets go
    RValue c;
    RValue_Copy(&c, &b);
    // The target of the copy takes the ownerless record, even though b has held it for longer.
    EXPECT_EQ(c.pRefArray->owner, &c);
    RValue_Clear(&b);
    RValue_Clear(&c);
}

TEST(ValueArray, StoredSlotBecomesOwnerOfOwnerlessRecord)
{
    // A transient holds the only reference and no one owns the record.
    RValue transient = RValue_Undefined();
    Write(&transient, 0, 3);
    RValue other = RValue_Undefined();
    RValue_Copy(&other, &transient);
    // Write made transient the owner, so the field is reset by hand to reach the ownerless state.
    transient.pRefArray->owner = nullptr;

    RValue slot = RValue_Undefined();
    Write(&slot, 0, 0);  // the slot already holds an array
    RValue_Set(&slot, &transient, ARRAY_NO_INDEX);
    EXPECT_EQ(slot.pRefArray->owner, &slot);
    RValue_Clear(&transient);
    // Clearing a holder that is not the owner must leave the owner field alone.
    EXPECT_EQ(slot.pRefArray->owner, &slot);
    RValue_Clear(&other);
    RValue_Clear(&slot);
}

TEST(ValueArray, ReadOutOfRangeRecordsErrorAndGivesZero)
{
    RValue a = RValue_Undefined();
    Write(&a, Index(0, 2), 1);
    struct Case {
        const char* name;
        int32_t row, column;
        // The row length expected in the error record, with -1 standing for a row that does not
        // exist.
        int32_t rowLength;
    };
    const Case cases[] = {
        {"column past row", 0, 3, 3},
        {"row past end", 1, 0, -1},
        {"negative row", -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so that an error recorded by the case before cannot satisfy the
        // checks.
        g_ArrayError = {};
        // Starts as a string to show that even a failed read overwrites its result, here with real
        // 0.
        RValue out = RValue_String("old");
        EXPECT_FALSE(RValue_ArrayGet(&out, &a, Index(c.row, c.column)));
        EXPECT_EQ(out.kind, VALUE_REAL);
        EXPECT_EQ(out.val, 0.0);
        EXPECT_TRUE(g_ArrayError.recorded);
        EXPECT_EQ(g_ArrayError.row, c.row);
        EXPECT_EQ(g_ArrayError.column, c.column);
        EXPECT_EQ(g_ArrayError.rowCount, 1);
        EXPECT_EQ(g_ArrayError.rowLength, c.rowLength);
    }
    RValue_Clear(&a);
}

TEST(ValueArray, NegativeWriteWritesNothing)
{
    RValue a = RValue_Undefined();
    Write(&a, 0, 1);
    g_ArrayError = {};
    Write(&a, -5, 2);
    EXPECT_TRUE(g_ArrayError.recorded);
    EXPECT_EQ(a.pRefArray->rowCount, 1);
    EXPECT_EQ(a.pRefArray->rows[0].length, 1);
    // The element reference reports a negative index as null, so callers have to test the pointer
    // before using it.
    EXPECT_EQ(RValue_ArrayElementRef(&a, -1), nullptr);
    RValue_Clear(&a);
}

TEST(ValueArray, IndexingNonArrayIsAnError)
{
    s_errors.clear();
    Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, [](const char* m) { s_errors.push_back(m); }, "script");
    RValue number = RValue_Real(4);
    RValue out = RValue_Undefined();
    // Still returns true: the error is reported, but the read yields the number itself, so the
    // return value alone does not reveal the mistake.
    EXPECT_TRUE(RValue_ArrayGet(&out, &number, 3));
    // Taken out before the assertions, since a failing ASSERT returns at once and would leave the
    // hook installed for later tests.
    Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0], "trying to index a variable which is not an array");
    EXPECT_EQ(out.val, 4.0);
    // The whole value never reports.
    EXPECT_TRUE(RValue_ArrayGet(&out, &number, ARRAY_NO_INDEX));
    EXPECT_EQ(s_errors.size(), 1u);
}

TEST(ValueArray, ElementsShareStringsAndReleaseDropsThem)
{
    RValue text = RValue_String("shared");
    RValue a = RValue_Undefined();
    RValue_Set(&a, &text, 2);
    EXPECT_EQ(text.pRefString->refCount, 2);
    RValue deep = RValue_Undefined();
    RValue_CopyDeep(&deep, &a);
    EXPECT_NE(deep.pRefArray, a.pRefArray);
    EXPECT_EQ(deep.pRefArray->owner, &deep);
    // A deep copy makes a new array record but still shares strings, so the three holders are
    // text, a and deep.
    EXPECT_EQ(text.pRefString->refCount, 3);
    RValue_Clear(&a);
    RValue_Clear(&deep);
    EXPECT_EQ(text.pRefString->refCount, 1);
    RValue_Clear(&text);
}

TEST(ValueArray, SelfReferencesStaySafe)
{
    // a[0] = a, then a = a[0]: the source lives inside what is being replaced.
    RValue a = RValue_Undefined();
    Write(&a, 1, 7);
    RValue_Set(&a, &a, 0);
    RValue inner = RValue_Undefined();
    ASSERT_TRUE(RValue_ArrayGet(&inner, &a, 0));
    ASSERT_EQ(inner.kind, VALUE_ARRAY);
    RValue_Clear(&inner);
    // Points into the record that the next assignment makes a let go of.
    const RValue* element = Array_GetElementPtr(&a, 0);
    ASSERT_NE(element, nullptr);
    RValue_Set(&a, element, ARRAY_NO_INDEX);
    EXPECT_EQ(a.kind, VALUE_ARRAY);
    EXPECT_EQ(Array_GetElementPtr(&a, 9), nullptr);
    RValue_Clear(&a);
}

TEST(ValueArray, ElementRefGrowsAndCopiesOnWrite)
{
    RValue a = RValue_Undefined();
    Write(&a, 0, 1);
    RValue b;
    RValue_Copy(&b, &a);
    // b is not the owner, so asking for a writable element must split the record first; otherwise
    // the assignment below would show up in a.
    RValue* element = RValue_ArrayElementRef(&b, Index(1, 1));
    ASSERT_NE(element, nullptr);
    *element = RValue_Real(5);
    EXPECT_NE(a.pRefArray, b.pRefArray);
    EXPECT_EQ(a.pRefArray->rowCount, 1);
    EXPECT_EQ(Read(&b, Index(1, 1)), 5);
    RValue_Clear(&a);
    RValue_Clear(&b);
}
