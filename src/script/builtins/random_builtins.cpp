// Random-number built-ins over the game's WELL512 generator: reals in a
// range, inclusive integers, choice among arguments, and the seed.
#include <cmath>

#include "core/clock.h"
#include "core/random.h"
#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/builtins/math_functions.h"

namespace {

// A 63-bit draw (two words, low first, bit 63 cleared) reduced modulo
// `magnitude`; a magnitude of 0 stands for 2^64 and keeps the whole draw.
uint64_t DrawBelow(uint64_t magnitude)
{
    uint64_t low = Random_Next();
    uint64_t high = Random_Next();
    uint64_t v = ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
    return magnitude == 0 ? v : v % magnitude;
}

// Draw below a magnitude, negated when asked; wraps like the integer it models.
int64_t SignedDraw(uint64_t magnitude, bool negative)
{
    uint64_t r = DrawBelow(magnitude);
    return static_cast<int64_t>(negative ? 0 - r : r);
}

}  // namespace

int64_t Random_IntBelow(int64_t m)
{
    bool negative = m < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m);
    return SignedDraw(magnitude, negative);
}

uint32_t Random_SeedFromClock(uint64_t ticks)
{
    uint32_t lo = static_cast<uint32_t>(ticks);
    uint32_t hi = static_cast<uint32_t>(ticks >> 32);
    return (hi + lo) ^ static_cast<uint32_t>((ticks >> 16) & 0xFFFF) ^ (lo << 16);
}

uint64_t Random_ClockTicks()
{
    return static_cast<uint64_t>(Timing_Time()) + static_cast<uint64_t>(Timing_StartValue());
}

RandomizeHooks g_RandomizeHooks;

BUILTIN(F_Random)
{
    BuiltinReader<1> a(argc, args);
    double x = a.R(0);
    result->val = Random_Real(1.0) * x;
}

BUILTIN(F_RandomRange)
{
    BuiltinReader<2> a(argc, args);
    double x = a.R(0);
    double y = a.R(1);
    double lo = x < y ? x : y;
    double hi = x < y ? y : x;
    result->val = Random_Real(1.0) * (hi - lo) + lo;
}

BUILTIN(F_IRandom)
{
    BuiltinReader<1> a(argc, args);
    int64_t n = a.I64(0);
    // 0..n inclusive towards n's sign; the magnitude is |n| + 1, computed
    // without overflow at the ends of the int64 range.
    bool negative = n < 0;
    uint64_t magnitude = (negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n)) + 1;
    result->val = static_cast<double>(SignedDraw(magnitude, negative));
}

BUILTIN(F_IRandomRange)
{
    BuiltinReader<2> a(argc, args);
    int64_t x = a.I64(0);
    int64_t y = a.I64(1);
    int64_t lo = x < y ? x : y;
    int64_t hi = x < y ? y : x;
    uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    result->val = static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(lo) + DrawBelow(span)));
}

BUILTIN(F_RandomUseOldVersion)
{
    BuiltinReader<1> a(argc, args);
    Random_UseOldVersion(a.I(0) > 0);
}

BUILTIN(F_RandomSetSeed)
{
    BuiltinReader<1> a(argc, args);
    Random_SetSeed(static_cast<int32_t>(a.U32(0)));
}

BUILTIN(F_RandomGetSeed)
{
    result->val = static_cast<uint32_t>(Random_GetSeed());
}

BUILTIN(F_Randomize)
{
    uint64_t ticks = g_RandomizeHooks.clockTicks();
    uint32_t seed = Random_SeedFromClock(ticks);
    Random_SetSeed(static_cast<int32_t>(seed));
    result->val = seed;
}

BUILTIN(F_Choose)
{
    if (argc <= 0)
        return;
    // The draw passes through single precision and floor; keep it in range.
    int k = static_cast<int>(std::floor(static_cast<float>(Random_Int(argc))));
    if (k >= argc)
        k = argc - 1;
    RValue_Copy(result, VariadicReader<1>(argc, args).V(k));
}
