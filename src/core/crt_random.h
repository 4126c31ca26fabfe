// The runtime's small linear congruential generator: state x 214013 +
// 2531011 modulo 2^32, value = bits 16 to 30 of the new state (0 to 32767).
// Game preparation seeds it with 2101988, so Math.random and the other users
// of this generator give the same sequence on every run and every platform.
#pragma once

#include <cstdint>

/// Largest value CRandom_Next returns.
constexpr int32_t CRANDOM_MAX = 32767;
/// Seed given at game preparation.
constexpr uint32_t CRANDOM_GAME_SEED = 2101988;

void CRandom_Seed(uint32_t seed);
/// Advances the state and returns the next value, 0 to CRANDOM_MAX.
int32_t CRandom_Next();
