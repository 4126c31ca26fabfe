// Synthetic key events, the live key state and the cursor over SDL.
#include "platform/sdl2/input_sdl.h"

#include "platform/sdl2/sdl_api.h"

#include "platform/sdl2/keymap_sdl.h"
#include "platform/sdl2/x11_watch_sdl.h"

bool InputSDL_Init()
{
    if (!Sdl_Load())
        return false;
    if (Sdl_WasInit(SDL_INIT_EVENTS) != 0)
        return true;
    // The process's own signal handling stays in charge.
    Sdl_Api().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return Sdl_Api().InitSubSystem(SDL_INIT_EVENTS) == 0;
}

bool InputSDL_EventsStarted() { return Sdl_WasInit(SDL_INIT_EVENTS) != 0; }

namespace {

// The character a pressed key types, as the system's translation of a real
// key gives it: a letter in the case Shift and Caps Lock make, and the
// layout's own printable character of another key without Shift; 0 for none
// (Control or Alt held, or a key that types nothing).
char TypedCharacter(SDL_Keycode sym, Uint16 mod)
{
    if ((mod & (KMOD_CTRL | KMOD_ALT)) != 0)
        return 0;
    bool shift = (mod & KMOD_SHIFT) != 0;
    if (sym >= 'a' && sym <= 'z')
        return static_cast<char>(shift != ((mod & KMOD_CAPS) != 0) ? sym - 'a' + 'A' : sym);
    if (sym >= ' ' && sym < 127 && !shift)
        return static_cast<char>(sym);
    return 0;
}

}  // namespace

bool InputSDL_PushKey(int32_t vk, bool down)
{
    int scancode = Keymap_ToScancode(vk);
    if (scancode == SDL_SCANCODE_UNKNOWN || Sdl_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = Sdl_Api().GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    e.key.keysym.mod = static_cast<Uint16>(Sdl_Api().GetModState());
    if (Sdl_Api().PushEvent(&e) != 1)
        return false;
    // A pressed key also types its character, as a real key's does.
    char typed = down ? TypedCharacter(e.key.keysym.sym, e.key.keysym.mod) : 0;
    if (typed == 0)
        return true;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = typed;
    return Sdl_Api().PushEvent(&text) == 1;
}

bool InputSDL_KeyDirect(int32_t vk)
{
    int scancode = Keymap_ToScancode(vk);
    if (scancode == SDL_SCANCODE_UNKNOWN || Sdl_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    int count = 0;
    const Uint8* state = Sdl_Api().GetKeyboardState(&count);
    return state != nullptr && scancode < count && state[scancode] != 0;
}

bool InputSDL_NumLock() { return InputSDL_EventsStarted() && (Sdl_Api().GetModState() & KMOD_NUM) != 0; }

void InputSDL_SetNumLock(bool on)
{
    if (!InputSDL_EventsStarted())
        return;
    // A key event pushed into SDL's queue does not toggle the lock as a
    // real key does: the state is set here. The display's own follows, or
    // SDL would take the display's back the next time the window gets focus.
    int mod = Sdl_Api().GetModState();
    Sdl_Api().SetModState(static_cast<SDL_Keymod>(on ? mod | KMOD_NUM : mod & ~KMOD_NUM));
    X11Watch_SetNumLock(on);
}

void InputSDL_CursorPosition(int32_t* x, int32_t* y)
{
    int cx = 0, cy = 0;
    if (Sdl_WasInit(SDL_INIT_VIDEO) != 0)
        Sdl_Api().GetGlobalMouseState(&cx, &cy);
    *x = cx;
    *y = cy;
}
