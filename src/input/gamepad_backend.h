// Feeds the pad table from the platform's devices: controllers in slots 0..3
// and other joysticks in the slots from 4 on, polled once per frame, with
// devices followed as they come and go.
#pragma once

#include <cstdint>

/// What the platform offers. Controller indices are 0..3; joysticks are
/// named by ids that stay the same while a device stays attached.
struct GamepadDevices {
    /// Opens newly attached controllers into free indices and closes removed ones.
    void (*scanControllers)() = nullptr;
    /// Values of a controller shaped as the controller slots hold them; false
    /// when there is none at that index or it cannot be read.
    bool (*readController)(int32_t index, float* buttons, float* axes) = nullptr;
    void (*rumbleController)(int32_t index, float left, float right) = nullptr;
    const char* (*controllerName)(int32_t index) = nullptr;
    /// Ids of the attached joysticks that are not controllers; returns how
    /// many were written (at most `max`).
    int32_t (*listJoysticks)(int32_t* ids, int32_t max) = nullptr;
    bool (*readJoystick)(int32_t id, float* buttons, float* axes) = nullptr;
    const char* (*joystickName)(int32_t id) = nullptr;
    /// Closes the devices and their subsystem (end of a run).
    void (*close)() = nullptr;
};

/// Installs the devices; `controllers` false leaves the controller slots
/// unused (no back end for them).
void Gamepad_SetDevices(const GamepadDevices& devices, bool controllers);
bool Gamepad_BackendAvailable();
/// Frees the pad table, then closes the devices.
void Gamepad_CloseDevices();
/// Builds the pad table (4 slots when `joysticks` is false), gives attached
/// joysticks their pads and scans the controllers.
void Gamepad_Init(bool joysticks);
/// Polls joysticks, then controllers.
void Gamepad_Update();
/// A device came or went: controllers are scanned, joysticks re-listed.
void Gamepad_DeviceChange();
void Gamepad_Shutdown();
