// ds_list_*, ds_map_*, ds_stack_*, ds_queue_* and ds_priority_* built-ins as
// scripts see them: results, marks stripped or kept, and the errors reported.
#include <gtest/gtest.h>

#include <string>

#include "builtins_ds_support.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"

namespace {

using namespace ds_test;

const std::string kMissing = DS_MSG_NO_INDEX;

// Results are compared as a script would receive them, so Undef() and R(0) are different outcomes:
// the first is an explicit undefined, the second often just the untouched initial result.
class DsContainers : public DsBuiltinTest {};

// The list goes from 1, a, 3 to 9, 1, a, 3 after the insert, to 9, 1, a, 4 after the replace and
// to 9, a, 4 after the delete, which is why index 2 then gives 4. set_post returns the 9 it
// displaces and set_pre the 6 it stores. Setting index 5 stretches three entries to six.
TEST_F(DsContainers, ListBuiltins)
{
    // Index 2147483647 would need a size one above the largest 32-bit integer, so it has to be
    // refused before any size is computed from it by wrapping; the size check afterwards shows
    // that the list was left alone. The sort flag 0 means descending, which puts the string before
    // 6, the largest number.
    Run({
        {"create", F_DsListCreate, {}, R(0), ""},
        {"add three", F_DsListAdd, {Rv(0), Rv(1), Sv("a"), Rv(3)}, R(0), ""},
        {"size", F_DsListSize, {Rv(0)}, R(3), ""},
        {"value at 1", F_DsListFindValue, {Rv(0), Rv(1)}, Str("a"), ""},
        {"value at -1", F_DsListFindValue, {Rv(0), Rv(-1)}, Undef(), ""},
        {"value at size", F_DsListFindValue, {Rv(0), Rv(3)}, Undef(), ""},
        {"index of absent", F_DsListFindIndex, {Rv(0), Rv(7)}, R(-1), ""},
        {"index of a", F_DsListFindIndex, {Rv(0), Sv("a")}, R(1), ""},
        {"insert front", F_DsListInsert, {Rv(0), Rv(0), Rv(9)}, R(0), ""},
        {"replace", F_DsListReplace, {Rv(0), Rv(3), Rv(4)}, R(0), ""},
        {"delete", F_DsListDelete, {Rv(0), Rv(1)}, R(0), ""},
        {"after edits", F_DsListFindValue, {Rv(0), Rv(2)}, R(4), ""},
        {"set_post returns old", F_DsListSetPost, {Rv(0), Rv(0), Rv(5)}, R(9), ""},
        {"set_pre returns new", F_DsListSetPre, {Rv(0), Rv(0), Rv(6)}, R(6), ""},
        {"set past end grows", F_DsListSet, {Rv(0), Rv(5), Rv(1)}, R(0), ""},
        {"grown size", F_DsListSize, {Rv(0)}, R(6), ""},
        {"set near INT_MAX is refused", F_DsListSet, {Rv(0), Rv(2147483647.0), Rv(1)}, R(0),
         "ds_list_set: a data structure cannot hold more than 67108864 elements"},
        {"size unchanged", F_DsListSize, {Rv(0)}, R(6), ""},
        {"negative set does nothing", F_DsListSet, {Rv(0), Rv(-1), Rv(1)}, R(0), ""},
        {"sort descending", F_DsListSort, {Rv(0), Rv(0)}, R(0), ""},
        {"strings sort above numbers", F_DsListFindValue, {Rv(0), Rv(0)}, Str("a"), ""},
        {"then the largest number", F_DsListFindValue, {Rv(0), Rv(1)}, R(6), ""},
        {"empty", F_DsListEmpty, {Rv(0)}, R(0), ""},
        {"clear", F_DsListClear, {Rv(0)}, R(0), ""},
        {"empty after clear", F_DsListEmpty, {Rv(0)}, R(1), ""},
    });
}

// A mark is a bit in the kind of a stored number that makes it the id of a nested container.
// Scripts get the bare number from find and mark_as_map, but set_post hands out the old value with
// its mark, so its step accepts any result and the kind is examined below.
TEST_F(DsContainers, ListMarksAreStrippedOnTheWayOut)
{
    Run({
        {"list", F_DsListCreate, {}, R(0), ""},
        {"map", F_DsMapCreate, {}, R(0), ""},
        {"add id", F_DsListAdd, {Rv(0), Rv(0)}, R(0), ""},
        {"mark as map returns plain", F_DsListMarkAsMap, {Rv(0), Rv(0)}, R(0), ""},
        {"find returns plain", F_DsListFindValue, {Rv(0), Rv(0)}, R(0), ""},
        {"mark past end", F_DsListMarkAsList, {Rv(0), Rv(4)}, Undef(), ""},
        {"set_post keeps the mark", F_DsListSetPost, {Rv(0), Rv(0), Rv(2)}, Any(), ""},
    });
    // set_post has put an unmarked 2 at index 0. The mark belonged to the value that left, not to
    // the position in the list.
    EXPECT_EQ(DsList_Get(0)->GetItem(0)->kind, VALUE_REAL);
    RValue r = RValue_Real(0);
    // One array serves both calls: the mark call is told of two arguments, list 0 and index 0, and
    // set_post also takes the third as the new value.
    RValue args[] = {RValue_Real(0), RValue_Real(0), RValue_Real(0)};
    // The entry has to be marked again first, since the previous set_post left a plain number
    // there and the next one could return no mark.
    F_DsListMarkAsMap(&r, nullptr, nullptr, 2, args);
    F_DsListSetPost(&r, nullptr, nullptr, 3, args);
    // The functions are called directly here so that the raw kind of the result can be compared,
    // mark included.
    EXPECT_EQ(r.kind, VALUE_REAL | KIND_MARK_DS_MAP);
}

// The text that ds_list_write gives for the empty list 1 is read into list 0, which holds five
// values. Size 0 afterwards shows that reading replaces the contents instead of appending. Text of
// another kind is turned down without a report.
TEST_F(DsContainers, ListReadNeedsTextAndWriteRoundTrips)
{
    Run({
        {"list", F_DsListCreate, {}, R(0), ""},
        {"other", F_DsListCreate, {}, R(1), ""},
        {"add", F_DsListAdd, {Rv(0), Rv(1), Rv(2), Rv(3), Rv(4), Rv(5)}, R(0), ""},
        {"empty list text", F_DsListWrite, {Rv(1)}, Str("2E01000000000000"), ""},
        {"read empty text empties", F_DsListRead, {Rv(0), Sv("2E01000000000000")}, R(0), ""},
        {"now empty", F_DsListSize, {Rv(0)}, R(0), ""},
        {"text of another kind", F_DsListRead, {Rv(0), Sv("6600000000000000")}, R(0), ""},
    });
}

// The copy functions take the destination first. The mark has to be set before the copy, because
// it is what tells the list that its 0 is a map and not just a number. The copy then gets a map of
// its own, id 1 as 0 is taken, so destroying the source removes map 0 and leaves map 1 with its k
// entry.
TEST_F(DsContainers, ListCopyOwnsItsNestedMap)
{
    Run({
        {"list", F_DsListCreate, {}, R(0), ""},
        {"copy target", F_DsListCreate, {}, R(1), ""},
        {"map", F_DsMapCreate, {}, R(0), ""},
        {"fill map", F_DsMapAdd, {Rv(0), Sv("k"), Rv(1)}, R(1), ""},
        {"add", F_DsListAdd, {Rv(0), Rv(0)}, R(0), ""},
        {"mark", F_DsListMarkAsMap, {Rv(0), Rv(0)}, R(0), ""},
        {"copy", F_DsListCopy, {Rv(1), Rv(0)}, R(0), ""},
        {"copy names a new map", F_DsListFindValue, {Rv(1), Rv(0)}, R(1), ""},
        {"destroy source", F_DsListDestroy, {Rv(0)}, R(0), ""},
        {"source's map went", F_DsExists, {Rv(0), Rv(1)}, R(0), ""},
        {"copy's map stays", F_DsMapFindValue, {Rv(1), Sv("k")}, R(1), ""},
    });
}

// The return values of add and replace are opposites: add gives 1 for a new key and 0 when it
// keeps the old value, replace gives 1 when the key existed and 0 when it had to add it. set_post
// returns the new value if there was no old one, and set_pre returns its value even when the id is
// bad.
TEST_F(DsContainers, MapBuiltins)
{
    // The map is live but empty in the rounding steps, so an undefined result means that the id
    // became 0, and a report that it became something else. A half goes to the even neighbour: 0.5
    // and -0.5 give 0, 1.5 gives 2. The id 4294967296 is 2 to the power 32 and would turn into 0
    // if cut to 32 bits, wrongly reaching the live map.
    Run({
        {"map", F_DsMapCreate, {}, R(0), ""},
        {"add", F_DsMapAdd, {Rv(0), Sv("a"), Rv(1)}, R(1), ""},
        {"add existing", F_DsMapAdd, {Rv(0), Sv("a"), Rv(2)}, R(0), ""},
        {"kept old", F_DsMapFindValue, {Rv(0), Sv("a")}, R(1), ""},
        {"replace existing", F_DsMapReplace, {Rv(0), Sv("a"), Rv(3)}, R(1), ""},
        {"replace new adds", F_DsMapReplace, {Rv(0), Sv("b"), Rv(4)}, R(0), ""},
        {"size", F_DsMapSize, {Rv(0)}, R(2), ""},
        {"absent is undefined", F_DsMapFindValue, {Rv(0), Sv("zz")}, Undef(), ""},
        {"exists", F_DsMapExists, {Rv(0), Sv("b")}, R(1), ""},
        {"set_post of new key", F_DsMapSetPost, {Rv(0), Sv("c"), Rv(5)}, R(5), ""},
        {"set_post of old key", F_DsMapSetPost, {Rv(0), Sv("c"), Rv(6)}, R(5), ""},
        {"set_pre with bad id", F_DsMapSetPre, {Rv(9), Sv("c"), Rv(7)}, R(7), kMissing},
        {"delete", F_DsMapDelete, {Rv(0), Sv("c")}, R(0), ""},
        {"bool key", F_DsMapSet, {Rv(0), RValue_Bool(true), Rv(8)}, R(0), ""},
        {"bool key found", F_DsMapFindValue, {Rv(0), RValue_Bool(true)}, R(8), ""},
        {"bool key exists", F_DsMapExists, {Rv(0), RValue_Bool(true)}, R(1), ""},
        {"clear", F_DsMapClear, {Rv(0)}, R(0), ""},
        {"first of empty", F_DsMapFindFirst, {Rv(0)}, Undef(), ""},
        {"last of empty", F_DsMapFindLast, {Rv(0)}, Undef(), ""},
        {"find value by rounded id", F_DsMapFindValue, {Rv(0.4), Sv("a")}, Undef(), ""},
        {"find value rounds 0.6 to 1", F_DsMapFindValue, {Rv(0.6), Sv("a")}, R(0), kMissing},
        {"halves round to even: 0.5 is 0", F_DsMapFindValue, {Rv(0.5), Sv("a")}, Undef(), ""},
        {"halves round to even: -0.5 is 0", F_DsMapFindValue, {Rv(-0.5), Sv("a")}, Undef(), ""},
        {"halves round to even: 1.5 is 2", F_DsMapFindValue, {Rv(1.5), Sv("a")}, R(0), kMissing},
        {"whole id beyond the integers", F_DsMapFindValue, {Rv(4294967296.0), Sv("a")}, R(0), kMissing},
    });
}

// The create argument is the number of buckets. With one bucket, keys x and y share a chain and
// the walk follows insertion order; with more, the order would depend on their hashes and could
// not be written down here. Walking past the last key gives undefined.
TEST_F(DsContainers, MapKeyWalk)
{
    Run({
        {"one bucket keeps insertion order", F_DsMapCreate, {Rv(1)}, R(0), ""},
        {"x", F_DsMapAdd, {Rv(0), Sv("x"), Rv(1)}, R(1), ""},
        {"y", F_DsMapAdd, {Rv(0), Sv("y"), Rv(2)}, R(1), ""},
        {"first", F_DsMapFindFirst, {Rv(0)}, Str("x"), ""},
        {"next", F_DsMapFindNext, {Rv(0), Sv("x")}, Str("y"), ""},
        {"next of last", F_DsMapFindNext, {Rv(0), Sv("y")}, Undef(), ""},
        {"previous", F_DsMapFindPrevious, {Rv(0), Sv("y")}, Str("x"), ""},
        {"last", F_DsMapFindLast, {Rv(0)}, Str("y"), ""},
        {"size 0 is refused but a map is made", F_DsMapCreate, {Rv(0)}, R(1),
         "ds_map_create: the size must be between 1 and 1048576"},
        {"negative size", F_DsMapCreate, {Rv(-8)}, R(2), "ds_map_create: the size must be between 1 and 1048576"},
    });
    // The refused size 0 must have been replaced by the default, since the map was created in
    // spite of the report.
    EXPECT_EQ(DsMap_Get(1)->BucketCount(), CDS_Map::kDefaultBuckets);
}

// The nested id must be a number naming a live container: the string "3" is refused although list
// 3 exists. Adding list 2 under a key in use returns 0 and must not take ownership, so destroying
// the outer map removes list 3 and map 1 but leaves list 2. A bad outer id has a different report
// from a bad nested one.
TEST_F(DsContainers, MapNestedAdds)
{
    Run({
        {"map", F_DsMapCreate, {}, R(0), ""},
        {"inner map", F_DsMapCreate, {}, R(1), ""},
        {"list 0", F_DsListCreate, {}, R(0), ""},
        {"list 1", F_DsListCreate, {}, R(1), ""},
        {"list 2", F_DsListCreate, {}, R(2), ""},
        {"list 3", F_DsListCreate, {}, R(3), ""},
        {"string is no list id", F_DsMapAddList, {Rv(0), Sv("l"), Sv("3")}, R(0), "Invalid list index for value"},
        {"add list", F_DsMapAddList, {Rv(0), Sv("l"), Rv(3)}, R(1), ""},
        {"add list again", F_DsMapAddList, {Rv(0), Sv("l"), Rv(2)}, R(0), ""},
        {"destroy inner", F_DsMapDestroy, {Rv(1)}, R(0), ""},
        {"destroyed map", F_DsMapAddMap, {Rv(0), Sv("m"), Rv(1)}, R(0), "Invalid map index for value"},
        {"inner again", F_DsMapCreate, {}, R(1), ""},
        {"replace_map new key", F_DsMapReplaceMap, {Rv(0), Sv("m"), Rv(1)}, R(0), ""},
        {"replace_map old key", F_DsMapReplaceMap, {Rv(0), Sv("m"), Rv(1)}, R(1), ""},
        {"found plain", F_DsMapFindValue, {Rv(0), Sv("m")}, R(1), ""},
        {"replace_list bad", F_DsMapReplaceList, {Rv(0), Sv("l"), Rv(40)}, R(0), "Invalid list index for value"},
        {"bad map id", F_DsMapAddList, {Rv(5), Sv("l"), Rv(3)}, R(0), kMissing},
        {"destroy outer", F_DsMapDestroy, {Rv(0)}, R(0), ""},
        {"its list went", F_DsExists, {Rv(3), Rv(2)}, R(0), ""},
        {"its map went", F_DsExists, {Rv(1), Rv(1)}, R(0), ""},
        {"other list stays", F_DsExists, {Rv(2), Rv(2)}, R(1), ""},
    });
    // Destroying maps empties their slots but does not shrink the slot array, which still covers
    // ids 0 and 1.
    EXPECT_EQ(g_DsMaps.slots.size() >= 2, true);
}

// Map 1 is the destination throughout. Text of a different kind empties a map without a report, so
// the legacy text that follows is read into an empty map and its entry cannot be left over from
// the copy.
TEST_F(DsContainers, MapCopyAndText)
{
    Run({
        {"map", F_DsMapCreate, {}, R(0), ""},
        {"copy", F_DsMapCreate, {}, R(1), ""},
        {"add", F_DsMapAdd, {Rv(0), Sv("k"), Sv("v")}, R(1), ""},
        {"copy", F_DsMapCopy, {Rv(1), Rv(0)}, R(0), ""},
        {"copied", F_DsMapFindValue, {Rv(1), Sv("k")}, Str("v"), ""},
        {"read a stack text empties", F_DsMapRead, {Rv(1), Sv("6600000000000000")}, R(0), ""},
        {"emptied", F_DsMapSize, {Rv(1)}, R(0), ""},
        {"legacy text", F_DsMapRead, {Rv(1), Sv("3:6B6579:76")}, R(0), ""},
        {"legacy entry", F_DsMapFindValue, {Rv(1), Sv("key")}, Str("v"), ""},
    });
}

// Values are pushed and enqueued from left to right, so 3 ends on top of the stack and 1 at the
// head of the queue. Popping an empty stack gives undefined without a report. The queue copy has
// size 2 because 1 was dequeued before it was made.
TEST_F(DsContainers, StackAndQueue)
{
    Run({
        {"stack", F_DsStackCreate, {}, R(0), ""},
        {"push", F_DsStackPush, {Rv(0), Rv(1), Rv(2), Rv(3)}, R(0), ""},
        {"top", F_DsStackTop, {Rv(0)}, R(3), ""},
        {"pop 3", F_DsStackPop, {Rv(0)}, R(3), ""},
        {"pop 2", F_DsStackPop, {Rv(0)}, R(2), ""},
        {"pop 1", F_DsStackPop, {Rv(0)}, R(1), ""},
        {"pop empty", F_DsStackPop, {Rv(0)}, Undef(), ""},
        {"queue", F_DsQueueCreate, {}, R(0), ""},
        {"enqueue", F_DsQueueEnqueue, {Rv(0), Rv(1), Rv(2), Rv(3)}, R(0), ""},
        {"head", F_DsQueueHead, {Rv(0)}, R(1), ""},
        {"tail", F_DsQueueTail, {Rv(0)}, R(3), ""},
        {"dequeue", F_DsQueueDequeue, {Rv(0)}, R(1), ""},
        {"head after", F_DsQueueHead, {Rv(0)}, R(2), ""},
        {"copy by rounded source", F_DsQueueCreate, {}, R(1), ""},
        {"copy", F_DsQueueCopy, {Rv(1), Rv(0.4)}, R(0), ""},
        {"copied size", F_DsQueueSize, {Rv(1)}, R(2), ""},
        {"write", F_DsQueueWrite, {Rv(99)}, R(0), kMissing},
    });
}

// The third argument switches on the legacy form. Without it the same text is refused quietly, and
// the queue keeps its contents, where a map that is given unsuitable text is emptied.
TEST_F(DsContainers, QueueReadWithLegacyFlagOnlyWithThreeArguments)
{
    // id 202, tail 1, head 0, capacity 1, then one legacy record (kind 0, 2.5, "")
    const char* legacyText = "CA00000001000000000000000100000000000000000000000000044000000000";
    // ds_queue_head does not remove what it returns, so 2.5 is still queued when the second read
    // is tried and the last step can show that it survived.
    Run({
        {"queue", F_DsQueueCreate, {}, R(0), ""},
        {"read as legacy", F_DsQueueRead, {Rv(0), Sv(legacyText), Rv(1)}, R(0), ""},
        {"legacy value", F_DsQueueHead, {Rv(0)}, R(2.5), ""},
        {"same text without the flag is refused", F_DsQueueRead, {Rv(0), Sv(legacyText)}, R(0), ""},
        {"unchanged", F_DsQueueHead, {Rv(0)}, R(2.5), ""},
    });
}

// The value comes before its priority. With a at 5, b at 1 and c at 9, b is the minimum and c the
// maximum; moving a to 0 makes it the next one delete_min removes, then delete_max takes c and b
// is left. On an empty queue delete_min gives 0 but find_min gives undefined, so the two cannot
// share one empty-case result.
TEST_F(DsContainers, PriorityBuiltins)
{
    Run({
        {"priority", F_DsPriorityCreate, {}, R(0), ""},
        {"delete_min of empty is 0", F_DsPriorityDeleteMin, {Rv(0)}, R(0), ""},
        {"find_min of empty", F_DsPriorityFindMin, {Rv(0)}, Undef(), ""},
        {"add a", F_DsPriorityAdd, {Rv(0), Sv("a"), Rv(5)}, R(0), ""},
        {"add b", F_DsPriorityAdd, {Rv(0), Sv("b"), Rv(1)}, R(0), ""},
        {"add c", F_DsPriorityAdd, {Rv(0), Sv("c"), Rv(9)}, R(0), ""},
        {"min", F_DsPriorityFindMin, {Rv(0)}, Str("b"), ""},
        {"max", F_DsPriorityFindMax, {Rv(0)}, Str("c"), ""},
        {"priority of a", F_DsPriorityFindPriority, {Rv(0), Sv("a")}, R(5), ""},
        {"priority of absent", F_DsPriorityFindPriority, {Rv(0), Sv("q")}, Undef(), ""},
        {"change", F_DsPriorityChangePriority, {Rv(0), Sv("a"), Rv(0)}, R(0), ""},
        {"delete_min", F_DsPriorityDeleteMin, {Rv(0)}, Str("a"), ""},
        {"delete_max", F_DsPriorityDeleteMax, {Rv(0)}, Str("c"), ""},
        {"delete value", F_DsPriorityDeleteValue, {Rv(0), Sv("b")}, R(0), ""},
        {"empty", F_DsPriorityEmpty, {Rv(0)}, R(1), ""},
        {"write by rounded id", F_DsPriorityWrite, {Rv(0.4)}, Str("F601000000000000"), ""},
        {"destroy", F_DsPriorityDestroy, {Rv(0)}, R(0), ""},
        {"destroy again", F_DsPriorityDestroy, {Rv(0)}, R(0), kMissing},
    });
}


// Runs the forms that the other tests leave out, mostly with two containers of a kind: 0 holds the
// data, and 1 is filled by copy or read, checked and cleared, so that a later step cannot pass on
// old contents.
TEST_F(DsContainers, CommonFormsOfStacksQueuesPrioritiesAndMaps)
{
    // The stack text is written as two adjacent literals, which the compiler joins, and the string
    // expected from write is the one given to read. Shuffling has no predictable order, so only
    // the size of 3 is checked. Loading from a buffer that does not exist gives -1 without a
    // report.
    Run({
        {"stack", F_DsStackCreate, {}, R(0), ""},
        {"stack copy", F_DsStackCreate, {}, R(1), ""},
        {"push", F_DsStackPush, {Rv(0), Rv(1), Sv("two")}, R(0), ""},
        {"size", F_DsStackSize, {Rv(0)}, R(2), ""},
        {"write", F_DsStackWrite, {Rv(0)}, Str("66000000020000000000000000000000" "0000F03F010000000300000074776F"),
         ""},
        {"read", F_DsStackRead, {Rv(1), Sv("66000000020000000000000000000000" "0000F03F010000000300000074776F")},
         R(0), ""},
        {"read top", F_DsStackTop, {Rv(1)}, Str("two"), ""},
        {"clear", F_DsStackClear, {Rv(1)}, R(0), ""},
        {"empty", F_DsStackEmpty, {Rv(1)}, R(1), ""},
        {"copy", F_DsStackCopy, {Rv(1), Rv(0)}, R(0), ""},
        {"copied", F_DsStackEmpty, {Rv(1)}, R(0), ""},
        {"copy from missing", F_DsStackCopy, {Rv(1), Rv(5)}, R(0), kMissing},
        {"queue", F_DsQueueCreate, {}, R(0), ""},
        {"enqueue", F_DsQueueEnqueue, {Rv(0), Rv(1)}, R(0), ""},
        {"queue empty", F_DsQueueEmpty, {Rv(0)}, R(0), ""},
        {"queue clear", F_DsQueueClear, {Rv(0)}, R(0), ""},
        {"queue empty after", F_DsQueueEmpty, {Rv(0)}, R(1), ""},
        {"queue destroy", F_DsQueueDestroy, {Rv(0)}, R(0), ""},
        {"queue destroy again", F_DsQueueDestroy, {Rv(0)}, R(0), kMissing},
        {"priority", F_DsPriorityCreate, {}, R(0), ""},
        {"priority 1", F_DsPriorityCreate, {}, R(1), ""},
        {"add", F_DsPriorityAdd, {Rv(0), Sv("v"), Rv(2)}, R(0), ""},
        {"priority size", F_DsPrioritySize, {Rv(0)}, R(1), ""},
        {"priority copy", F_DsPriorityCopy, {Rv(1), Rv(0)}, R(0), ""},
        {"copied min", F_DsPriorityFindMin, {Rv(1)}, Str("v"), ""},
        {"priority clear", F_DsPriorityClear, {Rv(1)}, R(0), ""},
        {"cleared size", F_DsPrioritySize, {Rv(1)}, R(0), ""},
        {"priority read", F_DsPriorityRead, {Rv(1), Sv("F601000001000000000000000000000000000040010000000100000076")},
         R(0), ""},
        {"read min", F_DsPriorityFindMin, {Rv(1)}, Str("v"), ""},
        {"map", F_DsMapCreate, {}, R(0), ""},
        {"map empty", F_DsMapEmpty, {Rv(0)}, R(1), ""},
        {"map write", F_DsMapWrite, {Rv(0)}, Str("9201000000000000"), ""},
        {"secure buffer without a buffer", F_DsMapSecureLoadBuffer, {Rv(0)}, R(-1), ""},
        {"list", F_DsListCreate, {}, R(0), ""},
        {"add", F_DsListAdd, {Rv(0), Rv(1), Rv(2), Rv(3)}, R(0), ""},
        {"shuffle", F_DsListShuffle, {Rv(0)}, R(0), ""},
        {"shuffled size", F_DsListSize, {Rv(0)}, R(3), ""},
        {"shuffle of bad id", F_DsListShuffle, {Rv(4)}, R(0), kMissing},
    });
}

}  // namespace
