// The two platform back ends and the choice between them. Start-up steps,
// failures and the package choice call the current back end instead of
// testing for "-headless" themselves.
#include "run/platform_backend.h"

#include "audio/audio_host.h"
#include "core/hook_table.h"
#include "core/message_box.h"
#include "graphics/display.h"
#include "graphics/render_device.h"
#include "input/host/dialogs.h"
#include "input/host/host_platform.h"
#include "input/input_backend.h"
#include "net/http/http_transport.h"
#include "platform/curl/http_curl.h"
#include "platform/null/audio_null.h"
#include "platform/openal/audio_openal.h"
#include "platform/null/message_box_null.h"
#include "platform/opengl/gl_context.h"
#include "platform/posix/entry_dialog.h"
#include "platform/posix/entry_paths.h"
#include "platform/posix/priority_posix.h"
#include "platform/posix/signals_posix.h"
#include "platform/posix/store_library_posix.h"
#include "platform/posix/system_info_posix.h"
#include "platform/posix/url_launch_posix.h"
#include "platform/sdl2/clipboard_sdl.h"
#include "platform/sdl2/error_dialog_sdl.h"
#include "platform/sdl2/input_backend_sdl.h"
#include "platform/sdl2/message_box_sdl.h"
#include "platform/sdl2/window_sdl.h"
#include "run/dialog_provider.h"
#include "run/window.h"
#include "script/error_report.h"
#include "script/startup_registry.h"
#include "store/store_platform.h"

namespace {

// ---- Desktop ------------------------------------------------------------------

void DesktopSplash() { Startup_RunStep(StartupStep::Splash_Show); }

// A fatal load error already reported is not shown again in a box; it goes
// to standard error once more so that it is not lost behind the log.
void DesktopFailure(const char* text)
{
    if (!g_LoadErrorShown)
        ShowMessageBox(text);
    else
        MessageBoxNull_Show(text, nullptr);
}

// A machine with no sound device plays on the silent device, as a headless
// run does, so every audio call answers as it would with sound.
std::unique_ptr<IAudioDevice> DesktopAudioDevice()
{
    if (std::unique_ptr<IAudioDevice> device = AudioOpenAL_Create())
        return device;
    Audio_Log("No audio device could be opened: sound goes to the silent device\n");
    return AudioNull_Create();
}

bool DesktopChoosePackage(std::string* path, std::string* message)
{
    std::string chosen;
    FileDialogResult r = Entry_OpenFileDialog(&chosen);
    if (r != FileDialogResult::Chosen) {
        *message = r == FileDialogResult::Cancelled
                       ? "No game package chosen."
                       : "No game package found.\nPut data.win beside the kinet program, or run:\n  kinet -game <package file>";
        return false;
    }
    *path = Entry_AbsolutePath(chosen);
    return true;
}

// ---- Headless ---------------------------------------------------------------------

void HeadlessSplash() {}

// A fatal load error already reached standard error.
void HeadlessFailure(const char* text)
{
    if (!g_LoadErrorShown)
        MessageBoxNull_Show(text, nullptr);
}

bool HeadlessChoosePackage(std::string*, std::string* message)
{
    *message = "No game package found: put data.win beside the kinet program or run kinet -game <package file>.";
    return false;
}

const PlatformBackend kDesktop = {
    .name = "desktop",
    .installMessageBox = MessageBoxSDL_Install,
    .installCrashHandlers = Signals_InstallCrashCleanUp,
    .createWindow = Graphics_CreateWindow,
    .startGraphics = Graphics_StartDevice,
    .showSplash = DesktopSplash,
    .showFailure = DesktopFailure,
    .choosePackage = DesktopChoosePackage,
    .createAudioDevice = DesktopAudioDevice,
};

const PlatformBackend kHeadless = {
    .name = "headless",
    .installMessageBox = MessageBoxNull_Install,
    .installCrashHandlers = Signals_InstallHeadlessCrashHandlers,
    .createWindow = Graphics_CreateOffscreenWindow,
    .startGraphics = Graphics_StartOffscreenDevice,
    .showSplash = HeadlessSplash,
    .showFailure = HeadlessFailure,
    .choosePackage = HeadlessChoosePackage,
    .createAudioDevice = AudioNull_Create,
};

// Both back ends load the store library and read the locale through POSIX.
const StorePlatform kPosixStore = {
    .openLibrary = StoreLibrary_Open,
    .librarySymbol = StoreLibrary_Symbol,
    .closeLibrary = StoreLibrary_Close,
    .writeFileNoFollow = StoreLibrary_WriteFileNoFollow,
    .folderOf = Entry_FolderOf,
    .language = SystemInfo_Language,
    .region = SystemInfo_Region,
    .networkConnected = SystemInfo_NetworkConnected,
};

// Both back ends reach the window, clipboard and launcher through SDL and
// POSIX; without a window the handle is null and the clipboard is empty (the
// device is the null device until graphics start-up installs one).
void* WindowDevice() { return static_cast<void*>(&Render_Device()); }

const HostPlatform kSdlHost = {
    .name = "sdl2",
    .windowHandle = Window_GetHandle,
    .windowDevice = WindowDevice,
    .setWindowTitle = Window_SetCaption,
    .clipboardHasText = ClipboardSDL_HasText,
    .clipboardGetText = ClipboardSDL_GetText,
    .clipboardSetText = ClipboardSDL_SetText,
    .setPriority = Priority_SetNice,
    .openUrl = UrlLaunch_Open,
};

const PlatformBackend* s_current = &kDesktop;

}  // namespace

void Platform_Select(bool headless)
{
    s_current = headless ? &kHeadless : &kDesktop;
    GLContext_PrepareDriver();
    s_current->installMessageBox();
    // Boxes and dialogs first leave exclusive full screen, where they could
    // not be seen; headless runs have no full screen to leave.
    if (!headless)
        Hooks_Set(g_MessageBoxHooks, &MessageBoxHooks::leaveFullscreen, Display_LeaveFullscreen, "platform back end");
    // Both back ends send HTTP requests through libcurl.
    Http_SetTransport(HttpCurl_Transport());
    Store_SetPlatform(&kPosixStore);
    // Both read input through SDL: a run without a window still gets
    // synthetic keys and devices through SDL's event queue, started when
    // the game first uses them so that a game that never does loads no SDL.
    Input_SetBackend(headless ? InputSDL_BackendOnFirstUse() : InputSDL_Backend());
    Host_SetPlatform(&kSdlHost);
    // Without a desktop no dialog can be shown: each answers as the
    // dialogs' callers give for that, and an error is only logged.
    if (headless) {
        Hooks_Reset(g_DialogHooks);
        Hooks_Reset(g_ErrorDialogHooks);
    } else {
        Hooks_Install(g_DialogHooks, {.show = DesktopDialogs_Show, .openModeless = DesktopDialogs_Open},
                      "platform back end");
        Hooks_Set(g_ErrorDialogHooks, &ErrorDialogHooks::show, ErrorDialogSDL_Run, "platform back end");
    }
}

const PlatformBackend& Platform_Current() { return *s_current; }
