// Input services over SDL that are not window events: synthetic key events
// through SDL's event queue, the live keyboard state, Num Lock and the
// cursor's screen position.
#pragma once

#include <cstdint>

/// Starts SDL's event queue when nothing has (a run without a window).
bool InputSDL_Init();
/// Whether SDL's event queue runs.
bool InputSDL_EventsStarted();
/// Queues a key-down or key-up event for a virtual-key code; false when the
/// code has no key or the queue refused it.
bool InputSDL_PushKey(int32_t vk, bool down);
/// Whether the key of a virtual-key code is down at this moment.
bool InputSDL_KeyDirect(int32_t vk);
/// Num Lock's toggle state.
bool InputSDL_NumLock();
/// Sets Num Lock's toggle state: SDL's modifier state, and the display's own
/// when the window is on X11.
void InputSDL_SetNumLock(bool on);
void InputSDL_CursorPosition(int32_t* x, int32_t* y);
