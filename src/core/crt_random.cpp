// The runtime's small linear congruential generator behind Math.random.
#include "core/crt_random.h"

namespace {

uint32_t s_state = 1;

}  // namespace

void CRandom_Seed(uint32_t seed) { s_state = seed; }

int32_t CRandom_Next()
{
    s_state = s_state * 214013u + 2531011u;
    return static_cast<int32_t>((s_state >> 16) & 0x7FFF);
}
