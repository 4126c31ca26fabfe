// The scancode table: letters and digits map to their ASCII codes, the
// rest to the Windows virtual-key numbers.
#include "platform/sdl2/keymap_sdl.h"

#include <SDL2/SDL_scancode.h>

namespace {

struct KeyPair {
    SDL_Scancode scancode;
    int vk;
};

// Several keys may share one code, such as Return and keypad Enter on 13 or the two Shift keys on
// 16. The letters, digits and function keys are computed in Keymap_ToVirtualKey and need no entry
// here.
const KeyPair kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_CLEAR, 12}, {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_PAUSE, 19}, {SDL_SCANCODE_CAPSLOCK, 20}, {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_PAGEUP, 33}, {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36}, {SDL_SCANCODE_LEFT, 37}, {SDL_SCANCODE_UP, 38}, {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40}, {SDL_SCANCODE_SELECT, 41}, {SDL_SCANCODE_EXECUTE, 43}, {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45}, {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_LGUI, 91}, {SDL_SCANCODE_RGUI, 92}, {SDL_SCANCODE_APPLICATION, 93}, {SDL_SCANCODE_SLEEP, 95},
    {SDL_SCANCODE_KP_0, 96}, {SDL_SCANCODE_KP_1, 97}, {SDL_SCANCODE_KP_2, 98}, {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100}, {SDL_SCANCODE_KP_5, 101}, {SDL_SCANCODE_KP_6, 102}, {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104}, {SDL_SCANCODE_KP_9, 105}, {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109}, {SDL_SCANCODE_KP_PERIOD, 110}, {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_LSHIFT, 16}, {SDL_SCANCODE_RSHIFT, 16}, {SDL_SCANCODE_LCTRL, 17}, {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18}, {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_SEMICOLON, 186}, {SDL_SCANCODE_EQUALS, 187}, {SDL_SCANCODE_COMMA, 188}, {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190}, {SDL_SCANCODE_SLASH, 191}, {SDL_SCANCODE_GRAVE, 192}, {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220}, {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

}  // namespace

int Keymap_ToVirtualKey(int sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    // SDL places 0 after 9, while ASCII has it before 1, so 0 needs a case of its own.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0)
        return '0';
    // SDL keeps F1 to F12 and F13 to F24 in two separate runs, but the virtual-key codes go
    // straight on: F12 is 123 and F13 is 124.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return 112 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return 124 + (sc - SDL_SCANCODE_F13);
    for (const KeyPair& k : kKeys)
        if (k.scancode == sc)
            return k.vk;
    return 0;
}

int Keymap_ToScancode(int vk)
{
    // These codes name one side of a modifier, while Keymap_ToVirtualKey reports only the generic
    // 16, 17 and 18, so the search below would not find them. The trip back is therefore not
    // exact: 161 gives right Shift, which maps to 16.
    switch (vk) {
    case 160: return SDL_SCANCODE_LSHIFT;
    case 161: return SDL_SCANCODE_RSHIFT;
    case 162: return SDL_SCANCODE_LCTRL;
    case 163: return SDL_SCANCODE_RCTRL;
    case 164: return SDL_SCANCODE_LALT;
    case 165: return SDL_SCANCODE_RALT;
    default: break;
    }
    // Zero must be refused here, or the search would match the first scancode that has no virtual
    // key.
    if (vk <= 0 || vk > 255)
        return SDL_SCANCODE_UNKNOWN;
    // Searches the forward mapping, so the two directions cannot drift apart. The lowest scancode
    // wins, whatever the table's order: 13 gives Return rather than keypad Enter, and 16 gives
    // left Shift.
    for (int sc = SDL_SCANCODE_A; sc < SDL_NUM_SCANCODES; ++sc)
        if (Keymap_ToVirtualKey(sc) == vk)
            return sc;
    return SDL_SCANCODE_UNKNOWN;
}
