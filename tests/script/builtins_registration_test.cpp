// The family's registration: function indices follow the fixed order, with
// the registered argument counts and flags.
#include "builtins_test_util.h"

using namespace builtin_test;

namespace {

// Checks that the built-ins land at fixed indices with the expected argument counts and flags. The
// fixture clears the registry and registers only this family before the test, so indices start at
// 0. The table samples the order at chosen points, which makes an inserted, removed or moved
// function show up as a shifted index.
class Registration : public BuiltinTest {};

}  // namespace

TEST_F(Registration, OrderCountsAndFlags)
{
    // The last index in the table is 107, so a total of 108 leaves no function after it.
    EXPECT_EQ(Function_GetCount(), 108);
    struct Case {
        const char* name;
        int32_t index;
        int32_t argCount;
        uint8_t flag;
    } cases[] = {
        {"is_bool", 0, 1, 0},
        {"is_matrix", 10, 1, 0},
        {"array_length_1d", 11, 1, 0},
        {"array_get_2D", 18, 2, 0},
        {"array_set_2D_post", 21, 3, 0},
        {"random", 22, 1, 0},
        {"random_get_seed", 28, 0, 0},
        {"randomize", 29, 0, 0},
        {"abs", 30, 1, 0},
        {"arctan2", 48, 2, 0},
        {"logn", 59, 2, 0},
        {"min", 60, -1, 0},
        {"choose", 66, -1, 0},
        {"clamp", 67, 3, 1},
        {"lerp", 68, 3, 1},
        {"real", 69, 1, 0},
        {"string_format", 73, 3, 0},
        {"ord", 76, 1, 0},
        {"string_length", 77, 1, 0},
        {"string_count", 95, 2, 0},
        {"point_distance", 96, 4, 0},
        {"dot_product_3d_normalised", 104, 6, 0},
        {"math_set_epsilon", 105, 1, 0},
        {"math_get_epsilon", 106, 0, 0},
        {"angle_difference", 107, 1, 0},
    };
    for (const Case& c : cases) {
        int32_t index = -1;
        // Stops the test on an unknown name, before index -1 reaches the lookups below.
        ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(Function_GetArgCount(index), c.argCount) << c.name;
        EXPECT_EQ(Function_GetEntryRecord(index)->flag, c.flag) << c.name;
    }
}
