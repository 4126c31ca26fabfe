// The event pump: SDL events become the window's key, character, mouse,
// wheel, resize, focus and close handling.
#include "platform/sdl2/sdl_api.h"

#include "platform/sdl2/dialog_window_sdl.h"
#include "platform/sdl2/keymap_sdl.h"
#include "platform/sdl2/window_sdl.h"
#include "platform/sdl2/x11_watch_sdl.h"

namespace {

WindowHooks s_hooks;
bool s_allowFullscreenSwitch = true;
int s_captureCount = 0;

int Modifiers(uint16_t mod)
{
    return ((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_ALT) ? 2 : 0) | ((mod & KMOD_CTRL) ? 4 : 0);
}

// Generic key first, then the side-specific one, as scripts expect.
int SideKey(SDL_Scancode sc)
{
    switch (sc) {
    case SDL_SCANCODE_LSHIFT: return 160;
    case SDL_SCANCODE_RSHIFT: return 161;
    case SDL_SCANCODE_LCTRL: return 162;
    case SDL_SCANCODE_RCTRL: return 163;
    case SDL_SCANCODE_LALT: return 164;
    case SDL_SCANCODE_RALT: return 165;
    default: return 0;
    }
}

void Key(const SDL_KeyboardEvent& e, bool down)
{
    int vk = Keymap_ToVirtualKey(e.keysym.scancode);
    if (vk == 0)
        return;
    int mods = Modifiers(e.keysym.mod);
    if (down && (e.keysym.mod & KMOD_ALT) && vk == 115)
        s_hooks.altF4();
    int side = SideKey(e.keysym.scancode);
    if (down) {
        s_hooks.keyDown(vk, mods, e.repeat != 0);
        if (side != 0)
            s_hooks.keyDown(side, mods, e.repeat != 0);
        // Text input carries no control characters; Backspace still makes one.
        if (vk == 8)
            s_hooks.character(8);
        // Alt+Enter is still a key press for the game; the switch to or from
        // full screen follows it when the game's options allow the switch.
        if ((e.keysym.mod & KMOD_ALT) && vk == 13 && s_allowFullscreenSwitch)
            s_hooks.toggleFullscreen();
    } else {
        s_hooks.keyUp(vk, mods);
        if (side != 0)
            s_hooks.keyUp(side, mods);
    }
}

int Button(uint8_t b)
{
    return b == SDL_BUTTON_RIGHT ? 2 : b == SDL_BUTTON_MIDDLE ? 3 : 1;
}

void Decode(const char* text)
{
    // Characters arrive as UTF-8 text; each code point is passed on.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t c = *p;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        ++p;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p)
            c = (c << 6) | (*p & 0x3F);
        s_hooks.character(c);
    }
}

// A close: whatever draws into the window is released, then the window goes.
bool Close()
{
    s_hooks.closing();
    Window_Destroy();
    return false;
}

}  // namespace

WindowHooks& Window_Hooks()
{
    return s_hooks;
}

void Window_AllowFullscreenSwitch(bool allow)
{
    s_allowFullscreenSwitch = allow;
}

bool Window_HandleEvent(const void* event)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    // Events of an open dialog's window are the dialog's, not the game's.
    if (DialogWindowSDL_HandleEvent(event))
        return true;
    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(e.key, e.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        Decode(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        s_hooks.mouseMove(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (++s_captureCount == 1)
            Sdl_Api().CaptureMouse(SDL_TRUE);
        s_hooks.mouseDown(Button(e.button.button), e.button.x, e.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (--s_captureCount <= 0) {
            s_captureCount = 0;
            Sdl_Api().CaptureMouse(SDL_FALSE);
        }
        s_hooks.mouseUp(Button(e.button.button), e.button.x, e.button.y);
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.y == 0)
            break;
        int x = 0, y = 0;
        uint32_t buttons = Sdl_Api().GetMouseState(&x, &y);
        int flags = Modifiers(static_cast<uint16_t>(Sdl_Api().GetModState())) | ((buttons & SDL_BUTTON_LMASK) ? 8 : 0) |
                    ((buttons & SDL_BUTTON_RMASK) ? 16 : 0) | ((buttons & SDL_BUTTON_MMASK) ? 32 : 0);
        int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        s_hooks.wheel(delta > 0, flags, x, y);
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        s_hooks.deviceChange();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!Window_IsFullscreen())
                s_hooks.resized(e.window.data1 > 0 ? e.window.data1 : 1, e.window.data2 > 0 ? e.window.data2 : 1);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            s_hooks.focus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            return Close();
        default:
            break;
        }
        break;
    default:
        break;
    }
    return true;
}

bool Window_PumpEvents()
{
    SDL_Event e;
    bool running = true;
    X11Watch_ReadPending();
    while (Sdl_Api().PollEvent(&e) != 0)
        if (!Window_HandleEvent(&e))
            running = false;
    // A window another client destroyed ends the run as a close does.
    if (X11Watch_WindowGone())
        running = Close();
    return running;
}
