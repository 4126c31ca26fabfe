// The platform's input devices as one back-end row, with a null row until one is installed.
#include "input/input_backend.h"

#include "base/command_line.h"
#include "base/game_header.h"
#include "base/run_globals.h"
#include "core/clock.h"
#include "core/stop_request.h"

namespace {

// Mask tested against the game header's platformFlags; without this bit the controllers stay off
// even when the devices started.
constexpr uint64_t FEATURE_CONTROLLERS = 4;

bool NullStart() { return false; }
bool NullPushKey(int32_t, bool) { return false; }
bool NullKey(int32_t) { return false; }
bool NullNumLock() { return false; }
void NullSetNumLock(bool) {}
// Leaves both outputs alone, so IO_LatchInput keeps the frame's previous cursor position.
void NullCursor(int32_t*, int32_t*) {}
bool NullJoystick(int32_t, LegacyJoystickState*) { return false; }
bool NullStartGamepads() { return false; }

// startOnFirstUse is not named here and keeps its default of false, so the null row never waits
// for a first use.
const InputBackend kNullInput = {
    .name = "null",
    .start = NullStart,
    .pushKey = NullPushKey,
    .keyDirect = NullKey,
    .numLock = NullNumLock,
    .setNumLock = NullSetNumLock,
    .cursorPosition = NullCursor,
    .readJoystick = NullJoystick,
    .startGamepads = NullStartGamepads,
    .gamepads = {},
};

const InputBackend* s_input = &kNullInput;
bool s_eventsWaiting = false;    // until the first synthetic key
bool s_gamepadsWaiting = false;  // until the first pad or joystick query

// The devices start first because the result decides whether controllers are enabled. The pad
// table is set up even when that start fails, and it must get its devices before Gamepad_Init.
void StartGamepadsNow()
{
    bool started = s_input->startGamepads();
    Gamepad_SetDevices(s_input->gamepads, started && (Game_Header().platformFlags & FEATURE_CONTROLLERS) != 0);
    Gamepad_Init(!CommandLine_Options().noDirectInput);
}

}  // namespace

// Keeps the pointer, not a copy, so the row must outlive its use. Both waiting flags are dropped,
// so Input_Start and Input_StartGamepads have to run after this for the new row to start.
void Input_SetBackend(const InputBackend* backend)
{
    s_input = backend != nullptr ? backend : &kNullInput;
    s_eventsWaiting = s_gamepadsWaiting = false;
}

const InputBackend& Input_Backend() { return *s_input; }

void Input_Pump() { PumpMessages(); }

bool Input_StopWaiting() { return StopRequest_Pending() || !Run_Globals().running; }

void Input_Start()
{
    s_eventsWaiting = s_input->startOnFirstUse;
    if (!s_eventsWaiting)
        s_input->start();
}

bool Input_PushKey(int32_t vk, bool down)
{
    if (s_eventsWaiting) {
        // Cleared before the call, so the start is tried once even if it fails; the key is pushed
        // either way.
        s_eventsWaiting = false;
        s_input->start();
    }
    return s_input->pushKey(vk, down);
}

bool Input_ReadJoystick(int32_t which, LegacyJoystickState* out)
{
    // A joystick read counts as a first use, so waiting devices must be started before the row is
    // asked.
    Input_UseGamepads();
    *out = LegacyJoystickState();
    return s_input->readJoystick(which, out);
}

void Input_StartGamepads()
{
    s_gamepadsWaiting = s_input->startOnFirstUse;
    if (!s_gamepadsWaiting)
        StartGamepadsNow();
}

void Input_UseGamepads()
{
    if (!s_gamepadsWaiting)
        return;
    // Cleared before the start, so a pad query made while the devices start returns at once
    // instead of starting them again.
    s_gamepadsWaiting = false;
    StartGamepadsNow();
}
