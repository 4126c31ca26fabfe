// The main window over SDL: creation from the header's size and flags,
// size, full screen, caption and destruction.
#include "platform/sdl2/window_sdl.h"

#include "platform/sdl2/sdl_api.h"

#include <cstring>
#include <string>

#include "core/console.h"
#include "platform/posix/stderr_capture.h"
#include "platform/sdl2/x11_watch_sdl.h"

namespace {

SDL_Window* s_window = nullptr;
bool s_fullscreen = false;
bool s_shown = false;  // shown once already
std::string s_error;

// Without a display SDL falls back to video drivers that show nothing; a
// window there is one nobody sees, unless that driver was asked for.
bool ShowsNothingUnasked()
{
    const char* asked = Sdl_Api().GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && *asked != '\0')
        return false;
    const char* driver = Sdl_Api().GetCurrentVideoDriver();
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

bool Window_Create(int width, int height, uint32_t flags, const char* title)
{
    s_error.clear();
    if (!Sdl_Load()) {
        s_error = "the SDL library cannot be loaded";
        return false;
    }
    if (!Sdl_WasInit(SDL_INIT_VIDEO)) {
        // Probing the display servers prints their failures on standard
        // error; they belong in the engine log, not the terminal.
        int started = -1;
        std::string chatter = StderrCapture_Run([&started] { started = Sdl_Api().InitSubSystem(SDL_INIT_VIDEO); });
        if (!chatter.empty())
            DebugConsole->Output("%s", chatter.c_str());
        if (started != 0) {
            s_error = Sdl_Api().GetError();
            return false;
        }
    }
    if (ShowsNothingUnasked()) {
        Sdl_Api().QuitSubSystem(SDL_INIT_VIDEO);
        s_error = "no display could be opened (run with -headless to run without one)";
        return false;
    }
    SDL_DisplayMode desktop;
    if (Sdl_Api().GetDesktopDisplayMode(0, &desktop) == 0) {
        if (width > desktop.w)
            width = desktop.w;
        if (height > desktop.h)
            height = desktop.h;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    Sdl_Api().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl_Api().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    Sdl_Api().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    uint32_t style = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (flags & 0x4000)
        style |= SDL_WINDOW_BORDERLESS;
    if (flags & 0x40)
        style |= SDL_WINDOW_RESIZABLE;
    s_window = Sdl_Api().CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, style);
    if (s_window == nullptr) {
        s_error = Sdl_Api().GetError();
        return false;
    }
    X11Watch_Start(s_window, [] { Window_Hooks().displayLost(); });
    s_shown = false;
    s_fullscreen = false;
    if (flags & 1)
        Window_SetFullscreen(true);
    Sdl_Api().StartTextInput();
    return true;
}

const char* Window_LastError()
{
    return s_error.c_str();
}

void* Window_GetHandle()
{
    return s_window;
}

void Window_Destroy()
{
    // A display mode taken for full screen belongs to the window; leaving
    // full screen first gives the desktop its own mode back.
    if (s_window != nullptr && s_fullscreen && !X11Watch_WindowGone())
        Sdl_Api().SetWindowFullscreen(s_window, 0);
    X11Watch_Stop();
    if (s_window != nullptr)
        Sdl_Api().DestroyWindow(s_window);
    s_window = nullptr;
    s_fullscreen = false;
}

void Window_Show()
{
    // On X11 SDL waits until a window it shows is mapped, and one that
    // another client destroyed never is: the window is shown only once it is
    // known to be there, and one hidden after its first showing (unmapped by
    // another client) is not shown again.
    if (s_window == nullptr || s_shown || !X11Watch_WindowThere())
        return;
    s_shown = true;
    if ((Sdl_Api().GetWindowFlags(s_window) & SDL_WINDOW_HIDDEN) != 0)
        Sdl_Api().ShowWindow(s_window);
}

void Window_BringToFront()
{
    if (s_window == nullptr || !X11Watch_WindowThere())
        return;
    Sdl_Api().ShowWindow(s_window);
    Sdl_Api().RaiseWindow(s_window);
}

void Window_GetClientSize(int* width, int* height)
{
    *width = *height = 0;
    if (s_window != nullptr)
        Sdl_Api().GetWindowSize(s_window, width, height);
}

void Window_SetClientSize(int width, int height, bool centre)
{
    if (s_window == nullptr || width < 1 || height < 1)
        return;
    Sdl_Api().SetWindowSize(s_window, width, height);
    if (centre)
        Sdl_Api().SetWindowPosition(s_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Window_SetFullscreen(bool on)
{
    if (s_window == nullptr)
        return;
    if (Sdl_Api().SetWindowFullscreen(s_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        s_fullscreen = on;
}

bool Window_IsFullscreen()
{
    return s_fullscreen;
}

void Window_SetCaption(const char* text)
{
    if (s_window != nullptr)
        Sdl_Api().SetWindowTitle(s_window, text != nullptr ? text : "");
}

void Window_GetPosition(int* x, int* y)
{
    *x = *y = 0;
    if (s_window != nullptr)
        Sdl_Api().GetWindowPosition(s_window, x, y);
}

void Window_SetPosition(int x, int y)
{
    if (s_window != nullptr)
        Sdl_Api().SetWindowPosition(s_window, x, y);
}

void Window_SetCursorShape(int shape)
{
    static SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
    if (shape < 0) {
        Sdl_Api().ShowCursor(SDL_DISABLE);
        return;
    }
    if (shape >= SDL_NUM_SYSTEM_CURSORS)
        return;
    if (cursors[shape] == nullptr)
        cursors[shape] = Sdl_Api().CreateSystemCursor(static_cast<SDL_SystemCursor>(shape));
    if (cursors[shape] != nullptr)
        Sdl_Api().SetCursor(cursors[shape]);
    Sdl_Api().ShowCursor(SDL_ENABLE);
}

void Window_SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    if (s_window == nullptr)
        return;
    Sdl_Api().SetWindowMinimumSize(s_window, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
    Sdl_Api().SetWindowMaximumSize(s_window, maxWidth > 0 ? maxWidth : 16384, maxHeight > 0 ? maxHeight : 16384);
}
