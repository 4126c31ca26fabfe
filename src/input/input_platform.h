// What the input built-ins need from the platform: the event pump, synthetic
// key events, the live key state and Num Lock. The run layer installs them.
#pragma once

#include <cstdint>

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

struct InputPlatformHooks {
    /// Starts delivering the platform's input events (input start-up).
    bool (*start)() = nullptr;
    /// Handles every pending window and input event.
    void (*pump)() = nullptr;
    /// Queues a synthetic key-down or key-up event for a virtual-key code.
    bool (*pushKey)(int32_t vk, bool down) = nullptr;
    /// Whether the key is physically down now.
    bool (*keyDirect)(int32_t vk) = nullptr;
    bool (*numLock)() = nullptr;
    /// True when the process should stop waiting (window closed, stop asked).
    bool (*stopWaiting)() = nullptr;
    /// Joystick 0 or 1; false when it is absent or cannot be read.
    bool (*readJoystick)(int32_t which, LegacyJoystickState* out) = nullptr;
};
/// Reads joystick `which` (0 or 1) through the hook; false without one.
bool Input_ReadJoystick(int32_t which, LegacyJoystickState* out);
InputPlatformHooks& Input_PlatformHooks();
/// Runs the pump hook when there is one.
void Input_Pump();
