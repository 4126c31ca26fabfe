#include "input/input_backend.h"

#include "base/command_line.h"
#include "base/game_header.h"
#include "base/run_globals.h"
#include "core/clock.h"
#include "core/stop_request.h"

namespace {

constexpr uint64_t FEATURE_CONTROLLERS = 4;

bool NullStart() { return false; }
bool NullPushKey(int32_t, bool) { return false; }
bool NullKey(int32_t) { return false; }
bool NullNumLock() { return false; }
void NullCursor(int32_t*, int32_t*) {}
bool NullJoystick(int32_t, LegacyJoystickState*) { return false; }
bool NullStartGamepads() { return false; }

const InputBackend kNullInput = {
    .name = "null",
    .start = NullStart,
    .pushKey = NullPushKey,
    .keyDirect = NullKey,
    .numLock = NullNumLock,
    .cursorPosition = NullCursor,
    .readJoystick = NullJoystick,
    .startGamepads = NullStartGamepads,
    .gamepads = {},
};

const InputBackend* s_input = &kNullInput;

}  // namespace

void Input_SetBackend(const InputBackend* backend) { s_input = backend != nullptr ? backend : &kNullInput; }

const InputBackend& Input_Backend() { return *s_input; }

void Input_Pump() { PumpMessages(); }

bool Input_StopWaiting() { return StopRequest_Pending() || !Run_Globals().running; }

bool Input_ReadJoystick(int32_t which, LegacyJoystickState* out)
{
    *out = LegacyJoystickState();
    return s_input->readJoystick(which, out);
}

void Input_StartGamepads()
{
    bool started = s_input->startGamepads();
    Gamepad_SetDevices(s_input->gamepads, started && (Game_Header().platformFlags & FEATURE_CONTROLLERS) != 0);
    Gamepad_Init(!CommandLine_Options().noDirectInput);
}
