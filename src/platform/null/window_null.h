// The window and graphics device of a run without a desktop: neither exists.
// Start-up steps succeed, the window handle stays null and the message pump
// has nothing to handle.
#pragma once

#include <cstdint>

/// Opens nothing; true (a missing window is not a failure here).
bool WindowNull_Create(int width, int height, uint32_t headerFlags, const char* title);
/// Starts no device; true.
bool GraphicsNull_Start();
