// SDL scancodes to the Windows virtual-key codes that scripts see.
#pragma once

/// Virtual-key code of an SDL scancode; 0 for keys with none.
int Keymap_ToVirtualKey(int sdlScancode);
/// The SDL scancode that reports a virtual-key code (the left key for the
/// generic Shift, Ctrl and Alt codes); 0 for codes with none.
int Keymap_ToScancode(int vk);
