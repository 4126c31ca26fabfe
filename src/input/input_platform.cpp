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
