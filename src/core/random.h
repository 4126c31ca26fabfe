// The process-wide pseudo-random generator (WELL512, one output per step).
// Every random choice of the engine and of game scripts draws from it so that
// a fixed seed replays the same sequence.
#pragma once

#include <cstdint>

/// Seed given at game preparation.
constexpr int32_t RANDOM_GAME_SEED = 2101988;

/// Stores the seed and refills the state from it; returns the seed.
int32_t Random_SetSeed(int32_t seed);
/// The last seed given (what random_get_seed returns).
int32_t Random_GetSeed();
/// True selects the tempering mask of the old generator.
void Random_UseOldVersion(bool old);
/// Next 32-bit output.
uint32_t Random_Next();
/// Next output with bit 31 cleared.
uint32_t Random_Next31();
/// A real in [0, x).
double Random_Real(double x);
/// A value in [0, abs(n)); n must not be 0 (0 yields 0).
uint32_t Random_Int(int32_t n);
