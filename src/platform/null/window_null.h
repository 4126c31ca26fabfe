// The graphics device of a run where no GL context can be made at all:
// none exists. Start-up goes on, and drawing does nothing.
#pragma once

/// Starts no device; true.
bool GraphicsNull_Start();
