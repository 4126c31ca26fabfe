// Mode choice, manual-clear detection, and the display and frame-cycle
// state changes made without a real window.
#include "graphics/display_modes.h"
#include "graphics_fixture.h"

namespace {

// Builds a mode entry from plain ints. The casts narrow, so sizes must fit 16 signed bits, and
// depth and refresh rate 8 unsigned bits.
DisplayModeEntry Mode(int w, int h, int bits, int hz)
{
    return DisplayModeEntry{int16_t(w), int16_t(h), uint8_t(bits), uint8_t(hz), 0, 0};
}

TEST(ChooseDisplayMode, TightestFitOrNearestArea)
{
    // All three hold 1000 x 700, so the smallest area wins: 1024 x 768 is 786432 pixels, against
    // 921600 for 1280 x 720 and 995328 for 1152 x 864.
    std::vector<DisplayModeEntry> modes = {Mode(1024, 768, 32, 60), Mode(1152, 864, 32, 60), Mode(1280, 720, 32, 60)};
    DisplayModeEntry m = Render_ChooseDisplayMode(modes, 1000, 700);
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(m.height, 768);

    // None holds 4000 x 3000, so the nearest area decides and 800 x 600 beats 640 x 480. Among the
    // three equal sizes 32 bits beats 16, then 60 Hz beats 85 although it is listed later.
    std::vector<DisplayModeEntry> ties = {Mode(800, 600, 16, 60), Mode(800, 600, 32, 85), Mode(800, 600, 32, 60),
                                          Mode(640, 480, 32, 60)};
    m = Render_ChooseDisplayMode(ties, 4000, 3000);
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(m.bits, 32);
    EXPECT_EQ(m.refresh, 60);
}

TEST(ManualClear, IntelInAnyCaseUnlessVanilla)
{
    // The last two rows fix the precedence: vanilla turns off the match on the name, but forced
    // wins even over vanilla.
    struct Case {
        const char* description;
        bool forced, vanilla, expect;
    } cases[] = {
        {"Mesa Intel(R) UHD", false, false, true}, {"INTEL HD", false, false, true},
        {"llvmpipe", false, false, false}, {"intel", false, true, false}, {"llvmpipe", true, true, true},
    };
    for (const Case& c : cases) {
        // Both flags are shared display state, so they are cleared before each case and once more
        // after the loop for later tests.
        GR_Display().manualClears = GR_Display().batchingQuirk = false;
        EXPECT_EQ(Render_CheckManualClear(c.description, c.forced, c.vanilla), c.expect) << c.description;
    }
    GR_Display().manualClears = GR_Display().batchingQuirk = false;
}

TEST(VectorAA, LevelIsClamped)
{
    struct Case {
        double in;
        float out;
    } cases[] = {{1.5, 1.0f}, {-2, 0.0f}, {0.25, 0.25f}};
    for (const Case& c : cases) {
        Display_SetVectorAALevel(c.in);
        EXPECT_EQ(Display_GetVectorAALevel(), c.out);
    }
    // Puts the level at full for the tests that follow, since it is global.
    Display_SetVectorAALevel(1.0);
}

using FrameTest = RecordingFixture;

TEST_F(FrameTest, ClearNeedsAFrameAndFlags)
{
    // The fixture opens a frame, so it is closed here to show that a clear with flags set is
    // dropped outside one. The second call has a frame but no flags and is dropped too.
    GR_Display().frameDepth = 0;
    Render_Clear(0xFF0000FF, 1, 0, 7);
    GR_Display().frameDepth = 1;
    Render_Clear(0xFF0000FF, 1, 0, 0);
    EXPECT_TRUE(device.clears.empty());
    GR_Draw_Point(1, 1);
    GR_Clear(0xFF0000FFu);
    ASSERT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(device.clears[0], 0xFFFF0000u);  // red as device ARGB
    EXPECT_EQ(device.draws.size(), 1u);         // the point was flushed first
    GR_ClearAlpha(0x00FF00, 0.5f);
    // Half alpha is 127.5 of 255 and is cut to 127, or 0x7F. Green is the middle byte, so the red
    // and blue swap leaves it in place.
    EXPECT_EQ(device.clears[1], 0x7F00FF00u);
}

TEST_F(FrameTest, ResizeCountdownResetsOnTheLastFrame)
{
    DisplayState& d = GR_Display();
    d.fullscreen = false;
    d.pendingWidth = 800;
    d.pendingHeight = 600;
    d.resizeCountdown = 10;
    // Nine steps take the countdown from 10 to 1 without touching the device. The tenth performs
    // the reset and copies the pending size to the back buffer and windowed sizes.
    for (int i = 0; i < 9; ++i)
        GR_RunResizeCountdown();
    EXPECT_EQ(device.resets, 0);
    EXPECT_EQ(d.resizeCountdown, 1);
    GR_RunResizeCountdown();
    EXPECT_EQ(device.resets, 1);
    EXPECT_EQ(device.width, 800);
    EXPECT_EQ(d.backWidth, 800);
    EXPECT_EQ(d.windowedWidth, 800);
    // Back to -1, so the applied size does not stay pending.
    EXPECT_EQ(d.pendingWidth, -1);
    EXPECT_EQ(d.resizeCountdown, 0);
}

TEST_F(FrameTest, LostDeviceIsResetAtFrameBegin)
{
    GR_Display().frameDepth = 0;
    // Makes the recorder report a lost device, which GR_BeginFrame must reset before it opens the
    // frame.
    device.needsReset = true;
    EXPECT_TRUE(GR_BeginFrame());
    EXPECT_EQ(device.resets, 1);
    EXPECT_EQ(GR_Display().frameDepth, 1);
    GR_Draw_Point(1, 1);
    EXPECT_TRUE(GR_EndFrame(true));
    EXPECT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(GR_Display().frameDepth, 0);
    EXPECT_EQ(Batch_FrameBatchCount(), 1);
}

TEST(FrameWithoutDevice, EverythingAnswersFalse)
{
    GR_SetDevice(nullptr);
    EXPECT_FALSE(GR_BeginFrame());
    EXPECT_FALSE(GR_EndFrame(true));
    EXPECT_FALSE(GR_ResetDevice());
}

}  // namespace

#include "graphics/graphics_startup.h"

namespace {

TEST(StartupDisplayModeCodes, TableAndUnknownCodes)
{
    // Each code is looked up on its own. Codes outside 1 to 6 give -1, as do colour codes from 3
    // up and frequency code 6.
    struct Case {
        int colour, resolution, frequency;
        StartupDisplayMode expect;
    } cases[] = {
        {1, 1, 1, {16, 320, 240, 60}},   {2, 2, 2, {32, 640, 480, 70}},
        {3, 3, 3, {-1, 800, 600, 85}},   {4, 4, 4, {-1, 1024, 768, 100}},
        {5, 5, 5, {-1, 1280, 1024, 120}}, {6, 6, 6, {-1, 1600, 1200, -1}},
        {0, 0, 0, {-1, -1, -1, -1}},     {7, 7, 7, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        StartupDisplayMode m = Graphics_DisplayModeOfCodes(c.colour, c.resolution, c.frequency);
        EXPECT_EQ(m.bits, c.expect.bits) << c.colour;
        EXPECT_EQ(m.width, c.expect.width) << c.resolution;
        EXPECT_EQ(m.height, c.expect.height) << c.resolution;
        EXPECT_EQ(m.frequency, c.expect.frequency) << c.frequency;
    }
}

// Lives at namespace scope so that the captureless setMode callback can count into it.
int s_setModeCalls = 0;

TEST(StartupDisplayModeCodes, ModeIsSetOnlyWhenAsked)
{
    DisplayPlatform p;
    p.setMode = [](int, int, int, int, bool) { ++s_setModeCalls; return true; };
    GR_SetDisplayPlatform(p, "display mode test");
    GR_SetDevice(nullptr);
    EXPECT_FALSE(Graphics_Startup(nullptr, 640, 480, 0, false, 2, 2, 2));  // no device can be made
    EXPECT_EQ(s_setModeCalls, 0);
    // Start-up still has no device, yet the mode must be set once: the request is carried out
    // whether or not a device can be made.
    Graphics_Startup(nullptr, 640, 480, 0, true, 2, 2, 2);
    EXPECT_EQ(s_setModeCalls, 1);
    // Puts a default platform back, so that later tests do not call the counting callback.
    GR_SetDisplayPlatform(DisplayPlatform(), "display mode test");
}

}  // namespace

namespace {

using ManualClearTest = RecordingFixture;

TEST_F(ManualClearTest, ClearDrawsAQuadAndRestoresState)
{
    // Empties the batch before the blend change, and the flush after it does the same before the
    // clear, so the one draw expected below is the clear's own quad.
    FlushBatch();
    GR_State_SetBlendMode(1);
    FlushBatch();
    GR_SetViewProjection(0, 0, 640, 480, 0);
    // Saved because the quad is drawn as geometry and may not leave its own projection behind.
    Matrix before;
    Render_GetMatrix(MATRIX_PROJECTION, &before);
    // Switched on only around the clear. The flag is shared, so a later clear in another test
    // would draw a quad as well.
    GR_Display().manualClears = true;
    GR_Clear(0xFF0000FFu);
    GR_Display().manualClears = false;
    EXPECT_TRUE(device.clears.empty());
    ASSERT_EQ(device.draws.size(), 1u);
    const RecordedDraw& d = device.draws[0];
    EXPECT_EQ(d.type, PRIM_TRIANGLESTRIP);
    EXPECT_EQ(d.count, 4);
    EXPECT_EQ(d.states.at(RS_ZFUNC), 8u);
    EXPECT_EQ(d.states.at(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device.Vertices<VertexPosColour>(0)[0].colour, 0xFFFF0000u);
    // The quad was drawn with blending off, so these two checks show that the blend state set
    // before the clear is back in the cache.
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), BLEND_ONE);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ALPHABLENDENABLE), 1u);
    Matrix after;
    Render_GetMatrix(MATRIX_PROJECTION, &after);
    EXPECT_EQ(after.m[3][0], before.m[3][0]);
    EXPECT_TRUE(GR_GetHalfPixelOffset());
}

}  // namespace
