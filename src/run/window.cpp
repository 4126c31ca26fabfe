// The main window as a module: window creation from the header with its
// events routed to the display and input state, the device started on it,
// the message pump and the platform's input devices. Window and device come
// from the current platform back end.
#include "run/window.h"

#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "base/options_ini.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/graphics_startup.h"
#include "graphics/render_device.h"
#include "graphics/shader_program.h"
#include "graphics/texture_table.h"
#include "graphics/window_state.h"
#include "input/input_backend.h"
#include "platform/null/window_null.h"
#include "platform/hlsl/translator_process.h"
#include "platform/opengl/gl_device.h"
#include "platform/sdl2/input_sdl.h"
#include "platform/sdl2/window_sdl.h"
#include "base/command_line.h"
#include "base/game_header.h"
#include "base/frame_phases.h"
#include "base/game_options.h"
#include "run/overlay_pointer.h"
#include "run/platform_input.h"
#include "run/platform_backend.h"
#include "base/run_log.h"
#include "resources/particles/particle_draw.h"
#include "run/startup.h"
#include "script/error_report.h"
#include "script/startup_registry.h"
#include "world/room_commands.h"

namespace {

// ---- Window -----------------------------------------------------------------

void OnResized(int width, int height)
{
    DisplayState& d = GR_Display();
    // Sizes the display already has or waits for are not a user resize (SDL
    // also reports the sizes the renderer sets itself).
    if (width == d.pendingWidth && height == d.pendingHeight && d.resizeCountdown > 0)
        return;
    if (d.pendingWidth == -1 && width == d.backWidth && height == d.backHeight)
        return;
    d.pendingWidth = width;
    d.pendingHeight = height;
    d.resizeCountdown = 10;
}

void OnFocus(bool active) { GR_Display().windowActive = active; }

void OnToggleFullscreen()
{
    if (!Game_Options().altEnterFullScreen)
        return;
    DisplayState& d = GR_Display();
    d.fullscreen = !d.fullscreen;
    d.resizeCountdown = 10;
}

// Alt+F4 closes nothing in a game; a sub-game ends and hands back.
void OnAltF4()
{
    if (Startup_IsSubGame())
        Command_EndGame();
}

// The device draws into the window, so it goes first; textures made on it
// go with it.
void OnClosing()
{
    TextureTable_FreeAll();
    Particle_FreeTextures();
    GR_Shutdown();
}

// The display went (its server ended, or the connection was killed): nothing
// drawn can be released any more and no game code can run on. The process
// ends with code 1 as a fatal error ends it, the files the game left open
// written first.
void OnDisplayLost() { Error_ExitProcess(1); }

// Without a window only input events arrive (synthetic keys among them).
void Pump()
{
    if (Window_GetHandle() == nullptr && !InputSDL_EventsStarted())
        return;
    if (!Window_PumpEvents())
        Run_Globals().running = false;
}

}  // namespace

bool Graphics_CreateWindow()
{
    GLDevice_InstallDisplayPlatform();
    WindowHooks hooks = PlatformInput_WindowRow();
    hooks.resized = OnResized;
    hooks.focus = OnFocus;
    hooks.toggleFullscreen = OnToggleFullscreen;
    hooks.altF4 = OnAltF4;
    hooks.closing = OnClosing;
    hooks.displayLost = OnDisplayLost;
    Hooks_Install(Window_Hooks(), hooks, "window");
    const GameHeader& h = Game_Header();
    // The caption is the display name alone: a package without one has none.
    const std::string& title = h.displayName;
    if (!Window_Create(h.windowWidth, h.windowHeight, h.infoFlags, title.c_str())) {
        Log_Debug("Failed to create mainwindow\n");
        std::fprintf(stderr, "No window could be made: %s\n", Window_LastError());
    }
    GR_Window_SetCaption(title.c_str());
    GR_Display().windowActive = true;
    return true;
}

namespace {

// The device on `window` (null: off screen) at the header's size.
bool StartDeviceOn(void* window)
{
    const CommandLineOptions& cmd = CommandLine_Options();
    DisplayState& d = GR_Display();
    d.manualClears = cmd.intel;
    d.adapterDetectionOff = cmd.vanillaGfx;
    // The start-up choices of "-manualvsync" / "-multivb" / "-novb" and
    // options.ini, which the display built-ins then report and change.
    const IniSettings& ini = Game_IniSettings();
    d.alternateSync = cmd.manualVsync || ini.alternateSync;
    Batch_SetMethod(cmd.noVb ? 2 : cmd.multiVb ? 1 : ini.vertexBufferMethod);
    const GameOptions& o = Game_Options();
    const GameHeader& h = Game_Header();
    if (!Graphics_Startup(window, h.windowWidth, h.windowHeight, h.infoFlags, o.setDisplayMode,
                          o.colourDepthCode, o.resolutionCode, o.refreshRateCode))
        return false;
    // Leaving full screen (or a reset without a pending size) returns to
    // the game's own window size.
    d.windowedWidth = d.drawWidth;
    d.windowedHeight = d.drawHeight;
    return true;
}

}  // namespace

bool Graphics_StartDevice()
{
    // Without a window the device cannot start (the window step logged why).
    if (Window_GetHandle() == nullptr)
        return false;
    return StartDeviceOn(Window_GetHandle());
}

bool Graphics_CreateOffscreenWindow()
{
    const GameHeader& h = Game_Header();
    GLDevice_InstallOffscreenDisplayPlatform(h.windowWidth, h.windowHeight);
    GR_Display().windowActive = true;
    return true;
}

bool Graphics_StartOffscreenDevice()
{
    if (StartDeviceOn(nullptr))
        return true;
    // Only a machine where no GL context can be made at all runs on the null
    // device, which draws nothing; it is said once per process.
    GLDevice_SayNoContext(GLDevice_LastError());
    return GraphicsNull_Start();
}

namespace {

// Input and device events reach the game on every back end (a run without
// a window still gets synthetic keys); the back end's window then adds its own.
bool StepWindowCreate()
{
    Hooks_Install(Window_Hooks(), PlatformInput_WindowRow(), "window");
    Input_StartGamepads();
    bool made = Platform_Current().createWindow();
    GR_Window_InitCursor(Game_Header().infoFlags);
    return made;
}

bool StepWindowDestroy()
{
    Window_Destroy();
    Hooks_Reset(Window_Hooks());
    return true;
}

// ---- Graphics start-up -------------------------------------------------------

bool StepInitGraphics()
{
    if (!Platform_Current().startGraphics())
        return false;
    Log_Debug("Background_InitTextures()\n");
    Startup_RunStep(StartupStep::Background_InitTextures);
    Log_Debug("Sprite_InitTextures()\n");
    Startup_RunStep(StartupStep::Sprite_InitTextures);
    Log_Debug("Font_InitTextures()\n");
    Startup_RunStep(StartupStep::Font_InitTextures);
    Startup_RunStep(StartupStep::Display_Prepare);
    return true;
}

// With the freeze-when-inactive option a window without the focus runs no
// events and draws nothing; input and timing still go on.
bool FrozenNow() { return Game_Options().freezeOnLostFocus && !GR_Display().windowActive; }

void InstallHooks()
{
    // The window's events table is this module's: it holds the input row from
    // the start (no event is pumped before the window step sets that row
    // again), and the window's own events once the back end makes a window.
    Hooks_Install(Window_Hooks(), PlatformInput_WindowRow(), "window");
    const char* windowOnly = "set when the back end makes a window; a run without one has no window events";
    Hooks_LeaveUnset(Window_Hooks(), &WindowHooks::resized, windowOnly);
    Hooks_LeaveUnset(Window_Hooks(), &WindowHooks::focus, windowOnly);
    Hooks_LeaveUnset(Window_Hooks(), &WindowHooks::toggleFullscreen, windowOnly);
    Hooks_LeaveUnset(Window_Hooks(), &WindowHooks::altF4, windowOnly);
    Hooks_LeaveUnset(Window_Hooks(), &WindowHooks::closing, windowOnly);
    Hooks_LeaveUnset(Window_Hooks(), &WindowHooks::displayLost, windowOnly);
    Hooks_Fill(Run_FramePhases(), "window", "frame phase: freeze").frozen = FrozenNow;
    GLDevice_InstallDisplayPlatform();
    Hooks_Set(g_ShaderHooks, &ShaderHooks::translateAll, TranslatorProcess_TranslateAll, "window");
    Hooks_Set(g_MessagePumpHooks, &MessagePumpHooks::pump, Pump, "window");
    OverlayPointer_Install();
}

const ModuleStep kSteps[] = {
    {StartupStep::PumpMessages, AlwaysStep<PumpMessages>},
    {StartupStep::Window_Create, StepWindowCreate},
    {StartupStep::Startup_InitGraphics, StepInitGraphics},
    {StartupStep::Window_Destroy, StepWindowDestroy},
};

}  // namespace

const KinetModule g_WindowModule = MakeModule("window", InstallHooks, kSteps);
