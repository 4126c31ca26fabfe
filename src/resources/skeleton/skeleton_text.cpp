// Restoring and scrambling package skeleton texts.
#include "resources/skeleton/skeleton_text.h"

namespace {

// Runs a one-byte key along a copy of the text, adding or subtracting it by sign. Restore and
// scramble share this loop, so they undo each other when given the same seed and update.
std::vector<uint8_t> Rekey(const uint8_t* text, size_t length, uint8_t seed, uint8_t update, int sign)
{
    std::vector<uint8_t> out(length);
    uint8_t key = seed;
    for (size_t i = 0; i < length; ++i) {
        // The cast wraps at 256: byte 250 with key 10 is stored as 4, and 4 - 10 comes back as
        // 250.
        out[i] = static_cast<uint8_t>(text[i] + sign * key);
        key = static_cast<uint8_t>(key * update);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> SkeletonText_Restore(const uint8_t* text, size_t length, uint8_t seed, uint8_t update)
{
    return Rekey(text, length, seed, update, -1);
}

std::vector<uint8_t> SkeletonText_Scramble(const uint8_t* text, size_t length, uint8_t seed, uint8_t update)
{
    return Rekey(text, length, seed, update, 1);
}
