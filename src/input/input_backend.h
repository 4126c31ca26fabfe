// The platform's input devices as one row of the platform back end: the
// event queue, synthetic key events, the live key state and Num Lock, the
// cursor, the two legacy joysticks and the controllers and joysticks behind
// the pad table. The run's platform back end installs it; without one the
// null row answers as a machine with no devices (nothing pressed, no
// joystick, no pads).
#pragma once

#include <cstdint>

#include "input/gamepad_backend.h"

/// One of the two legacy joysticks as its capability and position records
/// give it: positions 0..65535 (centre 32767), the point of view in
/// hundredths of a degree (65535 centred).
struct LegacyJoystickState {
    char name[260] = {};
    int32_t axes = 0, buttons = 0;
    bool hasPov = false;
    uint32_t buttonMask = 0;
    uint32_t position[6] = {};  // x, y, z, r, u, v
    uint32_t pov = 65535;
};

struct InputBackend {
    const char* name;
    /// Starts delivering the platform's input events (input start-up).
    bool (*start)();
    /// Queues a synthetic key-down or key-up event for a virtual-key code.
    bool (*pushKey)(int32_t vk, bool down);
    /// Whether the key is physically down now.
    bool (*keyDirect)(int32_t vk);
    bool (*numLock)();
    /// Sets the Num Lock toggle state that numLock reads.
    void (*setNumLock)(bool on);
    /// The cursor in window pixels; leaves `x` and `y` as they are when
    /// there is no cursor.
    void (*cursorPosition)(int32_t* x, int32_t* y);
    /// Joystick 0 or 1; false when it is absent or cannot be read.
    bool (*readJoystick)(int32_t which, LegacyJoystickState* out);
    /// Starts the controller and joystick devices; false when they cannot.
    bool (*startGamepads)();
    /// The devices the pad table polls.
    GamepadDevices gamepads;
    /// Events start at the first synthetic key and the devices at the first
    /// pad or joystick call, not at start-up: a run without a desktop then
    /// loads the device layer only when the game uses it.
    bool startOnFirstUse = false;
};

/// Installs the row; null puts the null row back.
void Input_SetBackend(const InputBackend* backend);
const InputBackend& Input_Backend();

/// Starts the row's input events (input start-up), or leaves them for the
/// first synthetic key when the row starts on first use.
void Input_Start();
/// Queues a synthetic key event, starting the events first if they wait.
bool Input_PushKey(int32_t vk, bool down);

/// Handles every pending window and input event.
void Input_Pump();
/// True when a wait for input should end: the process is told to stop or
/// the game no longer runs.
bool Input_StopWaiting();
/// Reads joystick `which` (0 or 1); false without it.
bool Input_ReadJoystick(int32_t which, LegacyJoystickState* out);
/// Starts the back end's devices and builds the pad table: controllers only
/// when the game asks for them, joysticks unless "-nodirectinput" turned
/// them off. A row that starts on first use does this at the first
/// Input_UseGamepads instead.
void Input_StartGamepads();
/// Called before each pad or joystick query: starts the devices and the pad
/// table when they wait for their first use.
void Input_UseGamepads();
