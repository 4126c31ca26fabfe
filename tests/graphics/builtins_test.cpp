// Drawing and display built-ins called through the function registry.
#include "core/error_hook.h"
#include "core/hook_table.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/builtins/graphic_functions.h"
#include "graphics/display_modes.h"
#include "graphics_fixture.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

class BuiltinsTest : public RecordingFixture {
protected:
    // Runs once before the first test of the suite; Call looks built-ins up by name and depends on
    // these registrations.
    static void SetUpTestSuite()
    {
        Display_RegisterFunctions();
        Draw_RegisterPrimitiveFunctions();
        Display_RegisterVectorAAFunctions();
        Window_RegisterFunctions();
    }

    // Finds the built-in by name and calls it through its registry entry, with null for both
    // instance arguments. The result starts as real 0, so a built-in that writes no result reads
    // as 0. Only the numeric field comes back, so a built-in that answers an array has to be
    // called directly.
    double Call(const char* name, std::initializer_list<double> values)
    {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        TBuiltinFunction f = nullptr;
        Function_GetEntry(index, nullptr, &f, nullptr, nullptr);
        std::vector<RValue> args;
        for (double v : values)
            args.push_back(RValue_Real(v));
        RValue result = RValue_Real(0);
        f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result.val;
    }
};

// Red is the lowest byte, so 0x12, 0x34, 0x56 pack to 0x563412. Components are not clamped: a red
// of 300 stays 300 (0x12C) and spills into the green byte. Merging halfway to 0xFF gives 127.5,
// which rounds up to 0x80.
TEST_F(BuiltinsTest, ColourBuiltins)
{
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        double expect;
    } cases[] = {
        {"make_colour", {300, 0, 0}, 300},
        {"make_color_rgb", {0x12, 0x34, 0x56}, 0x563412},
        {"colour_get_red", {-1}, -1},
        {"color_get_green", {0x123456}, 0x34},
        {"colour_get_blue", {0x123456}, 0x12},
        {"merge_colour", {0x000000, 0x0000FF, 0.5}, 0x80},
        {"make_colour_hsv", {0, 255, 255}, 0x0000FF},
        {"colour_get_value", {0x0000FF}, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, c.args), c.expect) << c.name;
}

TEST_F(BuiltinsTest, DrawStateBuiltins)
{
    Call("draw_set_color", {0x123456});
    EXPECT_EQ(Call("draw_get_colour", {}), 0x123456);
    Call("draw_set_alpha", {0.5});
    // Alpha is kept as a byte: 0.5 x 255 = 127.5 is cut to 127, so the getter answers 127/255 and
    // not 0.5.
    EXPECT_FLOAT_EQ(static_cast<float>(Call("draw_get_alpha", {})), 127.0f / 255.0f);
    Call("draw_set_alpha_test", {1});
    EXPECT_EQ(Call("draw_get_alpha_test", {}), 1);
    Call("draw_set_alpha_test_ref_value", {99});
    EXPECT_EQ(Call("draw_get_alpha_test_ref_value", {}), 99);
    Call("draw_set_circle_precision", {30});
    // The precision is brought down to a multiple of 4, so 30 becomes 28.
    EXPECT_EQ(GR_GetCirclePrecision(), 28);
}

// The outlined triangle is a line strip between two filled shapes, so it ends the rectangle's
// batch and the round rectangle has to start a third one.
TEST_F(BuiltinsTest, ShapesReachTheBatch)
{
    Call("draw_rectangle", {0, 0, 10, 10, 0});
    Call("draw_triangle", {0, 0, 5, 0, 0, 5, 0.4});  // outline when above 0
    Call("draw_roundrect", {0, 0, 30, 20, 0});
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[1].type, PRIM_LINESTRIP);
    EXPECT_EQ(device.draws[2].count, 30);
}

TEST_F(BuiltinsTest, GetPixelKeepsOrDropsAlpha)
{
    GR_Display().drawWidth = 640;
    GR_Display().drawHeight = 480;
    // Every byte of the pixel read here is 0x5A. The plain call masks off the top byte, while the
    // _ext call keeps all four.
    EXPECT_EQ(Call("draw_getpixel", {3, 4}), 0x5A5A5A);
    EXPECT_EQ(Call("draw_getpixel_ext", {3, 4}), 0x5A5A5A5A);
}

// A missing argument is reported like one of the wrong kind, not read as 0.
TEST_F(BuiltinsTest, MissingArgumentIsReported)
{
    // Static, so that the hook's lambda can reach it without a capture. It outlives the test body,
    // hence the clear before use.
    static std::vector<std::string> reports;
    reports.clear();
    Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report,
              [](const char* message) { reports.push_back(message); }, "script");
    Call("display_mouse_set", {5});
    // The hook is put back before the first ASSERT, because a failing ASSERT leaves the test at
    // once and would keep the hook installed for later tests.
    Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("argument 2"), std::string::npos) << reports[0];
}

TEST_F(BuiltinsTest, DisplaySettings)
{
    Call("display_set_windows_vertex_buffer_method", {1});
    EXPECT_EQ(Call("display_get_windows_vertex_buffer_method", {}), 1);
    // 7 is not an accepted method: the call is ignored and the earlier 1 stays. The 0 set
    // afterwards keeps this choice from reaching other tests.
    Call("display_set_windows_vertex_buffer_method", {7});
    EXPECT_EQ(Call("display_get_windows_vertex_buffer_method", {}), 1);
    Call("display_set_windows_vertex_buffer_method", {0});

    // 3 is not an accepted sample count and falls back to 0, while 8 is taken as given. The call
    // only arms the resize countdown; the device itself is not reset here, as the reset count at
    // the end confirms.
    Call("display_reset", {3, 0});
    EXPECT_EQ(GR_Display().multisample, 0);
    EXPECT_FALSE(GR_Display().vsync);
    EXPECT_EQ(GR_Display().resizeCountdown, 1);
    Call("display_reset", {8, 1});
    EXPECT_EQ(GR_Display().multisample, 8);
    EXPECT_TRUE(GR_Display().vsync);
    // Disarms the countdown, so that no later test finds a resize pending.
    GR_Display().resizeCountdown = 0;

    // The level is clamped to 0..1: 1.5 reads back as 1 and -2 as 0.
    Call("draw_set_swf_aa_level", {1.5});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}), 1.0);
    Call("draw_set_swf_aa_level", {-2});
    EXPECT_EQ(Call("draw_get_swf_aa_level", {}), 0.0);
    Display_SetVectorAALevel(1.0);

    Call("draw_enable_drawevent", {0});
    EXPECT_FALSE(GR_Display().drawEventEnabled);
    Call("draw_enable_drawevent", {1});
    EXPECT_EQ(Call("display_get_orientation", {}), 0);
    EXPECT_EQ(Call("display_test_all", {640, 480, 60, 32}), 0);  // no platform: refused, nothing reset
    EXPECT_EQ(device.resets, 0);
}

// draw_path says it is not available while no path resources are loaded;
// with them it draws an existing path at (x, y), or where it lies when
// absolute, and reports a missing one.
struct PathCall {
    // The -1 values mean that the draw hook was not called; no expected call below uses them.
    int path = -1;
    float x = -1, y = -1;
    bool absolute = false;
};
// Global, so that the drawPath lambda can record its arguments without a capture.
PathCall g_pathCall;

TEST_F(BuiltinsTest, DrawPathWithAndWithoutPaths)
{
    Error_ResetState();
    g_ErrorState.headless = true;
    Call("draw_path", {3, 10, 20, 0});
    EXPECT_NE(g_ErrorState.lastError.find("draw_path is not available in this build"), std::string::npos)
        << g_ErrorState.lastError;
    // A missing path feature is reported but must not stop the game.
    EXPECT_FALSE(g_ErrorState.stop);

    // From here on paths count as loaded, and only path 3 exists. The two hooks stand in for the
    // path resources.
    DrawRoomHooks hooks;
    hooks.pathExists = [](int path) { return path == 3; };
    hooks.drawPath = [](int path, float x, float y, bool absolute) { g_pathCall = {path, x, y, absolute}; };
    Hooks_Install(Draw_RoomHooks(), hooks, "room drawing");
    struct Case {
        std::initializer_list<double> args;
        PathCall drawn;
    } cases[] = {
        {{3, 10, 20, 0}, {3, 10, 20, false}},
        {{3, 10, 20, 1}, {3, 0, 0, true}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a call that draws nothing cannot pass on the values of
        // the case before it. In the absolute case the given 10, 20 must arrive as 0, 0.
        g_pathCall = PathCall();
        Call("draw_path", c.args);
        EXPECT_EQ(g_pathCall.path, c.drawn.path);
        EXPECT_EQ(g_pathCall.x, c.drawn.x);
        EXPECT_EQ(g_pathCall.y, c.drawn.y);
        EXPECT_EQ(g_pathCall.absolute, c.drawn.absolute);
    }
    g_pathCall = PathCall();
    Call("draw_path", {4, 10, 20, 0});
    // Path 4 fails the existence check, so the draw hook must not run and the record keeps its -1.
    EXPECT_EQ(g_pathCall.path, -1);
    EXPECT_NE(g_ErrorState.lastError.find("Trying to drawn non-existing path."), std::string::npos);
    // The hooks and the error state are shared by the whole program, so both are put back for the
    // tests that follow.
    Hooks_Reset(Draw_RoomHooks());
    Error_ResetState();
}

}  // namespace

// The visible-rectangle query answers an array of eight reals per monitor
// (the visible part, then the monitor's rectangle), zeros for a rectangle
// outside every monitor.
TEST_F(BuiltinsTest, VisibleRectsAnswerAnArray)
{
    // The function is fetched by hand because Call returns only a number and would lose the array.
    // The second case shows the clipping: a rectangle from -50, -50 to 30, 40 has 0, 0 to 30, 40
    // as its visible part.
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("window_get_visible_rects", &index));
    TBuiltinFunction f = nullptr;
    Function_GetEntry(index, nullptr, &f, nullptr, nullptr);
    struct Case {
        double x1, y1, x2, y2;
        double first[4];
    } cases[] = {
        {10, 20, 110, 220, {10, 20, 110, 220}},
        {-50, -50, 30, 40, {0, 0, 30, 40}},
        {-1e6, -1e6, -1e6 + 10, -1e6 + 10, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RValue args[4] = {RValue_Real(c.x1), RValue_Real(c.y1), RValue_Real(c.x2), RValue_Real(c.y2)};
        RValue result = RValue_Real(0);
        f(&result, nullptr, nullptr, 4, args);
        ASSERT_EQ(result.kind & KIND_MASK, VALUE_ARRAY);
        for (int i = 0; i < 8; ++i) {
            const RValue* e = Array_GetElementPtr(&result, i);
            ASSERT_NE(e, nullptr) << i;
            if (i < 4) {
                EXPECT_EQ(e->val, c.first[i]) << c.x1 << " element " << i;
            }
        }
        // No element 8 means that exactly one monitor was answered. Element 6 is the third value
        // of that monitor's own rectangle, and it must be positive even when the visible part is
        // all zeros.
        EXPECT_EQ(Array_GetElementPtr(&result, 8), nullptr);
        EXPECT_GT(Array_GetElementPtr(&result, 6)->val, 0);
        // Frees the array the built-in returned. This has to come last, as the element pointers
        // above point into it.
        RValue_Free(&result);
    }
}
