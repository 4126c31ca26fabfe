// The display globals (sizes, modes, switches of the frame cycle) and the
// platform row graphics start-up draws its window and device from. Kept apart
// from the frame cycle so the frame state, the overlay and the window
// queries can read them without reaching back up into display.
#pragma once

#include <cstdint>
#include <string>

class IRenderDevice;

struct DisplayState {
    int drawWidth = 640, drawHeight = 480;
    int backWidth = 640, backHeight = 480;
    int clientWidth = 640, clientHeight = 480;
    int windowedWidth = 640, windowedHeight = 480;
    bool fullscreen = false;
    int savedFullWidth = -1, savedFullHeight = -1;
    int pendingWidth = -1, pendingHeight = -1;
    int resizeCountdown = 0;
    bool windowMoved = false;
    int multisample = 0;
    bool vsync = false;
    bool alternateSync = false;
    bool manualClears = false;
    bool batchingQuirk = false;
    bool adapterDetectionOff = false;
    bool keepAspect = false;
    bool startInterpolation = false;
    int frameDepth = 0;
    int64_t presentDuration = 0;
    int64_t lastPresent = -1, previousPresent = -1, correction = 0;
    /// draw_enable_drawevent: off skips the frame step's draw phase and the
    /// present (true at game start).
    bool drawEventEnabled = true;
    bool windowActive = true;
};
DisplayState& GR_Display();

/// The adapter as the drawing context names it: description, maker, and the
/// driver version as two 32-bit halves (major << 16 | minor, release << 16).
struct DisplayAdapterInfo {
    std::string name;
    std::string deviceName;
    uint32_t driverVersionHigh = 0;
    uint32_t driverVersionLow = 0;
};

/// What graphics start-up needs from the platform: a device for the window,
/// the desktop and the window itself. The null row has no device, a 32-bit
/// 60 Hz desktop that cannot change mode, and does nothing; the screen size
/// alone stays unset (null), as its callers fall back differently: the
/// display queries report 640 x 480 and the size clamps do not clamp.
struct DisplayPlatform {
    static constexpr const char* kName = "display platform";
    IRenderDevice* (*createDevice)(void* window, int width, int height, uint32_t flags) =
        [](void*, int, int, uint32_t) -> IRenderDevice* { return nullptr; };
    void (*releaseDevice)(IRenderDevice* device) = [](IRenderDevice*) {};
    int (*screenWidth)() = nullptr;
    int (*screenHeight)() = nullptr;
    int (*colourDepth)() = [] { return 32; };
    int (*frequency)() = [] { return 60; };
    /// Changes (or with test true only checks) the desktop mode; fields <= 0 stay.
    bool (*setMode)(int width, int height, int frequency, int bits, bool test) = [](int, int, int, int, bool) {
        return false;
    };
    /// Leaves the size as it is when there is no window.
    void (*getClientSize)(int* width, int* height) = [](int*, int*) {};
    /// Resizes the window's client area; centre places it in the screen middle.
    void (*setClientSize)(int width, int height, bool centre) = [](int, int, bool) {};
    void (*setFullscreen)(bool on) = [](bool) {};
    void (*showWindow)() = [] {};
    /// Leaves the position as it is when there is no window.
    void (*getCursor)(int* x, int* y) = [](int*, int*) {};
    void (*setCursor)(int x, int y) = [](int, int) {};
    void (*messageBox)(const char* text) = [](const char*) {};
    void (*setCaption)(const char* text) = [](const char*) {};
    /// Client-size limits; values <= 0 mean none.
    void (*setSizeLimits)(int minWidth, int minHeight, int maxWidth, int maxHeight) = [](int, int, int, int) {};
    /// Screen position of the client area (left as it is without a window).
    void (*getPosition)(int* x, int* y) = [](int*, int*) {};
    void (*setPosition)(int x, int y) = [](int, int) {};
    /// A standard cursor (WindowCursorShape); negative hides it.
    void (*setCursorShape)(int shape) = [](int) {};
    /// Adapter description, for the manual-clear decision; null when unknown.
    const char* (*adapterDescription)() = []() -> const char* { return nullptr; };
    /// Dots per inch of the screen that shows the window (horizontal, or
    /// vertical); false when the system cannot tell (no window or display).
    bool (*screenDpi)(bool vertical, double* dpi) = [](bool, double*) { return false; };
    /// The adapter that draws: false without a drawing context.
    bool (*adapterInfo)(DisplayAdapterInfo* info) = [](DisplayAdapterInfo*) { return false; };
};
/// Installs the platform row for `owner` (claiming the table).
void GR_SetDisplayPlatform(const DisplayPlatform& platform, const char* owner);
const DisplayPlatform& GR_GetDisplayPlatform();
