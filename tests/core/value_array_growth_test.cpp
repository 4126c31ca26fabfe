// Array rows grown element by element: exact visible length, values kept
// across block growth, and gaps that read as the real 0.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/memory_manager.h"
#include "core/rvalue.h"

namespace {

struct GrowthCase {
    const char* name;
    int32_t fill;  ///< elements written one at a time from index 0
    int32_t gap;   ///< then one element written this far past the end
};

class ValueArrayGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(ValueArrayGrowth, LengthValuesAndGapsStayExact)
{
    const GrowthCase& c = GetParam();
    RValue a = RValue_Undefined();
    for (int32_t i = 0; i < c.fill; ++i) {
        RValue v = RValue_Real(i * 2.0 + 1);
        RValue_Set(&a, &v, i);
        ASSERT_EQ(a.pRefArray->rows[0].length, i + 1);
    }
    int32_t last = c.fill + c.gap;
    RValue v = RValue_Real(-5);
    RValue_Set(&a, &v, last);
    ASSERT_EQ(a.pRefArray->rows[0].length, last + 1);
    for (int32_t i = 0; i <= last; ++i) {
        RValue out = RValue_Undefined();
        ASSERT_TRUE(RValue_ArrayGet(&out, &a, i));
        double expect = i < c.fill ? i * 2.0 + 1 : i == last ? -5.0 : 0.0;
        ASSERT_EQ(RValue_Kind(out), VALUE_REAL) << i;
        ASSERT_EQ(out.val, expect) << i;
    }
    RValue_Clear(&a);
}

INSTANTIATE_TEST_SUITE_P(Rows, ValueArrayGrowth,
                         ::testing::Values(GrowthCase{"one_then_next", 1, 0}, GrowthCase{"power_of_two_edge", 64, 0},
                                           GrowthCase{"gap_inside_block", 33, 10}, GrowthCase{"gap_past_block", 100, 300},
                                           GrowthCase{"long_row", 20000, 5}),
                         [](const ::testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.name); });

TEST(ValueArrayGrowthLock, AppendWithRoomInTheBlockTakesNoAllocatorLock)
{
    // Three appends leave room for a fourth in the row's block. While another
    // thread holds the allocator's lock, that fourth append must still finish.
    RValue a = RValue_Undefined();
    for (int32_t i = 0; i < 3; ++i) {
        RValue v = RValue_Real(i);
        RValue_Set(&a, &v, i);
    }
    std::atomic<bool> locked{false}, release{false};
    std::thread holder([&] {
        MemoryManager_Lock();
        locked = true;
        while (!release)
            std::this_thread::yield();
        MemoryManager_Unlock();
    });
    while (!locked)
        std::this_thread::yield();
    auto append = std::async(std::launch::async, [&] {
        RValue v = RValue_Real(3);
        RValue_Set(&a, &v, 3);
    });
    bool finished = append.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    release = true;
    append.wait();
    holder.join();
    EXPECT_TRUE(finished);
    ASSERT_EQ(a.pRefArray->rows[0].length, 4);
    RValue out = RValue_Undefined();
    ASSERT_TRUE(RValue_ArrayGet(&out, &a, 3));
    EXPECT_EQ(out.val, 3.0);
    RValue_Clear(&a);
}

}  // namespace
