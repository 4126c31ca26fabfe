// WELL512 with a 16-word state seeded through the C runtime's linear
// congruential step. Main thread only; no lock.
#include "core/random.h"

namespace {

constexpr uint32_t MASK_CURRENT = 0xDA442D24u;
constexpr uint32_t MASK_OLD = 0xDA442D20u;

struct RandomState {
    uint32_t state[16];
    int32_t index;
    int32_t seed;
    uint32_t mask;
};

RandomState s_random = {{}, 0, 0, MASK_CURRENT};

// Seeds the generator with 0 before any user code runs.
struct RandomStartup {
    RandomStartup() { Random_SetSeed(0); }
} s_randomStartup;

}  // namespace

int32_t Random_SetSeed(int32_t seed)
{
    s_random.seed = seed;
    uint32_t x = static_cast<uint32_t>(seed);
    for (uint32_t& word : s_random.state) {
        x = x * 214013u + 2531011u;
        // Arithmetic shift of the signed value, then keep 31 bits.
        x = static_cast<uint32_t>(static_cast<int32_t>(x) >> 16) & 0x7FFFFFFFu;
        word = x;
    }
    s_random.index = 0;
    return seed;
}

int32_t Random_GetSeed()
{
    return s_random.seed;
}

void Random_UseOldVersion(bool old)
{
    s_random.mask = old ? MASK_OLD : MASK_CURRENT;
}

uint32_t Random_Next()
{
    uint32_t* st = s_random.state;
    uint32_t i = static_cast<uint32_t>(s_random.index) & 15u;
    uint32_t a = st[i];
    uint32_t c = st[(i + 13) & 15u];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = st[(i + 9) & 15u];
    c ^= c >> 11;
    a = b ^ c;
    st[i] = a;
    uint32_t d = a ^ ((a << 5) & s_random.mask);
    i = (i + 15) & 15u;
    a = st[i];
    st[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    s_random.index = static_cast<int32_t>(i);
    return st[i];
}

uint32_t Random_Next31()
{
    return Random_Next() & 0x7FFFFFFFu;
}

double Random_Real(double x)
{
    double r = static_cast<double>(Random_Next()) * (1.0 / 4294967296.0);
    return x == 1.0 ? r : r * x;
}

uint32_t Random_Int(int32_t n)
{
    uint32_t range = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    uint32_t r = Random_Next();
    // A zero range has no valid result; answer 0 rather than divide by zero.
    return range == 0 ? 0u : r % range;
}
