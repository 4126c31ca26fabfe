// The virtual-key built-ins over the 128 button slots: handles, the slot
// fields they set, the argument and handle checks, and a full table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/virtual_buttons.h"
#include "script/builtins_test_util.h"
#include "input/builtins/virtual_key_builtins.h"

using namespace builtin_test;

namespace {

// Each test starts and ends on a freshly created table, so the first add in a test can expect
// handle 1 and a table filled by one test does not carry over into the next.
class VirtualKeyBuiltinTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        VirtualKey_RegisterFunctions();
        IO_CreateVirtualButtons();
    }
    void TearDown() override
    {
        IO_CreateVirtualButtons();
        BuiltinTest::TearDown();
    }
};

TEST_F(VirtualKeyBuiltinTest, AddFillsTheFirstFreeSlotAndReturnsItsHandle)
{
    // A handle is the slot index plus one, so slot 0 answers 1. Fractions are dropped before the
    // edges are worked out: right is 10 + 30 = 40, while 10.9 + 30.7 would have given 41.
    EXPECT_EQ(CallReal("virtual_key_add", {Num(10.9), Num(20), Num(30.7), Num(40), Num(65.6)}), 1);
    const VirtualButton* b = IO_GetVirtualButton(0);
    EXPECT_EQ(b->flags, VIRTUAL_BUTTON_ACTIVE);
    EXPECT_EQ(b->x, 10);
    EXPECT_EQ(b->y, 20);
    EXPECT_EQ(b->w, 30);
    EXPECT_EQ(b->h, 40);
    EXPECT_EQ(b->right, 40);
    EXPECT_EQ(b->bottom, 60);
    EXPECT_EQ(b->key, 65);
    EXPECT_EQ(b->button, 0);
    // The second name works on the same table, so it takes slot 1 and answers 2.
    EXPECT_EQ(CallReal("Quova_AddVirtualKey", {Num(0), Num(0), Num(1), Num(1), Num(32)}), 2);

    EXPECT_EQ(CallReal("virtual_key_show", {Num(2)}), 0);
    EXPECT_EQ(IO_GetVirtualButton(1)->flags, VIRTUAL_BUTTON_ACTIVE | VIRTUAL_BUTTON_VISIBLE);
    // Hiding clears the visible bit alone; the slot stays active and keeps its handle.
    CallReal("virtual_key_hide", {Num(2)});
    EXPECT_EQ(IO_GetVirtualButton(1)->flags, VIRTUAL_BUTTON_ACTIVE);

    CallReal("virtual_key_delete", {Num(1)});
    EXPECT_EQ(IO_GetVirtualButton(0)->flags, 0);
    // Slot 0 is free again while slot 1 is still in use, so the search from the start hands out
    // handle 1 a second time.
    EXPECT_EQ(CallReal("virtual_key_add", {Num(1), Num(2), Num(3), Num(4), Num(66)}), 1);
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(VirtualKeyBuiltinTest, BadCallsReportAndChangeNothing)
{
    CallReal("virtual_key_add", {Num(5), Num(5), Num(5), Num(5), Num(65)});
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // Valid handles run from 1 to 128, so 0 and 129 lie just outside, and 1e12 is also past the
    // range of a 32-bit integer. The string "1" is refused, not converted.
    const Case cases[] = {
        {"virtual_key_add", {Num(1), Num(2), Num(3), Num(4)}, "Illegal argument count"},
        {"virtual_key_add", {Str("1"), Num(2), Num(3), Num(4), Num(5)}, "Illegal argument type"},
        {"virtual_key_delete", {Num(0)}, "Illegal virtual key handle"},
        {"virtual_key_delete", {Num(129)}, "Illegal virtual key handle"},
        {"virtual_key_delete", {Num(-3)}, "Illegal virtual key handle"},
        {"virtual_key_delete", {Str("1")}, "Illegal argument"},
        {"virtual_key_delete", {}, "Illegal argument count"},
        {"virtual_key_show", {Num(1e12)}, "Illegal virtual key handle"},
        {"virtual_key_hide", {Num(1), Num(2)}, "Illegal argument count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.message);
        std::vector<RValue> args = c.args;
        RValue r = CallWith(c.name, args.data(), static_cast<int>(args.size()));
        for (RValue& v : args)
            RValue_Clear(&v);
        EXPECT_EQ(r.val, 0);
        EXPECT_NE(TakeReport().find(c.message), std::string::npos);
        // Slot 0 still active and slot 1 still free show that no failed call deleted, showed or
        // added a button.
        EXPECT_EQ(IO_GetVirtualButton(0)->flags, VIRTUAL_BUTTON_ACTIVE);
        EXPECT_EQ(IO_GetVirtualButton(1)->flags, 0);
    }
}

TEST_F(VirtualKeyBuiltinTest, AFullTableGivesNoHandleWithoutAReport)
{
    for (int i = 1; i <= VIRTUAL_BUTTON_COUNT; ++i)
        ASSERT_EQ(CallReal("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(65)}), i);
    // Zero can stand for "no slot" because handles start at 1.
    EXPECT_EQ(CallReal("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(65)}), 0);
    EXPECT_EQ(TakeReport(), "");
    // Handle 128 is the last slot, index 127, so the next add has to search the table to its very
    // end.
    CallReal("virtual_key_delete", {Num(128)});
    EXPECT_EQ(CallReal("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(65)}), 128);
}

}  // namespace
