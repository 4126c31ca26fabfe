// The game's timing: the timing source that paces packages timed by the game
// speed, and the one steps-per-second rule that every subsystem reads (the
// main loop, physics, audio, particle effects and skeleton animation).
#pragma once

#include <cstdint>

class CTimingSource;

/// The game's timing source: its target is the header's game speed, changed
/// by game_set_speed; the main loop updates it once a frame.
CTimingSource& Game_Timing();
/// Whether the package paces by the game speed (header major version above
/// 1) rather than by the room speed.
bool Game_UsesGameSpeed();
/// The speed field of the current room, or null without one; the room state
/// sets it with the current room.
void Game_SetRoomSpeed(const int32_t* speed);
/// Steps per second of the running game: the timing source's rate, truncated,
/// in packages paced by the game speed, else the current room's speed, 30
/// without a room.
int32_t Game_StepsPerSecond();
/// The same rule for a room of speed `roomSpeed` that is not yet current.
int32_t Game_StepsPerSecondIn(int32_t roomSpeed);
/// The same rule without the truncation: a fractional game speed's rate as
/// it is (what speeds per step divide by).
double Game_StepRate();
