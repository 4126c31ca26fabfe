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


class CTimingSource;
/// The game's timing source: it sets the pace of packages with game-speed
/// timing (header major version above 1) and backs game_set_speed.
CTimingSource& Run_GameTiming();
/// Whether the package paces by the game speed rather than the room speed.
bool Run_UsesGameSpeed();
/// Steps per second of the game: the game timing's rate (measured, or the
/// target when `target` is set) for packages paced by the game speed, else
/// the current room's speed (30 with no room).
int32_t Run_StepsPerSecond(bool target);

/// The target speed of this tick (room speed; a speed of 0 or less is made
/// 1 in the room itself).
int32_t Run_TargetSpeed();
