// Window wheel, key and character events handed to the input state.
#include "input/window_input.h"

#include "input/input_state.h"

void IO_OnWindowKeyDown(int vk, int, bool repeat) { IO_OnKeyDown(vk, repeat); }

void IO_OnWindowKeyUp(int vk, int) { IO_OnKeyUp(vk); }

void IO_OnWindowCharacter(uint32_t codepoint) { IO_OnChar(static_cast<uint16_t>(codepoint)); }

void IO_OnWindowWheel(bool up, int, int, int)
{
    int32_t handled = 0;
    if (up)
        IO_OnWheelUp(&handled);
    else
        IO_OnWheelDown(&handled);
}
