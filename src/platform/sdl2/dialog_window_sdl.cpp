#include "platform/sdl2/dialog_window_sdl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/stop_request.h"
#include "platform/sdl2/clipboard_sdl.h"
#include "platform/sdl2/sdl_api.h"
#include "platform/sdl2/window_sdl.h"

namespace {

struct DialogWindow {
    SDL_Window* window = nullptr;
    uint32_t id = 0;
    IDialogView* view = nullptr;
    std::unique_ptr<DialogForm> owned;  ///< modeless dialogs own their form
    std::function<void(DialogForm&)> done;
    DialogCanvas canvas;
};

std::vector<std::unique_ptr<DialogWindow>> s_modeless;

bool CanShowWindows(std::string* why)
{
    if (!Sdl_Load()) {
        *why = "the SDL library cannot be loaded";
        return false;
    }
    if (!Sdl_WasInit(SDL_INIT_VIDEO) && Sdl_Api().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = "no display could be opened";
        return false;
    }
    // Drivers that show nothing: a dialog there could never be answered.
    const char* driver = Sdl_Api().GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        *why = "no display could be opened";
        return false;
    }
    // Dialogs are drawn on the CPU. On X11 their pixels go to the window
    // as they are: a GL renderer behind the window's surface would take
    // seconds to start on a software GL, the dialog taking no input meanwhile.
    if (std::strcmp(driver, "x11") == 0)
        Sdl_Api().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!DialogFont_Load()) {
        *why = "the dialog font (DejaVu Sans) is not installed";
        return false;
    }
    return true;
}

uint32_t EventWindow(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
    }
}

bool ToKey(const SDL_Keysym& keysym, DialogKey* key)
{
    if ((keysym.mod & KMOD_CTRL) != 0) {
        switch (keysym.sym) {
        case SDLK_a: *key = DialogKey::SelectAll; return true;
        case SDLK_c: *key = DialogKey::Copy; return true;
        case SDLK_x: *key = DialogKey::Cut; return true;
        case SDLK_v: *key = DialogKey::Paste; return true;
        default: break;
        }
    }
    switch (keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: *key = DialogKey::Enter; return true;
    case SDLK_ESCAPE: *key = DialogKey::Escape; return true;
    case SDLK_TAB: *key = DialogKey::Tab; return true;
    case SDLK_BACKSPACE: *key = DialogKey::Backspace; return true;
    case SDLK_DELETE: *key = DialogKey::Delete; return true;
    case SDLK_LEFT: *key = DialogKey::Left; return true;
    case SDLK_RIGHT: *key = DialogKey::Right; return true;
    case SDLK_HOME: *key = DialogKey::Home; return true;
    case SDLK_END: *key = DialogKey::End; return true;
    case SDLK_UP: *key = DialogKey::Up; return true;
    case SDLK_DOWN: *key = DialogKey::Down; return true;
    case SDLK_PAGEUP: *key = DialogKey::PageUp; return true;
    case SDLK_PAGEDOWN: *key = DialogKey::PageDown; return true;
    default: return false;
    }
}

void Present(DialogWindow& w)
{
    w.view->Draw(w.canvas);
    SDL_Surface* surface = Sdl_Api().GetWindowSurface(w.window);
    if (surface == nullptr)
        return;
    int width = std::min(surface->w, w.canvas.Width()), height = std::min(surface->h, w.canvas.Height());
    Sdl_Api().ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, w.canvas.Pixels(), w.canvas.Width() * 4,
                            surface->format->format, surface->pixels, surface->pitch);
    Sdl_Api().UpdateWindowSurface(w.window);
}

// Applies one event of the dialog's own window to its view.
void Apply(DialogWindow& w, const SDL_Event& e)
{
    DialogKey key;
    switch (e.type) {
    case SDL_KEYDOWN:
        if (!ToKey(e.key.keysym, &key))
            return;
        w.view->Key(key, (e.key.keysym.mod & KMOD_SHIFT) != 0);
        break;
    case SDL_TEXTINPUT:
        w.view->Type(e.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT)
            return;
        w.view->Click(e.button.x, e.button.y, e.button.clicks >= 2, (Sdl_Api().GetModState() & KMOD_SHIFT) != 0);
        break;
    case SDL_MOUSEMOTION:
        if ((e.motion.state & SDL_BUTTON_LMASK) == 0)
            return;
        w.view->Drag(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEWHEEL:
        w.view->Wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            w.view->Cancel();
        break;
    default:
        return;
    }
    if (w.view->Running())
        Present(w);
}

// The game's display, and the room a dialog may take there: its usable
// area (0 x 0 when unknown).
int UsableArea(int* width, int* height)
{
    auto* main = static_cast<SDL_Window*>(Window_GetHandle());
    int display = main != nullptr ? std::max(0, Sdl_Api().GetWindowDisplayIndex(main)) : 0;
    SDL_Rect usable{};
    if (Sdl_Api().GetDisplayUsableBounds(display, &usable) != 0)
        usable = {};
    *width = usable.w;
    *height = usable.h;
    return display;
}

bool Create(DialogWindow& w)
{
    int width = 0, height = 0;
    int display = UsableArea(&width, &height);
    w.view->Layout(width, height);
    w.view->clipboard = {[] {
                             std::string text;
                             ClipboardSDL_GetText(&text);
                             return text;
                         },
                         [](const std::string& text) { ClipboardSDL_SetText(text.c_str()); }};
    w.canvas.Resize(w.view->Width(), w.view->Height());
    int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    w.window = Sdl_Api().CreateWindow(w.view->Title().c_str(), centred, centred, w.view->Width(), w.view->Height(),
                                      SDL_WINDOW_SHOWN);
    if (w.window == nullptr)
        return false;
    w.id = Sdl_Api().GetWindowID(w.window);
    // The keyboard comes to the dialog: asking the window manager is not
    // enough where there is none.
    Sdl_Api().RaiseWindow(w.window);
    Sdl_Api().SetWindowInputFocus(w.window);
    Sdl_Api().StartTextInput();
    Present(w);
    return true;
}

void Close(DialogWindow& w)
{
    if (w.window != nullptr)
        Sdl_Api().DestroyWindow(w.window);
    w.window = nullptr;
}

// A quit, or the game's own window closing.
bool EndsTheGame(const SDL_Event& e)
{
    if (e.type == SDL_QUIT)
        return true;
    auto* main = static_cast<SDL_Window*>(Window_GetHandle());
    return e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && main != nullptr &&
           e.window.windowID == Sdl_Api().GetWindowID(main);
}

}  // namespace

bool DialogWindowSDL_Available()
{
    std::string why;
    if (CanShowWindows(&why))
        return true;
    DebugConsole->Output("Dialogs cannot be shown: %s\n", why.c_str());
    return false;
}

bool DialogWindowSDL_RunModal(IDialogView& view)
{
    if (!DialogWindowSDL_Available())
        return false;
    DialogWindow w;
    w.view = &view;
    if (!Create(w))
        return false;
    // The game's window closing (or a stop request) cancels the dialog; the
    // close then reaches the game once the dialog is gone.
    std::vector<SDL_Event> later;
    while (view.Running()) {
        if (StopRequest_Pending()) {
            view.Cancel();
            break;
        }
        // Polled, not waited for: SDL's wait wakes itself by sending an event
        // to a window over a second connection, which can reach the server
        // after a dialog window closed on the first and end the program with
        // an X error.
        SDL_Event e;
        if (Sdl_Api().PollEvent(&e) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (EventWindow(e) == w.id) {
            Apply(w, e);
        } else if (EndsTheGame(e)) {
            later.push_back(e);
            view.Cancel();
        } else {
            Window_HandleEvent(&e);  // the game's input, or a modeless dialog's
        }
    }
    Close(w);
    for (SDL_Event& e : later)
        Sdl_Api().PushEvent(&e);
    return true;
}

bool DialogWindowSDL_Open(std::unique_ptr<DialogForm> form, std::function<void(DialogForm&)> done)
{
    if (!DialogWindowSDL_Available())
        return false;
    auto w = std::make_unique<DialogWindow>();
    w->owned = std::move(form);
    w->view = w->owned.get();
    w->done = std::move(done);
    if (!Create(*w))
        return false;
    s_modeless.push_back(std::move(w));
    return true;
}

bool DialogWindowSDL_HandleEvent(const void* sdlEvent)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    uint32_t id = EventWindow(e);
    if (id == 0)
        return false;
    // The game's window shown after a dialog opened (a request made before
    // the first frame) would cover it.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SHOWN)
        for (const auto& w : s_modeless)
            if (w->id != id)
                Sdl_Api().RaiseWindow(w->window);
    for (size_t i = 0; i < s_modeless.size(); ++i) {
        DialogWindow& w = *s_modeless[i];
        if (w.id != id)
            continue;
        Apply(w, e);
        if (!w.view->Running()) {
            std::unique_ptr<DialogWindow> finished = std::move(s_modeless[i]);
            s_modeless.erase(s_modeless.begin() + static_cast<std::ptrdiff_t>(i));
            Close(*finished);
            finished->done(*finished->owned);
        }
        return true;
    }
    return false;
}

bool DialogWindowSDL_AnyOpen() { return !s_modeless.empty(); }
