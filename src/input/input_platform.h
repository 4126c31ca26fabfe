// What the input built-ins need from the platform: the event pump, synthetic
// key events, the live key state and Num Lock. The run layer installs them.
#pragma once

#include <cstdint>

struct InputPlatformHooks {
    /// Handles every pending window and input event.
    void (*pump)() = nullptr;
    /// Queues a synthetic key-down or key-up event for a virtual-key code.
    bool (*pushKey)(int32_t vk, bool down) = nullptr;
    /// Whether the key is physically down now.
    bool (*keyDirect)(int32_t vk) = nullptr;
    bool (*numLock)() = nullptr;
    /// True when the process should stop waiting (window closed, stop asked).
    bool (*stopWaiting)() = nullptr;
};
InputPlatformHooks& Input_PlatformHooks();
/// Runs the pump hook when there is one.
void Input_Pump();
