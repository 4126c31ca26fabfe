// Xlib's error and connection-error handlers of the game's own, the watch
// for the main window's destruction by another client (its DestroyNotify
// reaches SDL's queue as a window-system event), and the display's Num Lock.
#include "platform/sdl2/x11_watch_sdl.h"

#include "platform/sdl2/sdl_api.h"

#include <SDL2/SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/process_end.h"
#include "core/shared_library.h"
#include "platform/posix/signals_posix.h"

namespace {

// The few Xlib functions used, and SDL's window-system query (declared with
// the window systems' headers, so kept out of the SDL table).
struct Xlib {
    SDL_bool (*getWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    XIOErrorHandler (*setIOErrorHandler)(XIOErrorHandler) = nullptr;
    int (*getErrorText)(Display*, int, char*, int) = nullptr;
    int (*pending)(Display*) = nullptr;
    Status (*getAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    unsigned int (*keysymToModifiers)(Display*, KeySym) = nullptr;
    Bool (*lockModifiers)(Display*, unsigned int, unsigned int, unsigned int) = nullptr;
    int (*flush)(Display*) = nullptr;
};

bool LoadWMInfo(Xlib* x)
{
    return SharedLibrary_OpenAll(Sdl_LibraryFile(), {SharedLibrary_Slot("SDL_GetWindowWMInfo", &x->getWMInfo)});
}

// Asked once SDL's window is known to be on X11: SDL has loaded the library.
bool LoadXlib(Xlib* x)
{
    return SharedLibrary_OpenAll("libX11.so.6", {SharedLibrary_Slot("XSetErrorHandler", &x->setErrorHandler),
                                                 SharedLibrary_Slot("XSetIOErrorHandler", &x->setIOErrorHandler),
                                                 SharedLibrary_Slot("XGetErrorText", &x->getErrorText),
                                                 SharedLibrary_Slot("XPending", &x->pending),
                                                 SharedLibrary_Slot("XGetWindowAttributes", &x->getAttributes),
                                                 SharedLibrary_Slot("XkbKeysymToModifiers", &x->keysymToModifiers),
                                                 SharedLibrary_Slot("XkbLockModifiers", &x->lockModifiers),
                                                 SharedLibrary_Slot("XFlush", &x->flush)});
}

Xlib s_x;
void (*s_displayLost)() = [] { Process_EndNow(1); };
// The watched main window, and the main windows made before it: errors that
// name one of those after it went are expected.
std::atomic<unsigned long> s_window{0};
Display* s_display = nullptr;
unsigned long s_earlier[8] = {};
unsigned s_earlierCount = 0;
std::atomic<bool> s_gone{false};

bool NamesAnEarlierWindow(unsigned long id)
{
    for (unsigned i = 0; i < s_earlierCount && i < 8; ++i)
        if (s_earlier[i] == id)
            return true;
    return false;
}

[[noreturn]] void EndForLostDisplay()
{
    // A process forked from the game (SDL shows its message boxes from one)
    // ends on its own: the game's files and folders are not its to write.
    if (Process_IsForkedChild())
        std::_Exit(1);
    s_displayLost();
    Process_EndNow(1);
}

int OnError(Display* display, XErrorEvent* e)
{
    unsigned long window = s_window.load();
    if (window != 0 && e->resourceid == window) {
        // The window no longer exists: someone else destroyed it. Other
        // errors about it (a focus refused, say) change nothing.
        if (e->error_code == BadWindow || e->error_code == BadDrawable)
            s_gone = true;
        return 0;
    }
    // Until the run has closed a window that went, errors about what it
    // held are expected, as are those about the main windows already gone.
    if (s_gone || (e->resourceid != 0 && NamesAnEarlierWindow(e->resourceid)))
        return 0;
    char text[256] = "";
    s_x.getErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %u.%u, resource 0x%lx): the game ends.\n", text,
                 static_cast<unsigned>(e->request_code), static_cast<unsigned>(e->minor_code), e->resourceid);
    EndForLostDisplay();
}

int OnIOError(Display* display)
{
    std::fprintf(stderr, "The connection to the display %s was lost: the game ends.\n", DisplayString(display));
    EndForLostDisplay();
}

int WatchDestruction(void*, SDL_Event* e)
{
    if (e->type != SDL_SYSWMEVENT || e->syswm.msg == nullptr || e->syswm.msg->subsystem != SDL_SYSWM_X11)
        return 1;
    const XEvent& x = e->syswm.msg->msg.x11.event;
    unsigned long window = s_window.load();
    if (x.type == DestroyNotify && window != 0 && x.xdestroywindow.window == window)
        s_gone = true;
    return 1;
}

}  // namespace

void X11Watch_Start(SDL_Window* window, void (*displayLost)())
{
    static const bool canAsk = LoadWMInfo(&s_x);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !canAsk || !s_x.getWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    static const bool loaded = LoadXlib(&s_x);
    if (!loaded)
        return;
    s_displayLost = displayLost;
    s_gone = false;
    s_window = info.info.x11.window;
    s_display = info.info.x11.display;
    s_x.setErrorHandler(OnError);
    s_x.setIOErrorHandler(OnIOError);
    // A write to a connection the server closed raises SIGPIPE before Xlib
    // can call the connection-error handler.
    Signals_OutliveBrokenConnection(ConnectionNumber(s_display));
    static const bool watching = [] {
        Sdl_Api().EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        Sdl_Api().AddEventWatch(WatchDestruction, nullptr);
        return true;
    }();
    (void)watching;
}

void X11Watch_Stop()
{
    unsigned long window = s_window.exchange(0);
    if (window != 0)
        s_earlier[s_earlierCount++ % 8] = window;
}

bool X11Watch_WindowGone() { return s_gone && s_window.load() != 0; }

void X11Watch_ReadPending()
{
    if (s_display != nullptr && s_window.load() != 0)
        s_x.pending(s_display);
}

bool X11Watch_WindowThere()
{
    unsigned long window = s_window.load();
    if (s_display == nullptr || window == 0)
        return true;
    XWindowAttributes attributes;
    if (s_x.getAttributes(s_display, window, &attributes) == 0)
        s_gone = true;
    return !s_gone;
}

void X11Watch_SetNumLock(bool on)
{
    if (s_display == nullptr || s_window.load() == 0)
        return;
    // The modifier Num Lock is bound to in the display's keyboard map.
    unsigned int mask = s_x.keysymToModifiers(s_display, XK_Num_Lock);
    if (mask == 0)
        return;
    s_x.lockModifiers(s_display, XkbUseCoreKbd, mask, on ? mask : 0);
    s_x.flush(s_display);
}
