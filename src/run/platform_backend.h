// The platform back end of a run, chosen once at start-up from the command
// line: the desktop one (SDL window, OpenGL device, SDL message box, file
// dialog, splash, crashes left to their default action) or the one of
// "-headless" runs (an off-screen device with no window; boxes, failures and
// crash reports on standard error).
#pragma once

#include <memory>
#include <string>

class IAudioDevice;

struct PlatformBackend {
    const char* name;  ///< "desktop" or "headless"
    /// Installs ShowMessageBox's hook.
    void (*installMessageBox)();
    /// What a crash does: a report on standard error and exit code 1 (headless),
    /// or the default action after the temporary folder is removed.
    void (*installCrashHandlers)();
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
    /// Opens the audio device: OpenAL (desktop, falling back to the null
    /// device when no sound device opens) or the null device.
    std::unique_ptr<IAudioDevice> (*createAudioDevice)();
};

/// Chooses the headless back end when `headless`, the desktop one otherwise, and
/// installs its message box. Until the first call the desktop one is current.
void Platform_Select(bool headless);
const PlatformBackend& Platform_Current();
