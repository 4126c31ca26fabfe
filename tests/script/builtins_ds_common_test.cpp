// The ds_* family as a whole: registration order and counts, id reuse, the
// bad-id rules, ds_exists, rounding ids, and the grid-accessor switch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builtins_ds_support.h"
#include "script/function_registry.h"

namespace {

using namespace ds_test;

// Expected registration order (name, registered argument count).
const std::vector<std::pair<const char*, int32_t>> kOrder = {
    {"ds_set_precision", 1}, {"ds_exists", 2}, {"ds_stack_create", 0}, {"ds_stack_destroy", 1},
    {"ds_stack_clear", 1}, {"ds_stack_copy", 2}, {"ds_stack_size", 1}, {"ds_stack_empty", 1},
    {"ds_stack_push", -1}, {"ds_stack_pop", 1}, {"ds_stack_top", 1}, {"ds_stack_write", 1},
    {"ds_stack_read", 2}, {"ds_queue_create", 0}, {"ds_queue_destroy", 1}, {"ds_queue_clear", 1},
    {"ds_queue_copy", 2}, {"ds_queue_size", 1}, {"ds_queue_empty", 1}, {"ds_queue_enqueue", -1},
    {"ds_queue_dequeue", 1}, {"ds_queue_head", 1}, {"ds_queue_tail", 1}, {"ds_queue_write", 1},
    {"ds_queue_read", 2}, {"ds_list_create", 0}, {"ds_list_destroy", 1}, {"ds_list_clear", 1},
    {"ds_list_copy", 2}, {"ds_list_size", 1}, {"ds_list_empty", 1}, {"ds_list_add", -1},
    {"ds_list_insert", 3}, {"ds_list_replace", 3}, {"ds_list_delete", 2}, {"ds_list_find_index", 2},
    {"ds_list_find_value", 2}, {"ds_list_mark_as_list", 2}, {"ds_list_mark_as_map", 2}, {"ds_list_sort", 2},
    {"ds_list_shuffle", 1}, {"ds_list_write", 1}, {"ds_list_read", 2}, {"ds_list_set", 3},
    {"ds_list_set_post", 3}, {"ds_list_set_pre", 3}, {"ds_map_create", 0}, {"ds_map_destroy", 1},
    {"ds_map_clear", 1}, {"ds_map_copy", 2}, {"ds_map_size", 1}, {"ds_map_empty", 1},
    {"ds_map_add", 3}, {"ds_map_set", 3}, {"ds_map_set_pre", 3}, {"ds_map_set_post", 3},
    {"ds_map_add_list", 3}, {"ds_map_add_map", 3}, {"ds_map_replace", 3}, {"ds_map_replace_list", 3},
    {"ds_map_replace_map", 3}, {"ds_map_delete", 2}, {"ds_map_exists", 2}, {"ds_map_find_value", 2},
    {"ds_map_find_previous", 2}, {"ds_map_find_next", 2}, {"ds_map_find_first", 1}, {"ds_map_find_last", 1},
    {"ds_map_write", 1}, {"ds_map_read", 2}, {"ds_map_secure_save", 2}, {"ds_map_secure_load", 1},
    {"ds_map_secure_load_buffer", 1}, {"ds_priority_create", 0}, {"ds_priority_destroy", 1},
    {"ds_priority_clear", 1}, {"ds_priority_copy", 2}, {"ds_priority_size", 1}, {"ds_priority_empty", 1},
    {"ds_priority_add", 3}, {"ds_priority_change_priority", 3}, {"ds_priority_find_priority", 2},
    {"ds_priority_delete_value", 2}, {"ds_priority_delete_min", 1}, {"ds_priority_find_min", 1},
    {"ds_priority_delete_max", 1}, {"ds_priority_find_max", 1}, {"ds_priority_write", 1},
    {"ds_priority_read", 2}, {"ds_grid_create", 2}, {"ds_grid_destroy", 1}, {"ds_grid_copy", 2},
    {"ds_grid_resize", 3}, {"ds_grid_width", 1}, {"ds_grid_height", 1}, {"ds_grid_clear", 2},
    {"ds_grid_set", 4}, {"ds_grid_set_pre", 4}, {"ds_grid_set_post", 4}, {"ds_grid_add", 4},
    {"ds_grid_multiply", 4}, {"ds_grid_set_region", 6}, {"ds_grid_add_region", 6},
    {"ds_grid_multiply_region", 6}, {"ds_grid_set_disk", 5}, {"ds_grid_add_disk", 5},
    {"ds_grid_multiply_disk", 5}, {"ds_grid_set_grid_region", 8}, {"ds_grid_add_grid_region", 8},
    {"ds_grid_multiply_grid_region", 8}, {"ds_grid_get", 3}, {"ds_grid_get_sum", 5}, {"ds_grid_get_max", 5},
    {"ds_grid_get_min", 5}, {"ds_grid_get_mean", 5}, {"ds_grid_get_disk_sum", 4}, {"ds_grid_get_disk_max", 4},
    {"ds_grid_get_disk_min", 4}, {"ds_grid_get_disk_mean", 4}, {"ds_grid_value_exists", 6},
    {"ds_grid_value_x", 6}, {"ds_grid_value_y", 6}, {"ds_grid_value_disk_exists", 5},
    {"ds_grid_value_disk_x", 5}, {"ds_grid_value_disk_y", 5}, {"ds_grid_shuffle", 1}, {"ds_grid_write", 1},
    {"ds_grid_read", 2}, {"ds_grid_sort", 3},
};

// Index of the first ds_* entry, registering the family when nobody has yet.
int32_t FirstDsIndex()
{
    int32_t index = -1;
    // Looking the name up first keeps the family from being registered a second time when an
    // earlier test in the same process has already done it, so the tests can run in any order.
    if (!Function_Find("ds_set_precision", &index)) {
        // The count is read before the registration adds its entries, so it is the index that the
        // first new entry gets. With 40 entries already in the table, ds_set_precision lands at
        // 40.
        index = Function_GetCount();
        InitDataStructuresFunctions();
    }
    return index;
}

// Position of a name in kOrder, which is also its offset from FirstDsIndex(): ds_exists gives 1,
// ds_stack_create gives 2. An unknown name gives -1, and callers add the result unchecked, so a
// misspelt name would select the entry just before the family.
int32_t OrderIndex(const char* name)
{
    for (size_t i = 0; i < kOrder.size(); ++i)
        if (std::strcmp(kOrder[i].first, name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// A step given to Run holds a label, a function, its arguments, the expected result and the
// expected report, with "" for no report. Steps build on each other, and the first create of a
// kind in a test expects id 0, so the registries have to be empty when a test begins.
class DsFamily : public DsBuiltinTest {};

// Entries are compared by position, so inserting, removing or swapping a single registration fails
// from that point on. A count of -1 is expected for ds_stack_push, ds_queue_enqueue and
// ds_list_add, which take a varying number of values.
TEST_F(DsFamily, RegistersEveryBuiltinInOrderWithFlagOne)
{
    int32_t first = FirstDsIndex();
    SetUp();  // registration installed the real reporter; capture again
    for (size_t i = 0; i < kOrder.size(); ++i) {
        const BuiltinFunctionEntry* e = Function_GetEntryRecord(first + static_cast<int32_t>(i));
        // A fatal assertion, because the next checks dereference the entry.
        ASSERT_NE(e, nullptr) << kOrder[i].first;
        EXPECT_STREQ(e->name, kOrder[i].first) << i;
        EXPECT_EQ(e->argCount, kOrder[i].second) << kOrder[i].first;
        EXPECT_EQ(e->flag, 1) << kOrder[i].first;
    }
    // The loop does not look at function pointers, so one entry is checked here. It expects the
    // checked accessor, which depends on the grid switch being in its checked state.
    EXPECT_EQ(Function_GetEntryRecord(first + OrderIndex("ds_grid_get"))->function, F_DsGridGet);
}

// Both entry pointers are fetched once and read again after each switch, so the switch has to
// change the registered entries in place rather than add new ones.
TEST_F(DsFamily, ReleaseModeRebindsBothGridAccessors)
{
    int32_t first = FirstDsIndex();
    SetUp();
    const BuiltinFunctionEntry* set = Function_GetEntryRecord(first + OrderIndex("ds_grid_set"));
    const BuiltinFunctionEntry* get = Function_GetEntryRecord(first + OrderIndex("ds_grid_get"));
    // Confirms that the offsets hit the intended entries before their function pointers are
    // compared.
    ASSERT_STREQ(set->name, "ds_grid_set");
    ASSERT_STREQ(get->name, "ds_grid_get");
    DsGrid_SelectAccessors(false);
    EXPECT_EQ(set->function, F_DsGridSetUnchecked);
    EXPECT_EQ(get->function, F_DsGridGetUnchecked);
    // Switching back tests the other direction and also leaves the checked accessors bound for
    // tests that run later in the same process.
    DsGrid_SelectAccessors(true);
    EXPECT_EQ(set->function, F_DsGridSet);
    EXPECT_EQ(get->function, F_DsGridGet);
}

const std::string kMissing = DS_MSG_NO_INDEX;

// With stacks 0, 1 and 2 made, destroying 1 opens a gap that the next create fills; only then does
// the registry go on to 3. Each kind numbers its own ids. A second destroy of a stack reports,
// while a list id that was once issued stays quiet when its slot is empty, and only an id outside
// the issued range reports.
TEST_F(DsFamily, IdsAreReusedLowestFirst)
{
    Run({
        {"stack 0", F_DsStackCreate, {}, R(0), ""},
        {"stack 1", F_DsStackCreate, {}, R(1), ""},
        {"stack 2", F_DsStackCreate, {}, R(2), ""},
        {"destroy 1", F_DsStackDestroy, {Rv(1)}, R(0), ""},
        {"reuses 1", F_DsStackCreate, {}, R(1), ""},
        {"then grows to 3", F_DsStackCreate, {}, R(3), ""},
        {"list 0 is not stack 0", F_DsListCreate, {}, R(0), ""},
        {"destroy stack 3", F_DsStackDestroy, {Rv(3)}, Any(), ""},
        {"stack destroyed twice reports", F_DsStackDestroy, {Rv(3)}, Any(), kMissing},
        {"list destroy", F_DsListDestroy, {Rv(0)}, Any(), ""},
        {"list destroyed twice is quiet", F_DsListDestroy, {Rv(0)}, Any(), ""},
        {"list destroy out of range reports", F_DsListDestroy, {Rv(9)}, Any(), kMissing},
        {"map destroy out of range reports", F_DsMapDestroy, {Rv(-1)}, Any(), kMissing},
    });
}

// Ids 0 to 16 are handed out over separate Run calls, so the registry must persist between them.
// The seventeenth needs more than sixteen slots; capacity then reads 32 while count stays at the
// 17 slots in use.
TEST_F(DsFamily, SeventeenthContainerGrowsTheRegistryAndIdsStayDense)
{
    for (int i = 0; i < 17; ++i)
        Run({{"queue", F_DsQueueCreate, {}, R(i), ""}});
    EXPECT_EQ(g_DsQueues.capacity, 32);
    EXPECT_EQ(g_DsQueues.count, 17);
}

// Three lists exist, so 3 is the first id out of range. Most calls here truncate the id, but
// ds_list_set_pre rounds it: 2.7 means list 2 for ds_list_size and the missing list 3 for
// ds_list_set_pre. List 2 already holds the 5 added through the string id, and set_pre at index 0
// replaces it with 9. Adding to the live list 0 without a value gives the same report as a bad id,
// while enqueue stays quiet.
TEST_F(DsFamily, BadIdsReportAndLeaveTheResult)
{
    Run({
        {"list", F_DsListCreate, {}, R(0), ""},
        {"list", F_DsListCreate, {}, R(1), ""},
        {"list", F_DsListCreate, {}, R(2), ""},
        {"size -1", F_DsListSize, {Rv(-1)}, R(0), kMissing},
        {"size at count", F_DsListSize, {Rv(3)}, R(0), kMissing},
        {"destroy 1", F_DsListDestroy, {Rv(1)}, R(0), ""},
        {"size of destroyed", F_DsListSize, {Rv(1)}, R(0), kMissing},
        {"string id", F_DsListAdd, {Sv("2"), Rv(5)}, R(0), ""},
        {"string id names list 2", F_DsListSize, {Sv("2")}, R(1), ""},
        {"2.7 truncates to 2", F_DsListSize, {Rv(2.7)}, R(1), ""},
        {"2.7 rounds to 3 in set_pre", F_DsListSetPre, {Rv(2.7), Rv(0), Rv(1)}, R(0), kMissing},
        {"2.4 rounds to 2 in set_pre", F_DsListSetPre, {Rv(2.4), Rv(0), Rv(9)}, R(9), ""},
        {"copy from missing", F_DsListCopy, {Rv(0), Rv(1)}, R(0), kMissing},
        {"add without value", F_DsListAdd, {Rv(0)}, R(0), kMissing},
        {"push without value", F_DsStackPush, {Rv(0)}, R(0), kMissing},
        {"queue", F_DsQueueCreate, {}, R(0), ""},
        {"enqueue without value is quiet", F_DsQueueEnqueue, {Rv(0)}, R(0), ""},
        {"wrong kind is the getter's error", F_DsListSize, {RValue_Undefined()}, Any(),
         "TYPE ds argument 1 incorrect type (5) expecting a Number (QVGI32)"},
    });
}

// The second argument selects the kind; the steps use 1 for maps and 2 for lists. Kinds 0 and 7
// answer 0 although id 0 names a live map, and a negative id also answers 0 where other built-ins
// would report it.
TEST_F(DsFamily, ExistsAnswersWithoutReporting)
{
    Run({
        {"map", F_DsMapCreate, {}, R(0), ""},
        {"map 1", F_DsMapCreate, {}, R(1), ""},
        {"destroy map 1", F_DsMapDestroy, {Rv(1)}, Any(), ""},
        {"live map", F_DsExists, {Rv(0), Rv(1)}, R(1), ""},
        {"destroyed map", F_DsExists, {Rv(1), Rv(1)}, R(0), ""},
        {"kind 7", F_DsExists, {Rv(0), Rv(7)}, R(0), ""},
        {"kind 0", F_DsExists, {Rv(0), Rv(0)}, R(0), ""},
        {"map 0 is no list", F_DsExists, {Rv(0), Rv(2)}, R(0), ""},
        {"negative id", F_DsExists, {Rv(-1), Rv(1)}, R(0), ""},
    });
}

// The values 1 and 1.4 differ by 0.4, too much for the default precision but within 0.5. The
// precision is passed as -0.5 and still widens the match, so its sign must not matter. The setting
// is not tied to one list, hence the last step that sets it back to 1e-8.
TEST_F(DsFamily, PrecisionChangesWhatSearchesMatch)
{
    Run({
        {"list", F_DsListCreate, {}, R(0), ""},
        {"add", F_DsListAdd, {Rv(0), Rv(1)}, Any(), ""},
        {"no match at default", F_DsListFindIndex, {Rv(0), Rv(1.4)}, R(-1), ""},
        {"precision", F_DsSetPrecision, {Rv(-0.5)}, Any(), ""},
        {"match within 0.5", F_DsListFindIndex, {Rv(0), Rv(1.4)}, R(0), ""},
        {"restore", F_DsSetPrecision, {Rv(1e-8)}, Any(), ""},
    });
}

// No step creates map 0, so the save also has to stay quiet about an id with no map behind it.
// Since map ids start at 0, a load result of -1 cannot be mistaken for one.
TEST_F(DsFamily, SecureMapFilesThatCannotBeWrittenOrFoundAreSilent)
{
    // Without a save folder nothing is written, and a missing file loads as -1.
    Run({
        {"save", F_DsMapSecureSave, {Rv(0), Sv("f")}, R(0), ""},
        {"load", F_DsMapSecureLoad, {Sv("f")}, R(-1), ""},
    });
}

}  // namespace
