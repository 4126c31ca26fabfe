// The overlay's frame timing, statistics and marker bars, with a stub clock
// and the recording device.
#include <cstring>

#include "graphics/debug_overlay.h"
#include "graphics_fixture.h"

namespace {

uint64_t s_overlayNow = 0;
uint64_t OverlayStubClock() { return s_overlayNow; }

class DebugOverlayTest : public RecordingFixture {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        DebugOverlay_SetClock(OverlayStubClock);
        DebugOverlay_SetFlags(0);
        DebugOverlay_Init();
        GR_Display().presentDuration = 0;
        GR_Display().windowedWidth = 640;
        s_overlayNow = 1000000;
    }
    void TearDown() override
    {
        DebugOverlay_SetClock(nullptr);
        DebugOverlay_SetFlags(0);
        DebugOverlay_Init();
        RecordingFixture::TearDown();
    }
    // One frame of `micros` microseconds with an "Update" marker in its middle.
    void RunOverlayFrame(uint64_t micros)
    {
        DebugOverlay_BeginFrame();
        s_overlayNow += micros / 4;
        ProfileBegin(0xFF0000FF, "Update");
        s_overlayNow += micros / 2;
        ProfileEnd();
        s_overlayNow += micros - micros / 4 - micros / 2;
        DebugOverlay_EndFrame();
    }
};

TEST_F(DebugOverlayTest, FrameRateComesFromTheTotalMarkerPlusThePresent)
{
    RunOverlayFrame(20000);
    EXPECT_FLOAT_EQ(DebugOverlay_Fps(), 50.0f);
    GR_Display().presentDuration = 5000;
    RunOverlayFrame(20000);
    EXPECT_FLOAT_EQ(DebugOverlay_Fps(), 40.0f);
    int count = 0;
    const OverlayMarker* markers = DebugOverlay_Markers(&count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(markers[0].label, "Total");
    EXPECT_EQ(markers[0].colour, 0xFF000080u);
    EXPECT_EQ(markers[0].end - markers[0].start, 20000u);
    EXPECT_STREQ(markers[1].label, "Update");
    EXPECT_EQ(markers[1].end - markers[1].start, 10000u);
}

TEST_F(DebugOverlayTest, StatisticsStartAfterTheHundredthFrame)
{
    for (int i = 0; i < 101; ++i)
        RunOverlayFrame(20000);
    OverlayFpsStats before = DebugOverlay_Stats();
    EXPECT_EQ(before.minimum, 2147483647);
    EXPECT_EQ(before.maximum, -2147483647 - 1);
    EXPECT_EQ(before.average, 30);
    RunOverlayFrame(20000);  // frame 102: 50 fps
    RunOverlayFrame(10000);  // 100 fps
    OverlayFpsStats after = DebugOverlay_Stats();
    EXPECT_EQ(after.minimum, 50);
    EXPECT_EQ(after.maximum, 100);
    EXPECT_EQ(after.average, ((30 + 50) / 2 + 100) / 2);
    EXPECT_EQ(DebugOverlay_FrameCount(), 103);
}

TEST_F(DebugOverlayTest, DeepAndExcessMarkersAreNotRecorded)
{
    DebugOverlay_BeginFrame();
    // 57 more fit under "Total"; the next two are counted, not pushed.
    for (int i = 0; i < kOverlayMaxDepth + 1; ++i)
        ProfileBegin(0xFF00FF00, "Deep");
    int count = 0;
    DebugOverlay_Markers(&count);
    EXPECT_EQ(count, kOverlayMaxDepth);
    s_overlayNow += 100;
    ProfileEnd();  // ends an uncounted begin: no marker closes
    ProfileEnd();
    const OverlayMarker* markers = DebugOverlay_Markers(&count);
    EXPECT_EQ(markers[kOverlayMaxDepth - 1].end, markers[kOverlayMaxDepth - 1].start);
    ProfileEnd();  // the innermost pushed marker
    EXPECT_EQ(markers[kOverlayMaxDepth - 1].end - markers[kOverlayMaxDepth - 1].start, 100u);
    for (int i = 0; i < kOverlayMaxDepth - 2; ++i)
        ProfileEnd();
    // Past the table's size a begin does nothing.
    for (int i = 0; i < kOverlayMaxMarkers + 10; ++i) {
        ProfileBegin(0xFF00FF00, "Many");
        ProfileEnd();
    }
    DebugOverlay_Markers(&count);
    EXPECT_EQ(count, kOverlayMaxMarkers);
    DebugOverlay_EndFrame();
    EXPECT_GT(DebugOverlay_Fps(), 0.0f);
}

TEST_F(DebugOverlayTest, BarsAndTicksAreDrawnOnlyWithTheFrameRateLine)
{
    RunOverlayFrame(20000);
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());

    DebugOverlay_Show(true);
    EXPECT_EQ(DebugOverlay_Flags(), static_cast<uint32_t>(OVERLAY_FPS));
    s_overlayNow = 5000000;
    RunOverlayFrame(33333);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 2u);
    const RecordedDraw& bars = device.draws[0];
    EXPECT_EQ(bars.type, PRIM_TRIANGLELIST);
    EXPECT_EQ(bars.format, VF_POS_COLOUR_UV);
    ASSERT_EQ(bars.count, 12);
    std::vector<VertexPosColourUV> v(12);
    std::memcpy(v.data(), bars.bytes.data(), sizeof(VertexPosColourUV) * 12);
    struct {
        int vertex;
        float x, y;
        uint32_t colour;
    } const kCorners[] = {
        {0, 0.0f, 10.0f, 0xFF800000u},                     // Total starts the frame
        {2, 33333.0f / 66666.664f * 640.0f, 20.0f, 0xFF800000u},  // and ends it
        {6, 8333.0f / 66666.664f * 640.0f, 10.0f, 0xFFFF0000u},   // Update, red and blue swapped
        {8, 24999.0f / 66666.664f * 640.0f, 20.0f, 0xFFFF0000u},
    };
    for (const auto& c : kCorners) {
        EXPECT_NEAR(v[c.vertex].x, c.x, 0.01f) << c.vertex;
        EXPECT_EQ(v[c.vertex].y, c.y) << c.vertex;
        EXPECT_EQ(v[c.vertex].z, 0.5f);
        EXPECT_EQ(v[c.vertex].colour, c.colour) << c.vertex;
    }
    const RecordedDraw& ticks = device.draws[1];
    EXPECT_EQ(ticks.type, PRIM_LINELIST);
    ASSERT_EQ(ticks.count, 10);
    std::vector<VertexPosColourUV> t(10);
    std::memcpy(t.data(), ticks.bytes.data(), sizeof(VertexPosColourUV) * 10);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t[2 * i].x, 160.0f * i);
        EXPECT_EQ(t[2 * i].y, 8.0f);
        EXPECT_EQ(t[2 * i + 1].y, 20.0f);
        EXPECT_EQ(t[2 * i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(t[2 * i].z, 0.4f);
    }
    // The overlay draws in back-buffer pixels and gives the game its transforms back.
    EXPECT_EQ(bars.states.at(RS_ZENABLE), 0u);

    DebugOverlay_Show(false);
    device.draws.clear();
    RunOverlayFrame(20000);
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());
}

}  // namespace
