// Layout of the script value: stack layouts and array rows depend on it.
#include <gtest/gtest.h>

#include <cstddef>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "core/rvalue.h"

// Pins the size and field offsets of RValue, the masking of marks in its kind, and the delivery of
// formatted error text to an installed hook.
TEST(RValueLayout, IsSixteenBytesWithPayloadFirst)
{
    EXPECT_EQ(sizeof(RValue), 16u);
    EXPECT_EQ(offsetof(RValue, flags), 8u);
    EXPECT_EQ(offsetof(RValue, kind), 12u);
}

TEST(RValueLayout, KindIgnoresDataStructureMarks)
{
    RValue v = RValue_Real(3);
    v.kind |= KIND_MARK_DS_MAP;
    EXPECT_EQ(RValue_Kind(v), VALUE_REAL);
    EXPECT_TRUE(RValue_NeedsFree(RValue_Real(1)));
    EXPECT_FALSE(RValue_NeedsFree(RValue_Undefined()));
}

// The handler lambda captures nothing, so the text it receives has to land in a variable with
// static storage.
static std::string s_lastError;
TEST(ErrorHook, InstalledHandlerReceivesFormattedText)
{
    Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, [](const char* m) { s_lastError = m; }, "script");
    VM_BuiltinError("%s argument %d incorrect type", "abs", 1);
    Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
    EXPECT_EQ(s_lastError, "abs argument 1 incorrect type");
}
