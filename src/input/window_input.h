// The input state's handlers in the shapes the platform window reports its
// key, character and wheel events (mouse moves and buttons take the input
// state's own handlers).
#pragma once

#include <cstdint>

void IO_OnWindowKeyDown(int vk, int modifiers, bool repeat);
void IO_OnWindowKeyUp(int vk, int modifiers);
/// Characters are kept as 16-bit units.
void IO_OnWindowCharacter(uint32_t codepoint);
void IO_OnWindowWheel(bool up, int flags, int x, int y);
