// The scrambled texts of package skeletons: each byte is stored plus a
// running one-byte key that restarts from a seed for every text and is
// multiplied by a fixed update after each byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// The package format's seed and key update. Their values are not known to
/// this runtime; with these the texts pass through unchanged.
constexpr uint8_t kSkeletonTextSeed = 0;
constexpr uint8_t kSkeletonTextKeyUpdate = 1;

/// A restored copy of `length` scrambled bytes; the package image is never
/// written.
std::vector<uint8_t> SkeletonText_Restore(const uint8_t* text, size_t length, uint8_t seed = kSkeletonTextSeed,
                                          uint8_t update = kSkeletonTextKeyUpdate);
/// The inverse: scrambles a text as the package stores it.
std::vector<uint8_t> SkeletonText_Scramble(const uint8_t* text, size_t length, uint8_t seed = kSkeletonTextSeed,
                                           uint8_t update = kSkeletonTextKeyUpdate);
