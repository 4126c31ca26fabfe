// Input latched per frame from events fed through SDL's event queue and the
// window pump: levels, press and release edges, keyboard_key / lastkey /
// lastchar and the keyboard string, frame by frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hook_table.h"
#include "graphics/display.h"
#include "graphics/surfaces.h"
#include "input/input_module.h"
#include "input/input_state.h"
#include "input/mouse_mapping.h"
#include "input/virtual_buttons.h"
#include "platform/sdl2/input_sdl.h"
#include "platform/sdl2/window_sdl.h"
#include "run/platform_input.h"
#include "script/function_registry.h"
#include "world/draw/gui_mapping.h"
#include "world/draw/room_draw.h"

namespace {

// Plays made-up keyboard, text and mouse events through SDL's queue and checks what a script would
// read in each frame. Window_PumpEvents passes a queued event to the window side through the
// installed hook row, and IO_Update then latches it into the frame state that the IO_ getters
// read. That order matters: without the pump the update sees no new input. Start gives a clean
// run, and Frame does the push, pump and update for one frame.
constexpr int VK_A = 65, VK_B = 66, VK_SHIFT = 16, VK_LSHIFT = 160, VK_RSHIFT = 161, VK_SPACE = 32;

// Identifies the key by scancode alone; keysym.sym stays 0, so the VK codes the tests expect must
// come from the scancode.
SDL_Event KeyEvent(SDL_Scancode sc, bool down, bool repeat = false)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    return e;
}

// SDL's text field holds 32 bytes with the terminator, so SDL_strlcpy cuts text after 31 bytes.
SDL_Event TextEvent(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}

SDL_Event MouseEvent(uint8_t button, bool down, int x = 5, int y = 7)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

class InputThroughEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InputSDL_Init()) << SDL_GetError();
        SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
        // Events left from start-up or an earlier test would otherwise land in the first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Hooks_Install(Window_Hooks(), PlatformInput_WindowRow(), "window");
        IO_SetRunOptions(InputRunOptions());
        Start();
    }
    // A fresh run; its first update only synchronises the two sides.
    static void Start()
    {
        IO_Init();
        IO_Update();
    }
    void TearDown() override { Hooks_Reset(Window_Hooks()); }

    // Queues the events, pumps them into the window side, runs one update.
    static void Frame(const std::vector<SDL_Event>& events)
    {
        // SDL_PushEvent takes a pointer to a non-const event, hence the copy, and gives 1 when the
        // event was queued. A failed ASSERT leaves Frame but not the calling test.
        for (SDL_Event e : events)
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Window_PumpEvents();
        IO_Update();
    }
    // Spells a key's state as down, pressed, released: "DP-" is the first frame of a hold, "-PR" a
    // tap that began and ended within one frame.
    static std::string Marks(int key)
    {
        return std::string(IO_KeyDown(key) ? "D" : "-") + (IO_KeyPressed(key) ? "P" : "-") + (IO_KeyReleased(key) ? "R" : "-");
    }
};

// One frame of a sequence: events, then the expected marks of one key and
// the expected keyboard_key and keyboard_lastkey.
struct KeyFrame {
    std::vector<SDL_Event> events;
    const char* marks;
    int key;
    int lastKey;
};

// The watched key may differ from the current key: with right shift the marks are those of the
// generic code 16 while keyboard_key is 161.
struct KeySequence {
    const char* name;
    int watched;
    std::vector<KeyFrame> frames;
};

TEST_F(InputThroughEvents, KeySequencesGiveLevelsEdgesAndCurrentKey)
{
    // The edges last one frame and the level lasts while the key is held. keyboard_key falls back
    // to a key still held, so A, B, release B gives 65, 66, 65, and then 0 once A is up too.
    // keyboard_lastkey is the last key pressed and outlives the release: it stays 66 there. A tap
    // within one frame leaves the level off but sets both edges, so it is not lost.
    const KeySequence sequences[] = {
        {"hold_over_frames", VK_A,
         {{{KeyEvent(SDL_SCANCODE_A, true)}, "DP-", VK_A, VK_A},
          {{}, "D--", VK_A, VK_A},
          {{}, "D--", VK_A, VK_A},
          {{KeyEvent(SDL_SCANCODE_A, false)}, "--R", 0, VK_A},
          {{}, "---", 0, VK_A}}},
        {"auto_repeat_makes_no_new_press", VK_A,
         {{{KeyEvent(SDL_SCANCODE_A, true)}, "DP-", VK_A, VK_A},
          {{KeyEvent(SDL_SCANCODE_A, true, true), KeyEvent(SDL_SCANCODE_A, true, true)}, "D--", VK_A, VK_A},
          {{KeyEvent(SDL_SCANCODE_A, false)}, "--R", 0, VK_A}}},
        {"a_b_release_b_falls_back_to_a", VK_A,
         {{{KeyEvent(SDL_SCANCODE_A, true)}, "DP-", VK_A, VK_A},
          {{KeyEvent(SDL_SCANCODE_B, true)}, "D--", VK_B, VK_B},
          {{KeyEvent(SDL_SCANCODE_B, false)}, "D--", VK_A, VK_B},
          {{KeyEvent(SDL_SCANCODE_A, false)}, "--R", 0, VK_B}}},
        {"press_and_release_within_one_frame", VK_SPACE,
         {{{KeyEvent(SDL_SCANCODE_SPACE, true), KeyEvent(SDL_SCANCODE_SPACE, false)}, "-PR", 0, VK_SPACE},
          {{}, "---", 0, VK_SPACE}}},
        {"right_shift_reports_generic_then_side_code", VK_SHIFT,
         {{{KeyEvent(SDL_SCANCODE_RSHIFT, true)}, "DP-", VK_RSHIFT, VK_RSHIFT},
          {{KeyEvent(SDL_SCANCODE_RSHIFT, false)}, "--R", 0, VK_RSHIFT}}},
    };
    for (const KeySequence& s : sequences) {
        Start();
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const KeyFrame& f = s.frames[i];
            Frame(f.events);
            std::string where = std::string(s.name) + " frame " + std::to_string(i);
            EXPECT_EQ(Marks(s.watched), f.marks) << where;
            EXPECT_EQ(IO_GetKey(), f.key) << where;
            EXPECT_EQ(IO_GetLastKey(), f.lastKey) << where;
        }
    }
}

TEST_F(InputThroughEvents, ShiftSidesAreSeparateKeys)
{
    Frame({KeyEvent(SDL_SCANCODE_LSHIFT, true)});
    EXPECT_EQ(Marks(VK_SHIFT), "DP-");
    EXPECT_EQ(Marks(VK_LSHIFT), "DP-");
    EXPECT_EQ(Marks(VK_RSHIFT), "---");
}

TEST_F(InputThroughEvents, KeyMapRedirectsEveryArrayAndTheCurrentKey)
{
    IO_SetKeyMap(VK_A, VK_B);
    Frame({KeyEvent(SDL_SCANCODE_A, true)});
    EXPECT_EQ(Marks(VK_B), "DP-");
    EXPECT_EQ(Marks(VK_A), "---");
    EXPECT_EQ(IO_GetKey(), VK_B);
    IO_SetKeyMap(VK_A, 300);  // mapped beyond the arrays: the key disappears
    // With the mapping changed, A's release and new press leave the current key alone, and
    // keyboard_key keeps the B of the frame before.
    Frame({KeyEvent(SDL_SCANCODE_A, false), KeyEvent(SDL_SCANCODE_A, true)});
    EXPECT_EQ(Marks(VK_A), "---");
    EXPECT_EQ(IO_GetKey(), VK_B);
}

struct TextCase {
    const char* name;
    std::vector<SDL_Event> events;
    const char* string;
    uint16_t lastChar;
};

TEST_F(InputThroughEvents, TextEventsBuildTheKeyboardString)
{
    // Each case is one frame on a fresh run. Backspace arrives as a key, not as text, yet becomes
    // the last character, 8, and its auto-repeats delete too: "abc" less two is "a". A control
    // character is kept out of the string but, as the tab in the last case shows, still becomes
    // the last character. The bytes D0 90 are one UTF-8 character, 0x410. The literal "\x1b" "b"
    // is split because b would be read as another hex digit.
    const TextCase cases[] = {
        {"plain_text", {TextEvent("ab")}, "ab", 'b'},
        {"cyrillic_is_appended", {TextEvent("\xD0\x90")}, "\xD0\x90", 0x410},
        {"backspace_removes_the_last", {TextEvent("abc"), KeyEvent(SDL_SCANCODE_BACKSPACE, true)}, "ab", 8},
        {"backspace_on_empty_changes_nothing", {KeyEvent(SDL_SCANCODE_BACKSPACE, true)}, "", 8},
        {"repeated_backspace_keeps_deleting",
         {TextEvent("abc"), KeyEvent(SDL_SCANCODE_BACKSPACE, true), KeyEvent(SDL_SCANCODE_BACKSPACE, true, true)}, "a", 8},
        {"control_characters_are_not_appended", {TextEvent("a\t\r\x1b" "b")}, "ab", 'b'},
        {"control_character_is_still_the_last_char", {TextEvent("a\t")}, "a", 9},
    };
    for (const TextCase& c : cases) {
        Start();
        Frame(c.events);
        EXPECT_STREQ(IO_GetKeyboardString(), c.string) << c.name;
        EXPECT_EQ(IO_GetLastChar(), c.lastChar) << c.name;
    }
}

TEST_F(InputThroughEvents, FullKeyboardStringRestartsFromItsLastCharacter)
{
    std::string typed;
    for (int i = 0; i < 1023; ++i)
        typed += static_cast<char>('a' + i % 26);
    // Whole text events of up to 31 bytes, the queue's limit per event.
    for (size_t at = 0; at < typed.size(); at += 30) {
        std::vector<SDL_Event> events;
        events.push_back(TextEvent(typed.substr(at, 30).c_str()));
        Frame(events);
    }
    ASSERT_EQ(std::string(IO_GetKeyboardString()), typed);
    char last = typed.back();
    Frame({TextEvent("Z")});
    // 1023 characters fill the string. The last, index 1022, is 'i' (1022 % 26 = 8), so the next
    // character leaves "iZ" instead of growing the text.
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1, last) + "Z");
    // Far more text than fits never writes past the buffer and keeps restarting.
    for (int i = 0; i < 100; ++i)
        Frame({TextEvent("0123456789012345678901234567890")});
    EXPECT_LE(std::string(IO_GetKeyboardString()).size(), 1024u);
}

TEST_F(InputThroughEvents, MouseClickWithinOneFrameGivesReleaseWithoutPress)
{
    // Unlike a key tapped within one frame, which shows both edges, a mouse click shows the
    // release alone; the last button still records it.
    Frame({MouseEvent(SDL_BUTTON_LEFT, true), MouseEvent(SDL_BUTTON_LEFT, false)});
    EXPECT_FALSE(IO_MousePressed(1, 0));
    EXPECT_TRUE(IO_MouseReleased(1, 0));
    EXPECT_FALSE(IO_MouseDown(1, 0));
    EXPECT_EQ(IO_GetMouseLastButton(0), 1);
    Frame({MouseEvent(SDL_BUTTON_RIGHT, true, 40, 50)});
    EXPECT_TRUE(IO_MousePressed(2, 0));
    EXPECT_TRUE(IO_MouseDown(2, 0));
    EXPECT_EQ(IO_GetMouseButton(0), 2);
    Frame({});
    EXPECT_FALSE(IO_MousePressed(2, 0));
    EXPECT_TRUE(IO_MouseDown(2, 0));
}

TEST_F(InputThroughEvents, LeftButtonDrivesTouchPointZero)
{
    Frame({MouseEvent(SDL_BUTTON_LEFT, true, 12, 34)});
    IO_CopyTouches();
    EXPECT_EQ(IO_FrameTouches()[0].flags, IO_TOUCH_MOUSE);
    Frame({MouseEvent(SDL_BUTTON_LEFT, false, 12, 34)});
    IO_CopyTouches();
    EXPECT_EQ(IO_FrameTouches()[0].flags, 0);
}

// A click inside a virtual key, in a 320 x 240 GUI over the 640 x 480 back
// buffer: the window point (100, 100) is the GUI point (50, 50), inside the
// key at (40, 40) 20 x 20, which then acts as the A key while held.
TEST_F(InputThroughEvents, VirtualKeyHitInGuiCoordinates)
{
    IO_CreateVirtualButtons();
    RoomDraw_Reset();
    // A 640 x 480 back buffer and the application surface unused, whatever
    // earlier tests in this process drew.
    GR_Display() = DisplayState{};
    GR_AppSurface() = AppSurfaceState{};
    Room_Gui().width = 320;
    Room_Gui().height = 240;
    MouseMappingHooks toGui;
    toGui.windowToGui = Gui_WindowToGui;
    Hooks_Install(IO_MouseMapping(), toGui, "room drawing");
    // The next statement overwrites the whole record, so it carries over the index that the
    // allocation gave.
    VirtualButton* b = IO_GetVirtualButton(IO_AllocVirtualButton());
    *b = VirtualButton{VIRTUAL_BUTTON_ACTIVE, b->index, 40, 40, 60, 60, 20, 20, 0, 0, VK_A, 0};
    auto move = [](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    };
    // Differs from Frame in running IO_CopyTouches between the pump and the update, so the update
    // works with this frame's touch.
    auto touchFrame = [](const std::vector<SDL_Event>& events) {
        for (SDL_Event e : events)
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Window_PumpEvents();
        IO_CopyTouches();
        IO_Update();
    };
    touchFrame({move(100, 100), MouseEvent(SDL_BUTTON_LEFT, true, 100, 100)});
    // A virtual key shows its press edge one frame before its level, where a real key shows both
    // at once ("DP-").
    EXPECT_EQ(Marks(VK_A), "-P-");
    touchFrame({});
    EXPECT_EQ(Marks(VK_A), "D--");
    touchFrame({MouseEvent(SDL_BUTTON_LEFT, false, 100, 100)});
    EXPECT_EQ(Marks(VK_A), "--R");
    // (140, 140) is the GUI point (70, 70): outside the key.
    touchFrame({move(140, 140), MouseEvent(SDL_BUTTON_LEFT, true, 140, 140)});
    EXPECT_EQ(Marks(VK_A), "---");
    // The fixture's TearDown resets the window hooks alone, so the mapping hook, room drawing and
    // virtual buttons changed here are put back by the test.
    Hooks_Reset(IO_MouseMapping());
    RoomDraw_Reset();
    IO_CreateVirtualButtons();
}

TEST_F(InputThroughEvents, IoClearLeavesOtherMouseDevicesAlone)
{
    // Device 3 is filled by hand, as the events here act on device 0. Button numbers start at 1,
    // so down[1] is button 2.
    IO_Frame().mouse[3].button = 2;
    IO_Frame().mouse[3].down[1] = 1;
    Frame({MouseEvent(SDL_BUTTON_LEFT, true), KeyEvent(SDL_SCANCODE_A, true), TextEvent("x")});
    IO_Clear();
    EXPECT_EQ(IO_GetMouseButton(0), 0);
    EXPECT_FALSE(IO_MouseDown(1, 0));
    EXPECT_FALSE(IO_KeyDown(VK_A));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetMouseButton(3), 2);
    EXPECT_TRUE(IO_MouseDown(2, 3));
}

TEST_F(InputThroughEvents, SyntheticKeysTravelThroughTheEventQueue)
{
    // The window side changes in the pump and not in the push, so a synthetic key gets the same
    // frame timing as a real one.
    ASSERT_TRUE(InputSDL_PushKey(VK_SPACE, true));
    EXPECT_FALSE(IO_Window().keyDown[VK_SPACE]);  // nothing until the pump runs
    Frame({});
    EXPECT_EQ(Marks(VK_SPACE), "DP-");
    ASSERT_TRUE(InputSDL_PushKey(VK_SPACE, false));
    Frame({});
    EXPECT_EQ(Marks(VK_SPACE), "--R");
    EXPECT_FALSE(InputSDL_PushKey(0, true));
    EXPECT_FALSE(InputSDL_PushKey(999, true));
}

}  // namespace
