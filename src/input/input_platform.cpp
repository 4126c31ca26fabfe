/*
 * Forwards the input calls to installed hooks; without a hook, pumping does nothing and a joystick
 * read fails with a default record.
 */
#include "input/input_platform.h"

namespace {
InputPlatformHooks s_hooks;
}

InputPlatformHooks& Input_PlatformHooks() { return s_hooks; }

void Input_Pump()
{
    if (s_hooks.pump != nullptr)
        s_hooks.pump();
}

bool Input_ReadJoystick(int32_t which, LegacyJoystickState* out)
{
    *out = LegacyJoystickState();
    return s_hooks.readJoystick != nullptr && s_hooks.readJoystick(which, out);
}
