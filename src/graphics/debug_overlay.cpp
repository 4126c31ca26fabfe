// The debug overlay: frame-rate markers, the frame-rate line and bars, banner and menu.
#include "graphics/debug_overlay.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/clock.h"
#include "base/game_header.h"
#include "base/game_options.h"
#include "base/overlay_flags.h"
#include "base/run_globals.h"
#include "core/console.h"
#include "graphics/batch.h"
#include "graphics/display_state.h"
#include "graphics/draw_state.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/text/debug_font.h"
#include "graphics/transforms.h"

namespace {

// One fifteenth of a second across the window width.
constexpr float kBarTimeScale = 66666.664f;
// In engine channel order, so an opaque dark red; DrawBars converts it with the other marker
// colours.
constexpr uint32_t kTotalColour = 0xFF000080;

// Everything that DebugOverlay_Init resets. The stack points into the markers array of the same
// object, so a copy made while markers are open would still refer to the source.
struct OverlayState {
    OverlayMarker markers[kOverlayMaxMarkers];
    int markerCount = 0;
    OverlayMarker* stack[kOverlayMaxDepth];
    int stackTop = 0;
    // Begins past the stack depth: their ends pop nothing.
    int overflow = 0;
    bool inFrame = false;
    uint64_t frameStart = 0;
    float fps = 0.0f;
    int32_t minimum = INT_MAX, maximum = INT_MIN, average = 30;
    int32_t frameCounter = 0;
    int32_t gestureProgress = 0;
    int32_t pointerX = 0, pointerY = 0;
};

// Kept across DebugOverlay_Init: set by start-up and the package load.
bool s_packageMarked = false;
// The callbacks are called without a test, so whoever replaces them has to supply each one that
// the set flags can reach.
OverlayHooks s_hooks;

OverlayState s_overlay;
uint64_t Now() { return s_hooks.clock(); }

// Engine 0xAABBGGRR to device 0xAARRGGBB.
uint32_t DeviceColour(uint32_t c) { return GR_ToDeviceColour(c, c >> 24); }

struct SavedDrawState {
    uint32_t zEnable, cull, lighting, fog;
    Matrix view, projection, world;
    ProjectionState projectionState;
};

SavedDrawState s_saved;
// Counts nested BeginDraw calls; the outermost pair alone saves and restores, so an inner one
// cannot overwrite s_saved with the overlay's own state.
int s_drawDepth = 0;

SavedDrawState SaveAndSetDrawState()
{
    // All old values are read before the first change below, and the projection state is copied
    // here because it is later edited through a reference.
    SavedDrawState saved{RenderStateCache::GetRenderState(RS_ZENABLE), RenderStateCache::GetRenderState(RS_CULLMODE),
        RenderStateCache::GetRenderState(RS_LIGHTING), RenderStateCache::GetRenderState(RS_FOGENABLE), {}, {}, {},
        GR_GetProjectionState()};
    // The world matrix too: the game's own stays in force across frames.
    Render_GetMatrix(MATRIX_WORLD, &saved.world);
    Render_GetMatrix(MATRIX_VIEW, &saved.view);
    Render_GetMatrix(MATRIX_PROJECTION, &saved.projection);
    int wb = 0, hb = 0;
    Render_Device().GetBackBufferSize(&wb, &hb);
    // A back buffer size of 0 would otherwise divide by zero in the view offset.
    wb = std::max(wb, 1);
    hb = std::max(hb, 1);
    Matrix view;
    Matrix_Identity(&view);
    // Moves the origin to the top left corner so the overlay can draw in pixels: at 1280 x 720 the
    // offset is about (-640.0008, -359.9986).
    view.m[3][0] = static_cast<float>(-(wb / 2)) - 1.0f / static_cast<float>(wb);
    view.m[3][1] = static_cast<float>(-(hb / 2)) + 1.0f / static_cast<float>(hb);
    // Puts depth 0 about halfway between the near plane at 1 and the far plane at 32000, so the
    // small depths used here are not clipped.
    view.m[3][2] = 16000.0f;
    Render_SetMatrix(MATRIX_VIEW, view);
    ProjectionState& projection = GR_GetProjectionState();
    projection.orthographic = true;
    projection.nearPlane = 1.0f;
    projection.farPlane = 32000.0f;
    Matrix ortho;
    // The negative height makes y grow downwards.
    Matrix_Ortho(&ortho, static_cast<float>(wb), static_cast<float>(-hb), 1.0f, 32000.0f);
    Render_SetMatrix(MATRIX_PROJECTION, ortho);
    RenderStateCache::SetRenderState(RS_ZENABLE, 0);
    RenderStateCache::SetRenderState(RS_CULLMODE, kCullNone);
    RenderStateCache::SetRenderState(RS_LIGHTING, 0);
    RenderStateCache::SetRenderState(RS_FOGENABLE, 0);
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 1);
    Matrix identity;
    Matrix_Identity(&identity);
    Render_SetMatrix(MATRIX_WORLD, identity);
    return saved;
}

void RestoreDrawState(const SavedDrawState& saved)
{
    // The overlay's vertices are drawn under its own transforms.
    FlushBatch();
    RenderStateCache::SetRenderState(RS_ZENABLE, saved.zEnable);
    RenderStateCache::SetRenderState(RS_CULLMODE, saved.cull);
    RenderStateCache::SetRenderState(RS_LIGHTING, saved.lighting);
    RenderStateCache::SetRenderState(RS_FOGENABLE, saved.fog);
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 1);
    GR_GetProjectionState() = saved.projectionState;
    Render_RestoreMatrix(MATRIX_PROJECTION, saved.projection);
    Render_RestoreMatrix(MATRIX_VIEW, saved.view);
    Render_RestoreMatrix(MATRIX_WORLD, saved.world);
}

void PutVertex(VertexPosColourUV* v, float x, float y, float z, uint32_t colour) { *v = {x, y, z, colour, 0.0f, 0.0f}; }

// One rectangle per marker from y 10 to 20, then five white ticks a quarter
// of the width apart.
void DrawBars()
{
    int width = GR_Display().windowedWidth;
    if (width <= 0 || s_overlay.markerCount == 0)
        return;
    float w = static_cast<float>(width);
    // A marker takes six vertices, so each batch holds whole rectangles. The batch limit has to be
    // at least 6, or the loop below would not advance.
    int perBatch = GetMaxBatchVertices() / 6;
    for (int first = 0; first < s_overlay.markerCount; first += perBatch) {
        int n = std::min(perBatch, s_overlay.markerCount - first);
        auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, VF_POS_COLOUR_UV, n * 6));
        for (int i = 0; i < n; ++i, v += 6) {
            const OverlayMarker& m = s_overlay.markers[first + i];
            // Times are microseconds since the frame began: at width 1280 a marker starting 33333
            // in begins near x 640. The subtraction is unsigned and relies on no marker starting
            // before frameStart.
            float x0 = static_cast<float>(m.start - s_overlay.frameStart) / kBarTimeScale * w;
            float x1 = static_cast<float>(m.end - s_overlay.frameStart) / kBarTimeScale * w;
            uint32_t c = DeviceColour(m.colour);
            PutVertex(v + 0, x0, 10.0f, 0.5f, c);
            PutVertex(v + 1, x1, 10.0f, 0.5f, c);
            PutVertex(v + 2, x1, 20.0f, 0.5f, c);
            PutVertex(v + 3, x1, 20.0f, 0.5f, c);
            PutVertex(v + 4, x0, 20.0f, 0.5f, c);
            PutVertex(v + 5, x0, 10.0f, 0.5f, c);
        }
    }
    // Integer division: width 1280 puts the ticks at 0, 320, 640, 960 and 1280, each step standing
    // for a sixtieth of a second.
    int quarter = width / 4;
    auto* t = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_LINELIST, nullptr, VF_POS_COLOUR_UV, 10));
    for (int i = 0; i < 5; ++i) {
        float x = static_cast<float>(quarter * i);
        PutVertex(t + 2 * i, x, 8.0f, 0.4f, 0xFFFFFFFFu);
        PutVertex(t + 2 * i + 1, x, 20.0f, 0.4f, 0xFFFFFFFFu);
    }
}

// The menu flag is left out because the menu is drawn as part of the banner.
constexpr uint32_t kDrawnFlags = OVERLAY_FPS | OVERLAY_BANNER | OVERLAY_AUDIO_SOURCES | OVERLAY_AUDIO_SYNC;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Translucent black across the top, the runtime and game versions, the
// close button and, with the menu, the two toggles.
void DrawBanner()
{
    int width = GR_Display().windowedWidth;
    float w = static_cast<float>(width);
    DebugOverlay_DrawRect(0.0f, 0.0f, w, 100.0f, 0xC0000000u);
    char marked = s_packageMarked ? '*' : ' ';
    DebugFont_PrintCentred(40.0f, w, kWhite, "Quova Works Kinet v%d.%d(%d)[%s]%c", 1, 0, 999, "r32908", marked);
    if (Game_Header().present) {
        const GameOptions& options = Game_Options();
        DebugFont_PrintCentred(54.0f, w, kWhite, "Game : %s v%d.%d", Game_Header().displayTitle.c_str(), options.versionMajor,
                               options.versionMinor);
    }
    // The clickable area in HandlePointer is written out separately with its own numbers, so
    // moving this text means changing both places.
    DebugFont_Print(w - 80.0f, 80.0f, kWhite, "CLOSE");
    if ((Overlay_Flags() & OVERLAY_MENU) != 0) {
        // These two lines also have fixed click areas in HandlePointer, y 11 to 25 for the first
        // and 31 to 45 for the second.
        DebugFont_Print(10.0f, 10.0f, kWhite, "%s", (Overlay_Flags() & OVERLAY_FPS) != 0 ? "FPS : ON" : "FPS : OFF");
        DebugFont_Print(10.0f, 30.0f, kWhite, "%s", (Overlay_Flags() & OVERLAY_AUDIO_SOURCES) != 0 ? "AUDIO : ON" : "AUDIO : OFF");
    }
}

// One click against a gesture: true when it completes it. Clicks outside
// the window's 10 x 10 grid neither advance nor reset the progress.
bool MatchGesture(const uint32_t* cells, int count, int x, int y)
{
    int w = GR_Display().windowedWidth, h = GR_Display().windowedHeight;
    if (w <= 0 || h <= 0)
        return false;
    // At width 1280, x 1279 falls in column 9, while x 1280 gives 10 and is rejected below.
    int column = static_cast<int>(static_cast<double>(x) / w * 10.0);
    int row = static_cast<int>(static_cast<double>(y) / h * 10.0);
    // Negative positions need their own test, because the cast rounds towards zero and would turn
    // x -5 into column 0.
    if (x < 0 || y < 0 || column > 9 || row > 9)
        return false;
    // One counter serves both gestures; HandlePointer tries at most one of them per click,
    // depending on whether the banner is open.
    int& progress = s_overlay.gestureProgress;
    if (progress < 0 || progress >= count)
        progress = 0;
    uint32_t cell = cells[progress];
    // The cell 0x010009 is column 9, row 0 with tolerance 1, so it accepts columns 8 and 9 in rows
    // 0 and 1.
    int tolerance = static_cast<int>((cell >> 16) & 0xFF);
    if (std::abs(column - static_cast<int>(cell & 0xFF)) > tolerance ||
        std::abs(row - static_cast<int>((cell >> 8) & 0xFF)) > tolerance) {
        // A wrong click starts the gesture over and is not itself tried as its first cell.
        progress = 0;
        return false;
    }
    if (++progress < count)
        return false;
    progress = 0;
    return true;
}

void ToggleFlag(uint32_t bit) { Overlay_Flags() ^= bit; }

// Opening, closing and the menu toggles, by clicks of device 0.
void HandlePointer()
{
    int x = s_overlay.pointerX, y = s_overlay.pointerY;
    // The last position is passed in, so a callback that writes nothing leaves the pointer where
    // it was.
    bool click = s_hooks.pointer(&x, &y);
    s_overlay.pointerX = x;
    s_overlay.pointerY = y;
    if (!click)
        return;
    uint32_t& flags = Overlay_Flags();
    // While the banner is closed a click can do nothing but advance the opening gesture. Returning
    // here keeps the click that opens it from also counting for the menu.
    if ((flags & OVERLAY_BANNER) == 0) {
        if (MatchGesture(OverlayOpenGesture, kOverlayOpenGestureCells, x, y))
            flags |= OVERLAY_BANNER;
        return;
    }
    int w = GR_Display().windowedWidth;
    // Closing clears the menu too, so the banner comes back without it next time.
    if (x > w - 80 && x < w - 16 && y >= 81 && y <= 95)
        flags &= ~static_cast<uint32_t>(OVERLAY_BANNER | OVERLAY_MENU);
    if ((flags & OVERLAY_MENU) != 0) {
        // Compares whole pixels; together with the line below it must match where DrawBanner
        // prints the toggles.
        if (x >= 11 && x <= 73 && y >= 11 && y <= 25)
            ToggleFlag(OVERLAY_FPS);
        else if (x > 10 && x < 74 && y > 30 && y < 46)
            ToggleFlag(OVERLAY_AUDIO_SOURCES);
    } else if (MatchGesture(OverlayMenuGesture, kOverlayMenuGestureCells, x, y)) {
        flags |= OVERLAY_MENU;
    }
}

}  // namespace

// Cells: column | row << 8 | tolerance << 16. Opening: the top corners
// twice, then the bottom corners; the menu: round the corners twice.
const uint32_t OverlayOpenGesture[kOverlayOpenGestureCells] = {
    0x010000, 0x010009, 0x010000, 0x010009, 0x010900, 0x010909, 0x020505,
};
// Every cell has tolerance 1, so a click one grid cell away from a corner still counts.
const uint32_t OverlayMenuGesture[kOverlayMenuGestureCells] = {
    0x010000, 0x010009, 0x010909, 0x010900, 0x010000, 0x010009, 0x010909, 0x010900,
};

void DebugOverlay_BeginDraw()
{
    // The depth is raised in the same test, so a nested call leaves the saved state alone.
    if (s_drawDepth++ == 0)
        s_saved = SaveAndSetDrawState();
}

void DebugOverlay_EndDraw()
{
    // An end without a begin is ignored instead of driving the depth below zero.
    if (s_drawDepth == 0)
        return;
    if (--s_drawDepth == 0)
        RestoreDrawState(s_saved);
}

void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour)
{
    // The strip order is top left, top right, bottom left, bottom right, which fills the rectangle
    // with two triangles. The colour is used as given, in device order, unlike a marker colour.
    // Pixel coordinates need an open DebugOverlay_BeginDraw.
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, nullptr, VF_POS_COLOUR_UV, 4));
    PutVertex(v + 0, x, y, 0.0f, colour);
    PutVertex(v + 1, x + width, y, 0.0f, colour);
    PutVertex(v + 2, x, y + height, 0.0f, colour);
    PutVertex(v + 3, x + width, y + height, 0.0f, colour);
}

uint64_t DebugOverlay_SystemClock() { return static_cast<uint64_t>(Timing_Time()); }
OverlayHooks& DebugOverlay_Hooks() { return s_hooks; }
void DebugOverlay_SetPackageMarked(bool marked) { s_packageMarked = marked; }
int32_t DebugOverlay_GestureProgress() { return s_overlay.gestureProgress; }

void DebugOverlay_Init()
{
    // The hooks and the package mark live outside this struct and keep their values.
    s_overlay = OverlayState{};
}

void DebugOverlay_BeginFrame()
{
    s_overlay.stackTop = 0;
    s_overlay.overflow = 0;
    // Must be set before ProfileBegin below, which would otherwise call this function again
    // without end.
    s_overlay.inFrame = true;
    // Read before the first marker starts, so marker offsets from it do not go negative as long as
    // the clock does not run backwards.
    s_overlay.frameStart = Now();
    s_overlay.markerCount = 0;
    // With the count just reset this becomes markers[0], the one DebugOverlay_EndFrame takes the
    // frame time from.
    ProfileBegin(kTotalColour, "Total");
}

void ProfileBegin(uint32_t colour, const char* label)
{
    // The first marker after a finished frame opens the next one, so a caller need not begin it
    // explicitly.
    if (!s_overlay.inFrame)
        DebugOverlay_BeginFrame();
    if (s_overlay.markerCount >= kOverlayMaxMarkers)
        return;
    if (s_overlay.stackTop >= kOverlayMaxDepth) {
        ++s_overlay.overflow;
        return;
    }
    OverlayMarker* m = &s_overlay.markers[s_overlay.markerCount++];
    m->start = Now();
    // A marker that is never ended has no width instead of a stale end time.
    m->end = m->start;
    m->colour = colour;
    // Just the pointer is kept, so the label must outlive the frame; a string literal does.
    m->label = label;
    s_overlay.stack[s_overlay.stackTop++] = m;
}

void ProfileEnd()
{
    // Begins beyond the stack depth are the innermost ones, so their ends arrive first. With two
    // of them, the next two ends are used up here and the third closes a real marker.
    if (s_overlay.overflow > 0) {
        --s_overlay.overflow;
        return;
    }
    // An end with nothing open is ignored.
    if (s_overlay.stackTop > 0)
        s_overlay.stack[--s_overlay.stackTop]->end = Now();
}

void DebugOverlay_EndFrame()
{
    // Makes sure markers[0] exists even when nothing was profiled.
    if (!s_overlay.inFrame)
        DebugOverlay_BeginFrame();
    s_overlay.overflow = 0;
    // When every other begin had its end, the total is the one entry left, and this closes it.
    if (s_overlay.stackTop > 0)
        s_overlay.stack[--s_overlay.stackTop]->end = Now();
    const OverlayMarker& total = s_overlay.markers[0];
    // A negative present duration counts as 0. For example 15000 plus 1667 gives 16667
    // microseconds, about 59.999 frames a second, shown as 59.
    uint64_t duration = total.end - total.start + static_cast<uint64_t>(std::max<int64_t>(GR_Display().presentDuration, 0));
    // A duration of at least 1 avoids a division by zero and limits the rate to 1000000.
    s_overlay.fps = static_cast<float>(1000000.0 / static_cast<double>(std::max<uint64_t>(duration, 1)));
    int32_t n = static_cast<int32_t>(std::min(s_overlay.fps, 2147483520.0f));
    // The first 101 frames after a reset stay out of the statistics, so slow start-up frames do
    // not distort the minimum.
    if (s_overlay.frameCounter > 100) {
        s_overlay.minimum = std::min(s_overlay.minimum, n);
        s_overlay.maximum = std::max(s_overlay.maximum, n);
        // A running average in which the newest frame weighs half: from 30, two frames at 60 give
        // 45 and then 52. The sum is 64-bit so that it cannot overflow.
        s_overlay.average = static_cast<int32_t>((static_cast<int64_t>(s_overlay.average) + n) / 2);
    }
    ++s_overlay.frameCounter;
    // Handled before drawing, so a toggle clicked now already shows in this frame.
    HandlePointer();
    if ((Overlay_Flags() & kDrawnFlags) != 0) {
        // Read before the overlay draws, so the numbers leave out its own batches.
        int textureChanges = Batch_FrameTextureChanges(), batches = Batch_FrameBatchCount();
        DebugOverlay_BeginDraw();
        if ((Overlay_Flags() & OVERLAY_FPS) != 0) {
            // Not while the debugger holds the game paused.
            if (!Run_Globals().paused)
                DrawBars();
            DebugFont_PrintOutlined(0.0f, 0.0f, 0xFF000000u, 0xFFFFFFFFu, "%dfps\t\t(%d)(%d)", n, textureChanges, batches);
        }
        if ((Overlay_Flags() & OVERLAY_BANNER) != 0)
            DrawBanner();
        if ((Overlay_Flags() & OVERLAY_AUDIO_SOURCES) != 0)
            s_hooks.drawAudioSources();
        if ((Overlay_Flags() & OVERLAY_AUDIO_SYNC) != 0)
            s_hooks.drawAudioSync();
        DebugOverlay_EndDraw();
    }
    // Cleared last, so markers begun while the overlay draws still belong to this frame.
    s_overlay.inFrame = false;
}

bool DebugOverlay_InFrame() { return s_overlay.inFrame; }

uint32_t DebugOverlay_Flags() { return Overlay_Flags(); }
void DebugOverlay_SetFlags(uint32_t flags) { Overlay_Flags() = flags; }
void DebugOverlay_Show(bool on)
{
    // Changes the frame-rate bit alone; banner, menu and audio flags stay as they are.
    Overlay_Flags() = on ? (Overlay_Flags() | OVERLAY_FPS) : (Overlay_Flags() & ~static_cast<uint32_t>(OVERLAY_FPS));
}

float DebugOverlay_Fps() { return s_overlay.fps; }
int32_t DebugOverlay_FrameCount() { return s_overlay.frameCounter; }
OverlayFpsStats DebugOverlay_Stats() { return {s_overlay.minimum, s_overlay.maximum, s_overlay.average}; }

const OverlayMarker* DebugOverlay_Markers(int* count)
{
    *count = s_overlay.markerCount;
    // Points at the live array, which the next frame overwrites from the start.
    return s_overlay.markers;
}

void DebugOverlay_LogFps()
{
    const char* rule = "---------------------------------------------------------------\n";
    DebugConsole->Output("%s", rule);
    DebugConsole->Output("minFPS, maxFPS, avgFPS\n");
    // Until the statistics have a first sample this prints the start values: the largest int, the
    // smallest int and 30.
    DebugConsole->Output("%d, %d, %d\n", s_overlay.minimum, s_overlay.maximum, s_overlay.average);
    DebugConsole->Output("%s", rule);
}

