// The overlay's frame timing, statistics and marker bars, with a stub clock
// and the recording device.
#include <cstring>
#include <string>
#include <utility>

#include "base/run_globals.h"
#include "core/hook_table.h"
#include "graphics/debug_overlay.h"
#include "graphics/text/debug_font.h"
#include "graphics/text/text_draw.h"
#include "graphics_fixture.h"

namespace {

// The time in microseconds that the overlay sees. It moves only when a test adds to it, which
// makes marker lengths and frame rates exact.
uint64_t s_overlayNow = 0;
// Reading the clock does not advance it, so markers begun without a step in between share one
// start time.
uint64_t OverlayStubClock() { return s_overlayNow; }

// The pointer the overlay reads at each frame end.
struct OverlayStubPointer {
    int x = 0, y = 0;
    // Stays set until a test clears it; left on, each further frame end would report another
    // click.
    bool click = false;
} s_overlayPointer;
// Reports the position whether or not there is a click, so a test can also hold the pointer still
// over a cell. The state is global because the hook is a plain function.
bool OverlayStubPointerHook(int* x, int* y)
{
    *x = s_overlayPointer.x;
    *y = s_overlayPointer.y;
    return s_overlayPointer.click;
}

// One drawn text run: its first quad's corner and the characters its quads
// show (read back from their texture coordinates), blanks and tabs omitted.
struct OverlayTextRun {
    float x, y;
    uint32_t colour;
    std::string text;
    // Blanks and tabs leave no quad, so a tab stop can be seen only as a jump between two
    // neighbouring entries.
    std::vector<float> lefts;  // of each quad
};

// Finds the glyph whose top-left texel matches the given coordinate. Anything unmatched becomes
// '?', which then shows up as wrong text in the comparison.
char OverlayGlyphAt(float u, float v)
{
    for (uint32_t c = kDebugFontFirst; c <= kDebugFontLast; ++c) {
        const DebugFontGlyph* g = DebugFont_Glyph(c);
        // Exact float comparison works because dividing these small integers by 256 and 128, both
        // powers of two, loses no bits.
        if (g->u / 256.0f == u && g->v / 128.0f == v)
            return static_cast<char>(c);
    }
    return '?';
}

// Drives whole overlay frames with the stub clock and pointer, then turns the recorded quads back
// into text. The overlay's flags, hooks and timing are global, so SetUp and TearDown both put them
// into a known state.
class DebugOverlayTest : public RecordingFixture {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        // Installed before Init and before any frame, so that frame times come from s_overlayNow.
        Hooks_Set(DebugOverlay_Hooks(), &OverlayHooks::clock, OverlayStubClock, "window");
        DebugOverlay_SetFlags(0);
        DebugOverlay_Init();
        // With no present time, the frame rate depends on the frame's length alone.
        GR_Display().presentDuration = 0;
        // CellCentre relies on this size: a 640 x 480 window gives gesture cells of 64 x 48
        // pixels.
        GR_Display().windowedWidth = 640;
        GR_Display().windowedHeight = 480;
        s_overlayNow = 1000000;
        s_overlayPointer = {};
        Hooks_Set(DebugOverlay_Hooks(), &OverlayHooks::pointer, OverlayStubPointerHook, "window");
    }
    // The paused flag, the world matrix, the hooks and the overlay's flags would outlive the test,
    // so each is put back here before the base class finishes.
    void TearDown() override
    {
        Hooks_ResetField(DebugOverlay_Hooks(), &OverlayHooks::pointer);
        Run_Globals().paused = false;
        Matrix identity;
        Matrix_Identity(&identity);
        Render_SetMatrix(MATRIX_WORLD, identity);
        DebugFont_Free();
        Hooks_ResetField(DebugOverlay_Hooks(), &OverlayHooks::clock);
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
        // The rest is found by subtraction, so integer division loses no time: 33333 splits into
        // 8333, 16666 and 8334.
        s_overlayNow += micros - micros / 4 - micros / 2;
        // The pointer is read and the overlay drawn in here, so clicks and flags must be set
        // before this call.
        DebugOverlay_EndFrame();
    }
    // A frame ending with a click at (x, y).
    void ClickFrame(int x, int y)
    {
        s_overlayPointer = {x, y, true};
        RunOverlayFrame(20000);
        // Released again, so that a following plain frame is not a second click.
        s_overlayPointer.click = false;
    }
    // The text runs of the textured triangle-list draws: quads in a row
    // (same top, same colour) form one run.
    std::vector<OverlayTextRun> TextRuns()
    {
        // Pending vertices have to reach the device before its draws can be read.
        FlushBatch();
        std::vector<OverlayTextRun> runs;
        for (const RecordedDraw& d : device.draws) {
            if (d.type != PRIM_TRIANGLELIST || d.format != VF_POS_COLOUR_UV)
                continue;
            const auto* v = reinterpret_cast<const VertexPosColourUV*>(d.bytes.data());
            float lastRight = -1.0f;
            for (int i = 0; i + 5 < d.count; i += 6) {
                // Glyph quads are at depth 0.7 and the marker bars at 0.5, though both use the
                // same primitive type and format.
                if (v[i].z != 0.7f)
                    continue;  // bars
                // A quad starting left of the previous one's right edge opens a new run. That
                // separates the outline copies at x -1 and 1, which share a top and a colour. A
                // gap to the right does not split a run.
                bool joins = !runs.empty() && runs.back().y == v[i].y && runs.back().colour == v[i].colour && v[i].x >= lastRight;
                if (!joins)
                    runs.push_back({v[i].x, v[i].y, v[i].colour, "", {}});
                runs.back().text += OverlayGlyphAt(v[i].u, v[i].v);
                runs.back().lefts.push_back(v[i].x);
                // Vertex 1 of a quad is its top right corner.
                lastRight = v[i + 1].x;
            }
        }
        // Emptied so that the next call sees newer draws only; pointers and references into the
        // old draws are invalid from here on.
        device.draws.clear();
        return runs;
    }
    // The text must match in full and is written without blanks, as in "FPS:OFF". The result
    // points into the caller's vector and is valid only as long as that vector is.
    static const OverlayTextRun* FindRun(const std::vector<OverlayTextRun>& runs, const std::string& text, uint32_t colour)
    {
        for (const OverlayTextRun& r : runs)
            if (r.text == text && r.colour == colour)
                return &r;
        return nullptr;
    }
    // The centre of a gesture cell in a 640 x 480 window.
    static std::pair<int, int> CellCentre(uint32_t cell)
    {
        // The low byte is the column and the next byte the row, so a cell 0x0102 is column 2, row
        // 1, with its centre at (160, 72).
        return {static_cast<int>(cell & 0xFF) * 64 + 32, static_cast<int>((cell >> 8) & 0xFF) * 48 + 24};
    }
};

// The rate is 1000000 divided by the frame's length plus the present time: 20000 gives 50, and
// 20000 + 5000 gives 40.
TEST_F(DebugOverlayTest, FrameRateComesFromTheTotalMarkerPlusThePresent)
{
    RunOverlayFrame(20000);
    EXPECT_FLOAT_EQ(DebugOverlay_Fps(), 50.0f);
    GR_Display().presentDuration = 5000;
    RunOverlayFrame(20000);
    EXPECT_FLOAT_EQ(DebugOverlay_Fps(), 40.0f);
    int count = 0;
    const OverlayMarker* markers = DebugOverlay_Markers(&count);
    // BeginFrame opens "Total" itself, so it comes before the one marker that RunOverlayFrame
    // adds.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(markers[0].label, "Total");
    EXPECT_EQ(markers[0].colour, 0xFF000080u);
    EXPECT_EQ(markers[0].end - markers[0].start, 20000u);
    EXPECT_STREQ(markers[1].label, "Update");
    EXPECT_EQ(markers[1].end - markers[1].start, 10000u);
}

// The first 101 frames leave the statistics at their starting values; the frames of 50 and 100 fps
// after them are the first to count.
TEST_F(DebugOverlayTest, StatisticsStartAfterTheHundredthFrame)
{
    for (int i = 0; i < 101; ++i)
        RunOverlayFrame(20000);
    OverlayFpsStats before = DebugOverlay_Stats();
    // The extremes start at the far ends of int, so the first counted frame replaces both.
    EXPECT_EQ(before.minimum, 2147483647);
    EXPECT_EQ(before.maximum, -2147483647 - 1);
    EXPECT_EQ(before.average, 30);
    RunOverlayFrame(20000);  // frame 102: 50 fps
    RunOverlayFrame(10000);  // 100 fps
    OverlayFpsStats after = DebugOverlay_Stats();
    EXPECT_EQ(after.minimum, 50);
    EXPECT_EQ(after.maximum, 100);
    // Each frame is averaged with the running value in integers: (30 + 50) / 2 = 40, then (40 +
    // 100) / 2 = 70.
    EXPECT_EQ(after.average, ((30 + 50) / 2 + 100) / 2);
    EXPECT_EQ(DebugOverlay_FrameCount(), 103);
}

// Begins and ends must stay paired even when a begin was too deep to be recorded, so the ends are
// checked one at a time from the innermost outwards.
TEST_F(DebugOverlayTest, DeepAndExcessMarkersAreNotRecorded)
{
    DebugOverlay_BeginFrame();
    // 57 more fit under "Total"; the next two are counted, not pushed.
    for (int i = 0; i < kOverlayMaxDepth + 1; ++i)
        ProfileBegin(0xFF00FF00, "Deep");
    int count = 0;
    DebugOverlay_Markers(&count);
    EXPECT_EQ(count, kOverlayMaxDepth);
    // Gives a closed marker a length of 100, which tells it from an open one, whose end still
    // equals its start.
    s_overlayNow += 100;
    ProfileEnd();  // ends an uncounted begin: no marker closes
    ProfileEnd();
    const OverlayMarker* markers = DebugOverlay_Markers(&count);
    EXPECT_EQ(markers[kOverlayMaxDepth - 1].end, markers[kOverlayMaxDepth - 1].start);
    ProfileEnd();  // the innermost pushed marker
    EXPECT_EQ(markers[kOverlayMaxDepth - 1].end - markers[kOverlayMaxDepth - 1].start, 100u);
    // One of the kOverlayMaxDepth - 1 markers under "Total" is closed already. These ends close
    // the others and leave "Total" open for EndFrame.
    for (int i = 0; i < kOverlayMaxDepth - 2; ++i)
        ProfileEnd();
    // Past the table's size a begin does nothing.
    for (int i = 0; i < kOverlayMaxMarkers + 10; ++i) {
        // Each pair closes at once, so the nesting stays shallow and only the size of the table
        // can stop the recording.
        ProfileBegin(0xFF00FF00, "Many");
        ProfileEnd();
    }
    DebugOverlay_Markers(&count);
    EXPECT_EQ(count, kOverlayMaxMarkers);
    DebugOverlay_EndFrame();
    // "Total" must still be timed after both limits were passed; the 100 microseconds added above
    // are its length.
    EXPECT_GT(DebugOverlay_Fps(), 0.0f);
}

TEST_F(DebugOverlayTest, BarsAndTicksAreDrawnOnlyWithTheFrameRateLine)
{
    RunOverlayFrame(20000);
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());

    DebugOverlay_Show(true);
    EXPECT_EQ(DebugOverlay_Flags(), static_cast<uint32_t>(OVERLAY_FPS));
    // The clock jumps between the frames, yet the bars must start at x = 0, as they are placed
    // relative to their own frame.
    s_overlayNow = 5000000;
    RunOverlayFrame(33333);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 3u);  // bars, ticks, the frame-rate line
    const RecordedDraw& bars = device.draws[0];
    EXPECT_EQ(bars.type, PRIM_TRIANGLELIST);
    EXPECT_EQ(bars.format, VF_POS_COLOUR_UV);
    // Two markers, each a quad of two triangles.
    ASSERT_EQ(bars.count, 12);
    std::vector<VertexPosColourUV> v(12);
    std::memcpy(v.data(), bars.bytes.data(), sizeof(VertexPosColourUV) * 12);
    // Vertices 0 and 2 of each six are the top left and bottom right corners. The width of 640
    // pixels stands for 66666.664 microseconds, so the 33333 of "Total" end near x = 320.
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
    // Five vertical lines of two vertices each, a quarter of the width apart, from x = 0 to 640.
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

TEST_F(DebugOverlayTest, FrameRateLineCountsTexturesAndBatchesWithTabStops)
{
    DebugOverlay_Show(true);
    DebugOverlay_BeginFrame();
    Batch_ResetFrameBatchCount();
    // Three batches on two textures, the first and the last on the same one.
    auto* a = reinterpret_cast<DeviceTexture*>(uintptr_t{0x00100010});
    auto* b = reinterpret_cast<DeviceTexture*>(uintptr_t{0x00200020});
    // Two distinct textures must still count as 3: going back to the first one is counted again.
    for (DeviceTexture* t : {a, b, a}) {
        AllocBatchVertices(PRIM_TRIANGLELIST, t, VF_POS_COLOUR_UV, 3);
        FlushBatch();
    }
    // Drops the three batches from the record, leaving only what the overlay draws.
    device.draws.clear();
    s_overlayNow += 20000;
    DebugOverlay_EndFrame();
    std::vector<OverlayTextRun> runs = TextRuns();
    // "50fps\t\t(3)(3)": the first tab moves the pen from 30 to 64; the
    // second, at 64 exactly, leaves it there.
    const OverlayTextRun* line = FindRun(runs, "50fps(3)(3)", 0xFFFFFFFFu);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x, 0.0f);
    EXPECT_EQ(line->y, 0.0f);
    // Asserted before the indexing below. The glyphs are 6 pixels wide, so the "s" starts at 24
    // and the pen then stands at 30.
    ASSERT_EQ(line->lefts.size(), 11u);
    EXPECT_EQ(line->lefts[4], 24.0f);
    EXPECT_EQ(line->lefts[5], 64.0f);
    // Outlined in black one pixel off on each diagonal; tab stops do not move.
    int outlines = 0;
    for (const OverlayTextRun& r : runs)
        if (r.text == "50fps(3)(3)" && r.colour == 0xFF000000u && (r.x == -1.0f || r.x == 1.0f) &&
            (r.y == -1.0f || r.y == 1.0f) && r.lefts[5] == 64.0f)
            ++outlines;
    EXPECT_EQ(outlines, 4);
}

TEST_F(DebugOverlayTest, PausedByTheDebuggerTheLineIsDrawnButNotTheBars)
{
    DebugOverlay_Show(true);
    Run_Globals().paused = true;
    RunOverlayFrame(20000);
    FlushBatch();
    // Without this check, an empty list would pass the loop below untested.
    ASSERT_FALSE(device.draws.empty());
    for (const RecordedDraw& d : device.draws)
        EXPECT_NE(d.type, PRIM_LINELIST);
    // Sets the batch count to zero, so that the second frame's line has known figures.
    Batch_ResetFrameBatchCount();
    RunOverlayFrame(20000);
    // The temporary vector lives until the end of this statement, so the pointer may be compared
    // here but not kept.
    EXPECT_NE(FindRun(TextRuns(), "50fps(0)(0)", 0xFFFFFFFFu), nullptr);
}

// The matrices and states are given values the overlay does not use itself, so both a missing
// restore and a reset to defaults would show.
TEST_F(DebugOverlayTest, DrawingKeepsTheGamesTransformsAndStates)
{
    Matrix view, projection, world;
    Matrix_Identity(&view);
    view.m[3][0] = 12.0f;
    Matrix_Identity(&world);
    world.m[3][1] = 7.0f;
    Render_SetMatrix(MATRIX_WORLD, world);
    Matrix_Ortho(&projection, 320.0f, 240.0f, 1.0f, 100.0f);
    Render_SetMatrix(MATRIX_VIEW, view);
    Render_SetMatrix(MATRIX_PROJECTION, projection);
    Render_GetMatrix(MATRIX_PROJECTION, &projection);  // as stored: with the half-pixel shift
    RenderStateCache::SetRenderState(RS_ZENABLE, 1);
    RenderStateCache::SetRenderState(RS_FOGENABLE, 1);
    DebugOverlay_Show(true);
    RunOverlayFrame(20000);
    FlushBatch();
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws.back().states.at(RS_ZENABLE), 0u);
    // Restored as they were: the projection not shifted by another half pixel.
    Matrix afterView, afterProjection, afterWorld;
    Render_GetMatrix(MATRIX_WORLD, &afterWorld);
    // Compared byte by byte: a matrix calculated anew with slightly different rounding would fail.
    EXPECT_EQ(std::memcmp(&afterWorld, &world, sizeof world), 0);
    Render_GetMatrix(MATRIX_VIEW, &afterView);
    Render_GetMatrix(MATRIX_PROJECTION, &afterProjection);
    EXPECT_EQ(std::memcmp(&afterView, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&afterProjection, &projection, sizeof projection), 0);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ZENABLE), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGENABLE), 1u);
}

TEST_F(DebugOverlayTest, OpenGestureProgressesOnlyOnMatchingClicksInsideTheWindow)
{
    std::pair<int, int> first = CellCentre(OverlayOpenGesture[0]);
    std::pair<int, int> second = CellCentre(OverlayOpenGesture[1]);
    // Progress carries over from row to row, so the order of the clicks matters.
    const struct {
        int x, y;
        int progress;
    } clicks[] = {
        {first.first, first.second, 1},
        {-30, 200, 1},    // left of the window: kept
        {200, 5000, 1},   // below it: kept
        {second.first, second.second, 2},
        {320, 240, 0},    // a cell the sequence does not want: back to the start
    };
    for (const auto& c : clicks) {
        ClickFrame(c.x, c.y);
        EXPECT_EQ(DebugOverlay_GestureProgress(), c.progress) << c.x << "," << c.y;
    }
    // A pointer that does not click changes nothing.
    s_overlayPointer = {first.first, first.second, false};
    // The pointer rests on the first cell, so progress would become 1 if position alone were
    // enough.
    RunOverlayFrame(20000);
    EXPECT_EQ(DebugOverlay_GestureProgress(), 0);
    // The whole sequence opens the overlay.
    for (int i = 0; i < kOverlayOpenGestureCells; ++i) {
        // Checked before each click, which shows that nothing short of the full sequence opens the
        // banner.
        EXPECT_EQ(DebugOverlay_Flags() & OVERLAY_BANNER, 0u) << i;
        std::pair<int, int> p = CellCentre(OverlayOpenGesture[i]);
        ClickFrame(p.first, p.second);
    }
    EXPECT_EQ(DebugOverlay_Flags(), static_cast<uint32_t>(OVERLAY_BANNER));
    EXPECT_EQ(DebugOverlay_GestureProgress(), 0);
}

TEST_F(DebugOverlayTest, BannerCloseButtonAndMenuToggles)
{
    DebugOverlay_SetFlags(OVERLAY_BANNER);
    RunOverlayFrame(20000);
    FlushBatch();
    // Translucent black from (0, 0) to (640, 100) as a strip.
    ASSERT_FALSE(device.draws.empty());
    const RecordedDraw& banner = device.draws[0];
    EXPECT_EQ(banner.type, PRIM_TRIANGLESTRIP);
    ASSERT_EQ(banner.count, 4);
    // These vertices must be read before TextRuns below, which clears the recorded draws.
    const auto* corner = device.Vertices<VertexPosColourUV>(0);
    EXPECT_EQ(corner[0].x, 0.0f);
    EXPECT_EQ(corner[0].y, 0.0f);
    // In a strip of four, vertices 0 and 3 are opposite corners, enough to fix the rectangle.
    EXPECT_EQ(corner[3].x, 640.0f);
    EXPECT_EQ(corner[3].y, 100.0f);
    EXPECT_EQ(corner[0].colour, 0xC0000000u);
    std::vector<OverlayTextRun> runs = TextRuns();
    const OverlayTextRun* close = FindRun(runs, "CLOSE", 0xFFFFFFFFu);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->x, 560.0f);
    EXPECT_EQ(close->y, 80.0f);
    const OverlayTextRun* title = nullptr;
    // Matched by its top and its first word, because the run's text has lost its blanks.
    for (const OverlayTextRun& r : runs)
        if (r.y == 40.0f && r.text.rfind("Quova", 0) == 0)
            title = &r;
    ASSERT_NE(title, nullptr);
    // Measured with the blanks, including the last one, since they count towards the centring
    // although they draw nothing.
    float width = static_cast<float>(DebugFont_TextWidth("Quova Works Kinet v1.0(999)[r32908] ", 100));
    EXPECT_EQ(title->x, static_cast<float>(static_cast<int>((640.0f + 1.0f - width) * 0.5f)));
    EXPECT_EQ(FindRun(runs, "FPS:OFF", 0xFFFFFFFFu), nullptr);  // no menu yet

    // The menu gesture shows the two toggles.
    for (int i = 0; i < kOverlayMenuGestureCells; ++i) {
        std::pair<int, int> p = CellCentre(OverlayMenuGesture[i]);
        ClickFrame(p.first, p.second);
    }
    ASSERT_EQ(DebugOverlay_Flags(), static_cast<uint32_t>(OVERLAY_BANNER | OVERLAY_MENU));
    // The gesture's frames were recorded too; they are dropped so that the runs come from one
    // frame with the menu open.
    device.draws.clear();
    RunOverlayFrame(20000);
    runs = TextRuns();
    const OverlayTextRun* fps = FindRun(runs, "FPS:OFF", 0xFFFFFFFFu);
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->x, 10.0f);
    EXPECT_EQ(fps->y, 10.0f);
    const OverlayTextRun* audio = FindRun(runs, "AUDIO:OFF", 0xFFFFFFFFu);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->y, 30.0f);

    // Each click works on the flags left by the one before. (20, 15) and (20, 35) switch the two
    // toggles on and (11, 25) switches the frame rate off again. x = 10 is just outside the audio
    // toggle, so nothing changes. CLOSE clears the banner and menu but keeps the audio flag.
    const struct {
        int x, y;
        uint32_t flags;
    } clicks[] = {
        {20, 15, OVERLAY_BANNER | OVERLAY_MENU | OVERLAY_FPS},
        {20, 35, OVERLAY_BANNER | OVERLAY_MENU | OVERLAY_FPS | OVERLAY_AUDIO_SOURCES},
        {11, 25, OVERLAY_BANNER | OVERLAY_MENU | OVERLAY_AUDIO_SOURCES},
        {10, 35, OVERLAY_BANNER | OVERLAY_MENU | OVERLAY_AUDIO_SOURCES},  // on the audio toggle's open edge
        {600, 88, OVERLAY_AUDIO_SOURCES},                                  // CLOSE
    };
    for (const auto& c : clicks) {
        ClickFrame(c.x, c.y);
        EXPECT_EQ(DebugOverlay_Flags(), c.flags) << c.x << "," << c.y;
    }
}

// Each text-drawing call is timed under its own marker.
TEST_F(DebugOverlayTest, TextDrawingIsTimedUnderTheTextMarker)
{
    DebugOverlay_BeginFrame();
    s_overlayNow += 100;
    GR_Text_Draw(0.0f, 0.0f, "abc", -1, -1);
    GR_Text_DrawTransformed(0.0f, 0.0f, "abc", -1, -1, 2.0f, 2.0f, 30.0f);
    int count = 0;
    const OverlayMarker* markers = DebugOverlay_Markers(&count);
    // "Total" plus one marker for each call: the transformed draw must not open a second one
    // inside its own.
    ASSERT_EQ(count, 3);
    for (int i = 1; i < 3; ++i) {
        EXPECT_STREQ(markers[i].label, "Text");
        EXPECT_EQ(markers[i].colour, 0x00FFFF00u);
        // The clock stood at 1000000 and was moved by 100 before both calls.
        EXPECT_EQ(markers[i].start, 1000100u);
    }
    DebugOverlay_EndFrame();
}

}  // namespace
