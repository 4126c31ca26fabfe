// The event pump's translation of SDL events: virtual-key codes with their
// left/right variants, characters, mouse buttons and wheel, focus, resize.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hook_table.h"
#include "platform/sdl2/keymap_sdl.h"
#include "platform/sdl2/window_sdl.h"

namespace {

// Feeds hand-made SDL events to Window_HandleEvent and checks which window hooks fire, in what
// order and with what values. SetUp installs hooks that each append a line of text to this shared
// log, and the tests compare the log with the lines they expect. The keymap test stands apart and
// calls the scancode lookup directly.
std::vector<std::string> s_log;

void Log(const std::string& s)
{
    s_log.push_back(s);
}

class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_log.clear();
        WindowHooks h;
        h.keyDown = [](int vk, int mods, bool) { Log("down " + std::to_string(vk) + " m" + std::to_string(mods)); };
        h.keyUp = [](int vk, int) { Log("up " + std::to_string(vk)); };
        h.character = [](uint32_t c) { Log("char " + std::to_string(c)); };
        h.mouseDown = [](int b, int x, int y) { Log("mdown " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y)); };
        h.mouseUp = [](int b, int, int) { Log("mup " + std::to_string(b)); };
        h.focus = [](bool on) { Log(on ? "focus" : "blur"); };
        h.resized = [](int w, int h2) { Log("size " + std::to_string(w) + "x" + std::to_string(h2)); };
        h.toggleFullscreen = [] { Log("fullscreen"); };
        Hooks_Install(Window_Hooks(), h, "window");
    }
    // Hooks are shared state, so they are reset to keep later tests from writing to this log.
    void TearDown() override { Hooks_Reset(Window_Hooks()); }

    static SDL_Event Key(bool down, SDL_Scancode sc, uint16_t mod = 0)
    {
        // Zeroed so that fields not set here, such as the repeat flag, read as 0.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        return e;
    }
};

TEST(Keymap, VirtualKeyCodes)
{
    // Letters and digits map to their ASCII codes, F1 to F12 run from 112 to 123, and keypad 5 is
    // 96 + 5. Left and right modifiers both give the generic code here; an unknown scancode gives
    // 0.
    struct Case {
        SDL_Scancode sc;
        int vk;
    } cases[] = {
        {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_Z, 'Z'}, {SDL_SCANCODE_0, '0'}, {SDL_SCANCODE_9, '9'},
        {SDL_SCANCODE_F1, 112}, {SDL_SCANCODE_F12, 123}, {SDL_SCANCODE_LEFT, 37}, {SDL_SCANCODE_DOWN, 40},
        {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_KP_5, 101},
        {SDL_SCANCODE_LSHIFT, 16}, {SDL_SCANCODE_RCTRL, 17}, {SDL_SCANCODE_RALT, 18}, {SDL_SCANCODE_SEMICOLON, 186},
        {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keymap_ToVirtualKey(c.sc), c.vk) << SDL_GetScancodeName(c.sc);
}

TEST_F(WindowEvents, ModifierKeysGiveGenericThenSideCodes)
{
    // The number after m is the modifier mask: 1 for shift, 2 for alt and 4 for control.
    struct Case {
        SDL_Scancode sc;
        const char* down1;
        const char* down2;
    } cases[] = {
        {SDL_SCANCODE_RSHIFT, "down 16 m1", "down 161 m1"}, {SDL_SCANCODE_LSHIFT, "down 16 m1", "down 160 m1"},
        {SDL_SCANCODE_RCTRL, "down 17 m4", "down 163 m4"},  {SDL_SCANCODE_LALT, "down 18 m2", "down 164 m2"},
    };
    for (const Case& c : cases) {
        s_log.clear();
        // SDL fills in the modifier state for real key presses; a hand-made event has to carry it
        // itself.
        uint16_t mod = c.sc == SDL_SCANCODE_RSHIFT ? KMOD_RSHIFT : c.sc == SDL_SCANCODE_LSHIFT ? KMOD_LSHIFT
                       : c.sc == SDL_SCANCODE_RCTRL ? KMOD_RCTRL : KMOD_LALT;
        SDL_Event down = Key(true, c.sc, mod), up = Key(false, c.sc);
        EXPECT_TRUE(Window_HandleEvent(&down));
        EXPECT_TRUE(Window_HandleEvent(&up));
        // Two entries for the press and two for the release, as each reports a generic and a side
        // code.
        ASSERT_EQ(s_log.size(), 4u);
        EXPECT_EQ(s_log[0], c.down1);
        EXPECT_EQ(s_log[1], c.down2);
        // Skipping the five characters of "down " leaves the two-digit generic code, so "down 16
        // m1" becomes "up 16".
        EXPECT_EQ(s_log[2], "up " + std::string(c.down1).substr(5, 2));
    }
}

TEST_F(WindowEvents, AltEnterGivesTheKeyThenTogglesFullScreen)
{
    SDL_Event e = Key(true, SDL_SCANCODE_RETURN, KMOD_LALT);
    Window_HandleEvent(&e);
    const std::vector<std::string> both = {"down 13 m2", "fullscreen"};
    EXPECT_EQ(s_log, both);
    Window_AllowFullscreenSwitch(false);
    s_log.clear();
    Window_HandleEvent(&e);
    const std::vector<std::string> keyOnly = {"down 13 m2"};
    EXPECT_EQ(s_log, keyOnly);
    // The setting outlasts this test, so it is switched back on. EXPECT_EQ does not return on
    // failure, so this line is still reached.
    Window_AllowFullscreenSwitch(true);
}

TEST_F(WindowEvents, CharactersMouseFocusAndQuit)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // One text event yields a call per code point, not per byte: C3 A9 decodes to 0xE9 = 233, and
    // E2 82 AC to 0x20AC = 8364.
    std::snprintf(text.text.text, sizeof text.text.text, "a\xC3\xA9\xE2\x82\xAC");  // a, e-acute, euro sign
    Window_HandleEvent(&text);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers middle as 2 and right as 3, while the hooks get right as 2 and middle as 3, so
    // the two are exchanged on the way.
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 12;
    button.button.y = 34;
    Window_HandleEvent(&button);
    button.type = SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_MIDDLE;
    Window_HandleEvent(&button);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Window_HandleEvent(&focus);
    focus.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // A zero width is raised to 1 before the resize hook sees it, hence "size 1x200" below.
    focus.window.data1 = 0;
    focus.window.data2 = 200;
    Window_HandleEvent(&focus);
    const std::vector<std::string> expect = {"char 97", "char 233", "char 8364", "mdown 2 12,34", "mup 3", "blur", "size 1x200"};
    EXPECT_EQ(s_log, expect);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // False is the signal to quit; the key events above returned true.
    EXPECT_FALSE(Window_HandleEvent(&quit));
}

}  // namespace
