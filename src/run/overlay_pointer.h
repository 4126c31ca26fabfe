// The debug overlay's pointer: device 0's cursor mapped into the current
// room (or its first view's port) and its left-button release.
#pragma once

/// Device 0's cursor in overlay coordinates: window client pixels scaled
/// from the back buffer to the first view's port when the current room shows
/// it, else to the room (the back buffer without a room). True when the
/// left button was released this frame.
bool OverlayPointer_Read(int* x, int* y);
/// Installs the overlay's pointer hook.
void OverlayPointer_Install();
