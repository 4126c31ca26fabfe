// The main loop's tick: frame pacing, frames per second, one frame step
// between the renderer's begin and end, and the pending room change.
#pragma once

#include <cstdint>

#include "base/tick_hooks.h"

/// One iteration of the main loop; returns the target speed.
int32_t Run_Tick();
/// Resets the frame timing before the first tick.
void Run_EnterMainLoop();
/// Microseconds to wait before the next frame: 1,000,000 / speed less the
/// time already spent, never negative and at most one second.
int64_t Run_FrameWait(int32_t targetSpeed, int64_t elapsed);
/// Frames counted in the last whole second.
int32_t Run_GetFps();
/// The frame rate the last frame's processing time would allow (1,000,000
/// over its microseconds, in single precision).
double Run_GetFpsReal();
/// Microseconds between the starts of the last two frame steps.
int64_t Run_GetDeltaTime();
void Run_SetDeltaTime(int64_t delta);
/// Frame limiting (on at start).
void Run_SetFrameLimiting(bool on);


/// The target speed of this tick (room speed; a speed of 0 or less is made
/// 1 in the room itself).
int32_t Run_TargetSpeed();
