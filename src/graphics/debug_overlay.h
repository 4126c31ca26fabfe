// The debug overlay: per-frame timing markers whose outermost one gives the
// frame rate (fps_real), the frame-rate line and marker bars drawn on top of
// the frame, the banner with its close button and menu (opened by click
// gestures), the audio views, and the fps statistics logged at shutdown.
#pragma once

#include <cstdint>

/// Overlay switches: banner, frame-rate line and bars, menu, audio views.
enum OverlayFlag : uint32_t {
    OVERLAY_BANNER = 0x1,
    OVERLAY_FPS = 0x2,
    OVERLAY_MENU = 0x8,
    OVERLAY_AUDIO_SOURCES = 0x10,
    OVERLAY_AUDIO_SYNC = 0x20,
};

/// Fixed sizes of the marker table and the open-marker stack.
constexpr int kOverlayMaxMarkers = 1024;
constexpr int kOverlayMaxDepth = 58;

struct OverlayMarker {
    uint64_t start;
    uint64_t end;
    uint32_t colour;  // 0xAABBGGRR
    const char* label;  // not owned: callers pass literals
};

/// Clears the timing state (empty stack, no frame open, initial statistics).
void DebugOverlay_Init();
void DebugOverlay_BeginFrame();
/// Closes the frame: frame rate from the outermost marker plus the last
/// present, statistics, and the frame-rate line and bars when switched on.
void DebugOverlay_EndFrame();
void ProfileBegin(uint32_t colour, const char* label);
void ProfileEnd();
/// True between the overlay's frame begin and end.
bool DebugOverlay_InFrame();

/// A marker around a scope (closed on every way out).
class OverlayScope {
public:
    OverlayScope(uint32_t colour, const char* label) { ProfileBegin(colour, label); }
    ~OverlayScope() { ProfileEnd(); }
    OverlayScope(const OverlayScope&) = delete;
    OverlayScope& operator=(const OverlayScope&) = delete;
};

/// Colours of the engine's own markers.
constexpr uint32_t kOverlayTimingWait = 0xFF804040;
constexpr uint32_t kOverlayGarbage = 0xFF808080;
constexpr uint32_t kOverlayInput = 0xFF00FF00;
constexpr uint32_t kOverlayUpdate = 0xFF0000FF;
constexpr uint32_t kOverlayDraw = 0xFF00FFFF;
constexpr uint32_t kOverlayScroll = 0xFF008080;
constexpr uint32_t kOverlayText = 0x00FFFF00;

/// Saves the game's render states and transforms and sets up drawing in
/// back-buffer pixels (origin top left, y down); EndDraw draws what was
/// added and gives the game its states and transforms back.
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();
/// A filled untextured rectangle; colour in device order (0xAARRGGBB).
void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour);

/// The system clock in microseconds.
uint64_t DebugOverlay_SystemClock();

/// What the overlay needs from the layers above it.
/// The window's pointer (claimed as "overlay") and the audio host's views
/// (claimed as "overlay: audio views"); the null row has no pointer (the
/// overlay keeps its last position), draws no audio view and times frames
/// by the system clock.
struct OverlayHooks {
    static constexpr const char* kName = "overlay";
    /// The pointer of device 0 in overlay coordinates; true when its left
    /// button was released this frame.
    bool (*pointer)(int* x, int* y) = [](int*, int*) { return false; };
    /// The per-source and sync-group audio views.
    void (*drawAudioSources)() = [] {};
    void (*drawAudioSync)() = [] {};
    /// Microsecond clock of the timing; only tests install another.
    uint64_t (*clock)() = DebugOverlay_SystemClock;
};
OverlayHooks& DebugOverlay_Hooks();
/// Some object record of the package carries the marker bit on its sprite
/// (shown by the banner).
void DebugOverlay_SetPackageMarked(bool marked);

/// The click gestures (one word per cell: column, row, tolerance).
constexpr int kOverlayOpenGestureCells = 7;
constexpr int kOverlayMenuGestureCells = 8;
extern const uint32_t OverlayOpenGesture[kOverlayOpenGestureCells];
extern const uint32_t OverlayMenuGesture[kOverlayMenuGestureCells];
/// Clicks of the current gesture matched so far.
int32_t DebugOverlay_GestureProgress();

uint32_t DebugOverlay_Flags();
void DebugOverlay_SetFlags(uint32_t flags);
/// show_debug_overlay: sets or clears the frame-rate line alone.
void DebugOverlay_Show(bool on);

/// The last frame's rate (fps_real) and the number of frames ended.
float DebugOverlay_Fps();
int32_t DebugOverlay_FrameCount();
struct OverlayFpsStats {
    int32_t minimum, maximum, average;
};
OverlayFpsStats DebugOverlay_Stats();
/// The markers of the current (or last) frame in recording order.
const OverlayMarker* DebugOverlay_Markers(int* count);

/// Writes the minimum, maximum and average frame rate to DebugConsole.
void DebugOverlay_LogFps();
