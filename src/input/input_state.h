// Keyboard, mouse and touch state in two copies: the window side, written by
// the event handlers whenever the pump runs, and the frame side, latched from
// it once per frame, which every event phase and built-in of a frame reads.
#pragma once

#include <cstdint>

constexpr int IO_KEY_COUNT = 256;
constexpr int IO_MOUSE_DEVICES = 10;
constexpr int IO_MOUSE_BUTTONS = 3;
/// Keyboard string capacity in 16-bit units, the terminating NUL included.
constexpr int IO_STRING_UNITS = 1025;
constexpr int IO_STRING_MAX = IO_STRING_UNITS - 1;
constexpr int IO_TOUCH_POINTS = 128;
/// Flags of the touch point that follows the left mouse button.
constexpr int32_t IO_TOUCH_MOUSE = static_cast<int32_t>(0x80000003u);

struct TouchPoint {
    int32_t flags = 0;  // bit 31: active
    int32_t x = 0, y = 0;
    int32_t unused0 = 0, unused1 = 0;
};

struct MouseDeviceState {
    int32_t lastButton = 0;
    int32_t button = 0;
    uint8_t down[IO_MOUSE_BUTTONS] = {};
    uint8_t pressed[IO_MOUSE_BUTTONS] = {};
    uint8_t released[IO_MOUSE_BUTTONS] = {};
    uint8_t wheelUp = 0;
    uint8_t wheelDown = 0;
};

/// The frame side: what the game reads during one frame.
struct InputState {
    uint16_t lastChar = 0;
    uint16_t string[IO_STRING_UNITS] = {};
    int32_t lastKey = 0;
    int32_t key = 0;
    uint8_t keyDown[IO_KEY_COUNT] = {};
    uint8_t keyPressed[IO_KEY_COUNT] = {};
    uint8_t keyReleased[IO_KEY_COUNT] = {};
    MouseDeviceState mouse[IO_MOUSE_DEVICES];
    int32_t mouseX = 0, mouseY = 0;              // read by the mouse mapping
    int32_t recordedMouseX = 0, recordedMouseY = 0;  // the pair the record file carries
    int32_t cursorX = 0, cursorY = 0;            // screen position of the cursor
};

/// The window side: what the handlers collected since the last latch.
struct WindowInput {
    uint16_t lastChar = 0;
    uint16_t string[IO_STRING_UNITS] = {};
    int32_t length = 0;
    int32_t lastKey = 0;
    int32_t key = 0;
    int32_t heldKey = 0;  // the current key a later press replaced
    uint8_t keyDown[IO_KEY_COUNT] = {};
    uint8_t keyPressed[IO_KEY_COUNT] = {};
    uint8_t keyReleased[IO_KEY_COUNT] = {};
    MouseDeviceState mouse;  // device 0, the only one the window feeds
    int32_t mouseX = 0, mouseY = 0;
};

InputState& IO_Frame();
WindowInput& IO_Window();
/// Touch tables: the window side (point 0 follows the left button) and the
/// frame side, which the main loop refreshes before each tick.
TouchPoint* IO_WindowTouches();
TouchPoint* IO_FrameTouches();
/// Copies the window-side touch table into the frame side.
void IO_CopyTouches();
/// Every touch point of both sides released (early start-up).
void IO_ClearTouches();

// ---- Window-side handlers (called by the event pump) --------------------------
void IO_OnKeyDown(int32_t vk, bool repeat);
void IO_OnKeyUp(int32_t vk);
void IO_OnChar(uint16_t c);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnMouseMove(int32_t x, int32_t y);
void IO_OnWheelUp(int32_t* handled);
void IO_OnWheelDown(int32_t* handled);

// ---- Per frame ----------------------------------------------------------------
/// Clears the frame-side edges (step 1 of the frame update).
void IO_ClearEdges();
/// Latches the window side into the frame side and clears its edges.
void IO_LatchInput();
/// Back to the start-of-run state (first latch pending, everything cleared).
void IO_ResetState();

// ---- Frame-side accessors -------------------------------------------------------
uint16_t IO_GetLastChar();
void IO_SetLastChar(int32_t byteValue);
/// The frame-side string as UTF-8, each unit encoded on its own (shared buffer).
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
int32_t IO_GetLastKey();
int32_t IO_GetKey();
void IO_SetLastKey(int32_t key);
void IO_SetKey(int32_t key);
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
void IO_ClearKey(int32_t key);
void IO_ClearKeys();
int32_t IO_GetMouseButton(int32_t device);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
bool IO_MouseDown(int32_t button, int32_t device);
bool IO_MousePressed(int32_t button, int32_t device);
bool IO_MouseReleased(int32_t button, int32_t device);
bool IO_MouseWheelUp(int32_t device);
bool IO_MouseWheelDown(int32_t device);
void IO_ClearMouseButton(int32_t button, int32_t device);
void IO_ClearMouseDevice(int32_t device);
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();
/// Keyboard string, keys and device 0's buttons and wheel, both copies.
void IO_Clear();
