// The two input copies, the handlers that write the window side and the
// latch that turns it into one frame's levels and edges.
#include "input/input_state.h"

#include <cstring>
#include <initializer_list>

#include "core/utf8.h"
#include "input/input_backend.h"


namespace {

// The accessors read the frame side, which holds still between latches, while the window handlers
// write s_window as messages arrive. IO_LatchInput carries the one over to the other.
InputState s_frame;
WindowInput s_window;
TouchPoint s_windowTouches[IO_TOUCH_POINTS];
TouchPoint s_frameTouches[IO_TOUCH_POINTS];
int32_t s_keyMap[IO_KEY_COUNT];
// True until the first latch after a reset. That latch copies the frame side into the window side
// before the usual copy the other way.
bool s_firstLatch = true;
// Each unit takes at most three bytes in UTF-8.
char s_stringText[IO_STRING_MAX * 3 + 1];

// The key map is the identity from the start.
struct KeyMapStart {
    // Runs during static initialisation. Without it the zeroed map would turn each key into key 0
    // until the first reset.
    KeyMapStart() { IO_ResetKeyMap(); }
} s_keyMapStart;

bool KeyInRange(int32_t k) { return k >= 0 && k < IO_KEY_COUNT; }
bool ButtonInRange(int32_t b) { return b >= 1 && b <= IO_MOUSE_BUTTONS; }
bool DeviceInRange(int32_t d) { return d >= 0 && d < IO_MOUSE_DEVICES; }

// The key a window message names after the key map; -1 when it is invisible.
int32_t MappedKey(int32_t vk)
{
    // Both the incoming code and its mapped value are checked, since IO_SetKeyMap stores values
    // unchecked and the result is used as an array index.
    if (!KeyInRange(vk))
        return -1;
    int32_t k = s_keyMap[vk];
    return KeyInRange(k) ? k : -1;
}

// Only sets marks, so one already present in the target survives an empty source.
void MergeMarks(uint8_t* into, const uint8_t* from, int count)
{
    for (int i = 0; i < count; ++i)
        if (from[i] != 0)
            into[i] = 1;
}

void ClearButtonMarks(MouseDeviceState& m, int index)
{
    m.down[index] = 0;
    m.pressed[index] = 0;
    m.released[index] = 0;
}

void ClearDevice0(MouseDeviceState& m)
{
    m.button = 0;
    m.lastButton = 0;
    m.wheelUp = 0;
    m.wheelDown = 0;
    for (int i = 0; i < IO_MOUSE_BUTTONS; ++i)
        ClearButtonMarks(m, i);
}

}  // namespace

InputState& IO_Frame() { return s_frame; }
WindowInput& IO_Window() { return s_window; }
TouchPoint* IO_WindowTouches() { return s_windowTouches; }
TouchPoint* IO_FrameTouches() { return s_frameTouches; }

// The latch updates touch 0 on the window side only; the frame side sees touches through this
// copy.
void IO_CopyTouches()
{
    for (int i = 0; i < IO_TOUCH_POINTS; ++i)
        s_frameTouches[i] = s_windowTouches[i];
}

// ---- Window side -------------------------------------------------------------

void IO_OnKeyDown(int32_t vk, bool repeat)
{
    int32_t k = MappedKey(vk);
    if (k < 0)
        return;
    WindowInput& w = s_window;
    // Remembers the key that was current before this one, for IO_OnKeyUp to fall back to. Holding
    // 65 and then pressing 66 gives heldKey 65 and key 66; if 66 is released with no repeat in
    // between, key returns to 65.
    if (w.key != w.heldKey)
        w.heldKey = w.key;
    w.lastKey = k;
    w.key = k;
    // A press is marked only when the key goes from up to down and the message is not a repeat; a
    // repeat still sets the down mark.
    if (w.keyDown[k] == 0 && !repeat)
        w.keyPressed[k] = 1;
    w.keyDown[k] = 1;
}

void IO_OnKeyUp(int32_t vk)
{
    int32_t k = MappedKey(vk);
    if (k < 0)
        return;
    WindowInput& w = s_window;
    if (k == w.key) {
        // A repeat stores the key itself as heldKey, and its down mark is still set at this point.
        // The last test keeps a released key from becoming current again.
        bool heldStillDown = KeyInRange(w.heldKey) && w.keyDown[w.heldKey] != 0 && w.heldKey != k;
        w.key = heldStillDown ? w.heldKey : 0;
    }
    w.keyDown[k] = 0;
    w.keyReleased[k] = 1;
}

void IO_OnChar(uint16_t c)
{
    WindowInput& w = s_window;
    // Set for each character, including backspace and the control characters that never reach the
    // string.
    w.lastChar = c;
    // A full string restarts from its last character, so the buffer always
    // has room for one more unit and its terminator.
    if (w.length >= IO_STRING_MAX - 1) {
        // This comes before the backspace test, so a backspace on a full string removes the one
        // character kept and leaves it empty.
        w.string[0] = w.string[w.length - 1];
        w.length = 1;
        w.string[1] = 0;
    }
    if (c == 8) {
        if (w.length > 0)
            w.string[--w.length] = 0;
        return;
    }
    if (c < 32)
        return;
    w.string[w.length++] = c;
    w.string[w.length] = 0;
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y)
{
    if (!ButtonInRange(button))
        return;
    MouseDeviceState& m = s_window.mouse;
    m.lastButton = button;
    m.button = button;
    int i = button - 1;
    if (m.down[i] == 0)
        m.pressed[i] = 1;
    m.down[i] = 1;
    // The first button doubles as touch point 0, marked with IO_TOUCH_MOUSE while down and with 0
    // after release.
    if (button == 1)
        s_windowTouches[0] = TouchPoint{IO_TOUCH_MOUSE, x, y, 0, 0};
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y)
{
    if (!ButtonInRange(button))
        return;
    MouseDeviceState& m = s_window.mouse;
    m.button = 0;
    int i = button - 1;
    m.down[i] = 0;
    // Drops a press that was not latched yet: a click that starts and ends between two latches
    // reaches the frame as a release alone. Keys differ, since IO_OnKeyUp leaves the press mark in
    // place.
    m.pressed[i] = 0;
    m.released[i] = 1;
    if (button == 1)
        s_windowTouches[0] = TouchPoint{0, x, y, 0, 0};
}

void IO_OnMouseMove(int32_t x, int32_t y)
{
    s_window.mouseX = x;
    s_window.mouseY = y;
}

void IO_OnWheelUp(int32_t* handled)
{
    // A mark, not a count: three notches between two latches read as one.
    s_window.mouse.wheelUp = 1;
    if (handled != nullptr)
        *handled = 1;
}

void IO_OnWheelDown(int32_t* handled)
{
    s_window.mouse.wheelDown = 1;
    if (handled != nullptr)
        *handled = 1;
}

// ---- Latch -------------------------------------------------------------------

void IO_ClearEdges()
{
    std::memset(s_frame.keyPressed, 0, sizeof s_frame.keyPressed);
    std::memset(s_frame.keyReleased, 0, sizeof s_frame.keyReleased);
    for (MouseDeviceState& m : s_frame.mouse) {
        m.wheelUp = 0;
        m.wheelDown = 0;
        std::memset(m.pressed, 0, sizeof m.pressed);
        std::memset(m.released, 0, sizeof m.released);
    }
}

// Moves the window side into the frame side. Levels such as key and keyDown are copied, press and
// release marks are merged, and the window's marks are then cleared so that each event is
// delivered once. A key pressed and released between two latches shows both marks with keyDown 0.
void IO_LatchInput()
{
    InputState& f = s_frame;
    WindowInput& w = s_window;
    // Values set on the frame side before the first latch would be lost to the copies below, so
    // they seed the window side here. This replaces key, character and button events received
    // since the reset; the mouse position is kept.
    if (s_firstLatch) {
        w.lastChar = f.lastChar;
        std::memcpy(w.string, f.string, sizeof w.string);
        w.string[IO_STRING_MAX] = 0;
        // The window side tracks its length for IO_OnChar, so it is counted again from the copied
        // text.
        w.length = 0;
        while (w.length < IO_STRING_MAX && w.string[w.length] != 0)
            ++w.length;
        w.lastKey = f.lastKey;
        w.key = f.key;
        std::memcpy(w.keyDown, f.keyDown, sizeof w.keyDown);
        std::memcpy(w.keyPressed, f.keyPressed, sizeof w.keyPressed);
        std::memcpy(w.keyReleased, f.keyReleased, sizeof w.keyReleased);
        w.mouse = f.mouse[0];
        s_firstLatch = false;
    }
    Input_Backend().cursorPosition(&f.cursorX, &f.cursorY);
    // The recorded pair goes into the record file. Playback restores that pair and leaves mouseX
    // and mouseY alone, so the two are kept apart.
    f.mouseX = f.recordedMouseX = w.mouseX;
    f.mouseY = f.recordedMouseY = w.mouseY;
    // Touch 0 follows the pointer even with no button down; its other marks come from the button
    // handlers.
    s_windowTouches[0].x = w.mouseX;
    s_windowTouches[0].y = w.mouseY;
    s_windowTouches[0].unused1 = 0;
    f.lastChar = w.lastChar;
    std::memcpy(f.string, w.string, sizeof f.string);
    f.key = w.key;
    std::memcpy(f.keyDown, w.keyDown, sizeof f.keyDown);
    f.lastKey = w.lastKey;
    MergeMarks(f.keyPressed, w.keyPressed, IO_KEY_COUNT);
    MergeMarks(f.keyReleased, w.keyReleased, IO_KEY_COUNT);
    MouseDeviceState& fm = f.mouse[0];
    MouseDeviceState& wm = w.mouse;
    fm.button = wm.button;
    fm.lastButton = wm.lastButton;
    std::memcpy(fm.down, wm.down, sizeof fm.down);
    fm.wheelUp = wm.wheelUp;
    fm.wheelDown = wm.wheelDown;
    MergeMarks(fm.pressed, wm.pressed, IO_MOUSE_BUTTONS);
    MergeMarks(fm.released, wm.released, IO_MOUSE_BUTTONS);
    // Cleared only after the merge, or the marks would be lost; left set, they would repeat in the
    // next frame.
    std::memset(w.keyPressed, 0, sizeof w.keyPressed);
    std::memset(w.keyReleased, 0, sizeof w.keyReleased);
    wm.wheelUp = 0;
    wm.wheelDown = 0;
    std::memset(wm.pressed, 0, sizeof wm.pressed);
    std::memset(wm.released, 0, sizeof wm.released);
}

void IO_ClearTouches()
{
    for (int i = 0; i < IO_TOUCH_POINTS; ++i)
        s_windowTouches[i] = s_frameTouches[i] = TouchPoint();
}

void IO_ResetState()
{
    s_frame = InputState();
    s_window = WindowInput();
    IO_ClearTouches();
    IO_ResetKeyMap();
    // The next latch takes its start values from the frame side again.
    s_firstLatch = true;
}

// ---- Frame-side accessors ---------------------------------------------------------

uint16_t IO_GetLastChar() { return s_frame.lastChar; }

void IO_SetLastChar(int32_t byteValue)
{
    // The low byte is sign-extended to 16 bits: 65 stays 65, but 0xE9 is stored as 0xFFE9.
    uint16_t c = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byteValue & 0xFF)));
    s_frame.lastChar = c;
    s_window.lastChar = c;
}

// The result points into one static buffer, so the next call overwrites it; copy the text to keep
// it.
const char* IO_GetKeyboardString()
{
    char* out = s_stringText;
    for (int i = 0; i < IO_STRING_MAX && s_frame.string[i] != 0; ++i)
        UTF8_Encode(&out, s_frame.string[i]);
    *out = '\0';
    return s_stringText;
}

// Null or empty text empties the string, and text beyond IO_STRING_MAX units is cut off. Both
// sides are written, since the next latch would otherwise bring the old string back.
void IO_SetKeyboardString(const char* text)
{
    int n = 0;
    if (text != nullptr) {
        const char* cursor = text;
        while (n < IO_STRING_MAX && *cursor != '\0')
            s_frame.string[n++] = UTF8_Decode(&cursor);
    }
    s_frame.string[n] = 0;
    std::memcpy(s_window.string, s_frame.string, sizeof s_window.string);
    s_window.length = n;
}

int32_t IO_GetLastKey() { return s_frame.lastKey; }
int32_t IO_GetKey() { return s_frame.key; }

void IO_SetLastKey(int32_t key)
{
    s_frame.lastKey = key;
    s_window.lastKey = key;
    // The current key drops to 0 on the window side only, so IO_GetKey keeps its value until the
    // next latch.
    s_window.key = 0;
}

// Changes the frame side alone, so once the first latch is past, the next one replaces it with the
// window's key. Codes out of range are ignored.
void IO_SetKey(int32_t key)
{
    if (KeyInRange(key))
        s_frame.key = key;
}

bool IO_KeyDown(int32_t key) { return KeyInRange(key) && s_frame.keyDown[key] != 0; }
bool IO_KeyPressed(int32_t key) { return KeyInRange(key) && s_frame.keyPressed[key] != 0; }
bool IO_KeyReleased(int32_t key) { return KeyInRange(key) && s_frame.keyReleased[key] != 0; }

// Both sides are cleared, or the next latch would bring a held key back. A later repeat message
// marks the key down again, but without a new press.
void IO_ClearKey(int32_t key)
{
    if (!KeyInRange(key))
        return;
    s_frame.keyDown[key] = s_frame.keyPressed[key] = s_frame.keyReleased[key] = 0;
    s_window.keyDown[key] = s_window.keyPressed[key] = s_window.keyReleased[key] = 0;
}

void IO_ClearKeys()
{
    s_frame.key = s_frame.lastKey = 0;
    s_frame.lastChar = 0;
    s_window.key = s_window.lastKey = 0;
    s_window.lastChar = 0;
    for (uint8_t* a : {s_frame.keyDown, s_frame.keyPressed, s_frame.keyReleased, s_window.keyDown, s_window.keyPressed,
                       s_window.keyReleased})
        std::memset(a, 0, IO_KEY_COUNT);
}

int32_t IO_GetMouseButton(int32_t device) { return DeviceInRange(device) ? s_frame.mouse[device].button : 0; }
int32_t IO_GetMouseLastButton(int32_t device) { return DeviceInRange(device) ? s_frame.mouse[device].lastButton : 0; }

// Buttons count from 1, so 0 is refused and cannot be used to clear the value; IO_ClearMouseDevice
// does that.
void IO_SetMouseButton(int32_t button, int32_t device)
{
    if (ButtonInRange(button) && DeviceInRange(device))
        s_frame.mouse[device].button = button;
}

void IO_SetMouseLastButton(int32_t button, int32_t device)
{
    if (ButtonInRange(button) && DeviceInRange(device))
        s_frame.mouse[device].lastButton = button;
}

bool IO_MouseDown(int32_t button, int32_t device)
{
    // Buttons count from 1 and the marks from 0: button 1 reads down[0]. The range checks come
    // first and guard the index.
    return ButtonInRange(button) && DeviceInRange(device) && s_frame.mouse[device].down[button - 1] != 0;
}
bool IO_MousePressed(int32_t button, int32_t device)
{
    return ButtonInRange(button) && DeviceInRange(device) && s_frame.mouse[device].pressed[button - 1] != 0;
}
bool IO_MouseReleased(int32_t button, int32_t device)
{
    return ButtonInRange(button) && DeviceInRange(device) && s_frame.mouse[device].released[button - 1] != 0;
}
bool IO_MouseWheelUp(int32_t device) { return DeviceInRange(device) && s_frame.mouse[device].wheelUp != 0; }
bool IO_MouseWheelDown(int32_t device) { return DeviceInRange(device) && s_frame.mouse[device].wheelDown != 0; }

void IO_ClearMouseButton(int32_t button, int32_t device)
{
    if (!ButtonInRange(button) || !DeviceInRange(device))
        return;
    ClearButtonMarks(s_frame.mouse[device], button - 1);
    // Only device 0 has a window side; for it both copies must go, or the next latch would restore
    // a held button.
    if (device == 0)
        ClearButtonMarks(s_window.mouse, button - 1);
}

void IO_ClearMouseDevice(int32_t device)
{
    if (!DeviceInRange(device))
        return;
    s_frame.mouse[device] = MouseDeviceState();
    if (device == 0)
        s_window.mouse = MouseDeviceState();
}

int32_t IO_GetKeyMap(int32_t key) { return KeyInRange(key) ? s_keyMap[key] : key; }

// The value is not checked: one outside the key range, such as -1, makes the window handlers
// ignore the key. The map applies as messages arrive, so marks already set stay under their old
// key.
void IO_SetKeyMap(int32_t key, int32_t value)
{
    if (KeyInRange(key))
        s_keyMap[key] = value;
}

void IO_ResetKeyMap()
{
    for (int32_t i = 0; i < IO_KEY_COUNT; ++i)
        s_keyMap[i] = i;
}

// Milder than IO_ResetState: it empties the string, keys and mouse device 0 on both sides, but
// keeps the key map, the pointer position, the touches and the other mouse devices.
void IO_Clear()
{
    s_frame.string[0] = 0;
    s_window.string[0] = 0;
    s_window.length = 0;
    IO_ClearKeys();
    ClearDevice0(s_frame.mouse[0]);
    ClearDevice0(s_window.mouse);
}
