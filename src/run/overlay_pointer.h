// The debug overlay's pointer: device 0's cursor mapped into the current
// room (or its first view's port) and its left-button release.
#pragma once

/// Installs the overlay's pointer hook.
void OverlayPointer_Install();
