// The constant table: built-in values, lookups in both case modes, asset
// names first in asset_get_index, game constants and shutdown.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/hook_table.h"
#include "core/message_box.h"
#include "script/constants.h"

namespace {

// Rebuilds the constant table before each fixture test and empties it afterwards, so game
// constants added by one test cannot reach the next. The asset hooks are reset as well, since one
// test installs its own finders. The tests look names up through Constant_Find, which ignores case
// and returns a pointer to the value, and Constant_ResolveName, which respects case, asks the
// assets first and fills a value of the caller's.
struct ConstantsTest : testing::Test {
    void SetUp() override
    {
        Constant_FreeAll();
        Constant_RegisterBuiltins();
    }
    void TearDown() override
    {
        Constant_FreeAll();
        Hooks_Reset(g_ConstantAssetHooks);
    }
};

TEST_F(ConstantsTest, BuiltinValues)
{
    EXPECT_EQ(Constant_Count(), 412);  // dll_cdecl and dll_stdcall come with the external calls
    struct Case { const char* name; double value; };
    const Case cases[] = {
        {"self", -1}, {"local", -7}, {"c_orange", 0x40A0FF}, {"c_silver", 0xC0C0C0},
        {"bm_inv_dest_colour", 10}, {"vk_f12", 123}, {"vk_numpad9", 105}, {"gp_axisrv", 32788},
        {"ev_joystick1_button8", 28}, {"ev_joystick2_button1", 36}, {"ev_user15", 25},
        {"ev_global_middle_release", 58}, {"cr_size_nesw", -6}, {"cr_size_all", -22},
        {"pt_shape_snow", 13}, {"ps_change_motion", 2}, {"phy_joint_frequency", 18},
        {"ugc_match_ControllerBindings", 11}, {"ugc_result_success", 1}, {"timezone_utc", 1},
        {"pr_trianglefan", 6}, {"audio_3d", 2}, {"lb_disp_time_ms", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue* v = Constant_Find(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->val, c.value);
    }
    // Only the "colour" spelling is in the table.
    EXPECT_EQ(Constant_Find("bm_inv_dest_color"), nullptr);
    // the single-precision pi, about 8.74e-8 above the double one
    EXPECT_NEAR(Constant_Find("pi")->val - 3.141592653589793, 8.742278e-8, 1e-13);
}

TEST_F(ConstantsTest, FindIgnoresCaseResolveDoesNot)
{
    const RValue* v = Constant_Find("VK_LEFT");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->val, 37);
    RValue out = RValue_Undefined();
    EXPECT_FALSE(Constant_ResolveName("VK_LEFT", &out));
    // After a miss val reads -1, so the 37 checked below can only come from the second call.
    EXPECT_EQ(out.val, -1);
    EXPECT_TRUE(Constant_ResolveName("vk_left", &out));
    EXPECT_EQ(out.val, 37);
}

TEST_F(ConstantsTest, AssetsComeBeforeConstantsInFixedOrder)
{
    // sprites are asked before objects; both know "thing"
    ConstantAssetHooks assets;
    // A finder answers an asset index, or -1 when it does not know the name. Index 0 is asked
    // before index 2, so "thing" gives 4 and not 9, and "c_red" falls through to index 2 and gives
    // 9 before the constant table is reached.
    assets.find[0] = [](const char* n) { return std::string(n) == "thing" ? 4 : -1; };
    assets.find[2] = [](const char* n) { return std::string(n) == "thing" || std::string(n) == "c_red" ? 9 : -1; };
    Hooks_Install(g_ConstantAssetHooks, assets, "world");
    RValue out = RValue_Undefined();
    EXPECT_TRUE(Constant_ResolveName("thing", &out));
    EXPECT_EQ(out.val, 4);
    EXPECT_TRUE(Constant_ResolveName("c_red", &out));
    EXPECT_EQ(out.val, 9);
}

TEST(ConstantNames, Validity)
{
    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        {"", false}, {"1abc", false}, {"a-b", false}, {"caf\xC3\xA9", false},
        {"_", true}, {"max_hp2", true}, {"A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Constant_IsValidName(c.text), c.valid);
    }
}

// Kept at file scope because Box is a plain function and has no other way to hand its text to the
// test.
std::string s_box;
int Box(const char* text, const char*)
{
    s_box = text;
    return MESSAGE_BOX_OK;
}

TEST_F(ConstantsTest, GameConstantsTrimShadowAndFail)
{
    // Names and values pair up by position. The first three are stored, "bad name" fails on its
    // inner space and ends the run, so "never" is not stored although its name is valid.
    const char* names[] = {"  MAX_HP\t", "c_red", "greeting", "bad name", "never"};
    const char* values[] = {"250", "$00FF00", "hello", "1", "2"};
    Hooks_Set(g_MessageBoxHooks, &MessageBoxHooks::show, Box, "platform back end");
    EXPECT_FALSE(Code_Constant_Prepare(5, names, values));
    // TearDown does not reset the message box hooks, so the test has to put this one back itself.
    Hooks_ResetField(g_MessageBoxHooks, &MessageBoxHooks::show);
    EXPECT_EQ(s_box, "Constant name bad name  is not valid.");
    EXPECT_EQ(Constant_Find("MAX_HP")->val, 250);
    EXPECT_EQ(Constant_Find("never"), nullptr);
    // a game constant shadows the built-in of that name in both lookups
    RValue out = RValue_Undefined();
    ASSERT_TRUE(Constant_ResolveName("c_red", &out));
    EXPECT_EQ(RValue_Kind(out), VALUE_STRING);
    EXPECT_EQ(RValue_Kind(*Constant_Find("C_RED")), VALUE_STRING);
    // The resolved string belongs to out and must be released here, while the pointers from
    // Constant_Find lead to values the table keeps.
    RValue_Free(&out);
    EXPECT_STREQ(RValue_GetString(Constant_Find("greeting")), "hello");
}

TEST_F(ConstantsTest, FreeAllTwice)
{
    Constant_FreeAll();
    EXPECT_EQ(Constant_Count(), 0);
    // Freeing an empty table must do nothing, and TearDown then frees it once more.
    Constant_FreeAll();
    EXPECT_EQ(Constant_Count(), 0);
    EXPECT_EQ(Constant_Find("self"), nullptr);
}

}  // namespace
