// The platform back end of a run, chosen once at start-up from the command
// line: the desktop one (SDL window, OpenGL device, SDL message box, file
// dialog, splash) or the null one of "-headless" runs (no window, no device,
// boxes and failures on standard error).
#pragma once

#include <string>

struct PlatformBackend {
    const char* name;  ///< "desktop" or "null"
    /// Installs ShowMessageBox's hook.
    void (*installMessageBox)();
    /// The window step; false only when start-up cannot go on.
    bool (*createWindow)();
    /// Starts the graphics device on the window; false when it cannot.
    bool (*startGraphics)();
    void (*showSplash)();
    /// Shows a start-up failure once (see Run_ShowFailure).
    void (*showFailure)(const char* text);
    /// Lets the user pick a game package when none was given: true with an
    /// absolute `path`, false with the `message` to show.
    bool (*choosePackage)(std::string* path, std::string* message);
};

/// Chooses the null back end when `headless`, the desktop one otherwise, and
/// installs its message box. Until the first call the desktop one is current.
void Platform_Select(bool headless);
const PlatformBackend& Platform_Current();
