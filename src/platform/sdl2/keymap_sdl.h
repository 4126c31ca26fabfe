// SDL scancodes to the Windows virtual-key codes that scripts see.
#pragma once

/// Virtual-key code of an SDL scancode; 0 for keys with none.
int Keymap_ToVirtualKey(int sdlScancode);
