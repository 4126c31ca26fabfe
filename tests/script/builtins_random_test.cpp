// Random built-ins: the sequence from the game's start seed checked against an
// independent WELL512 written in Python, ranges, seeds and randomize.
#include <set>
#include <sstream>

#include "builtins_test_util.h"
#include "core/hook_table.h"
#include "core/random.h"

using namespace builtin_test;

namespace {

// Calls the random built-ins by name through the registry and checks exact sequences, seeds and
// ranges. RunSequence makes a fixed run of draws and kPythonWell512 makes the same run in Python,
// so the two lists are compared by position. The generator keeps its state between calls, so a
// test that needs repeatable values sets the seed first. Some tests switch the generator version
// or replace the clock hook, and TearDown puts both back so that they do not reach the next test.
class RandomBuiltins : public BuiltinTest {
protected:
    void TearDown() override
    {
        Random_UseOldVersion(false);
        Hooks_Reset(g_RandomizeHooks);
        BuiltinTest::TearDown();
    }
};

// WELL512 from its published description, seeded through the C runtime's
// LCG, with the built-ins' own arithmetic on top of the raw draws.
const char* kPythonWell512 = R"(
import struct
class Well:
    def __init__(self, seed, mask=0xDA442D24):
        self.mask = mask
        x = seed
        self.state = []
        for _ in range(16):
            x = (x * 214013 + 2531011) & 0xFFFFFFFF
            if x >= 0x80000000: x -= 1 << 32
            x = (x >> 16) & 0x7FFFFFFF
            self.state.append(x)
        self.index = 0
    def next(self):
        M = 0xFFFFFFFF; s = self.state; i = self.index
        a = s[i]; c = s[(i + 13) & 15]
        b = (a ^ c ^ (a << 16) ^ (c << 15)) & M
        c = s[(i + 9) & 15]; c = c ^ (c >> 11)
        a = s[i] = (b ^ c) & M
        d = (a ^ ((a << 5) & self.mask)) & M
        i = (i + 15) & 15
        a = s[i]
        s[i] = (a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28)) & M
        self.index = i
        return s[i]
    def real(self): return self.next() * 2.0 ** -32
    def below(self, m):
        lo = self.next(); hi = self.next()
        v = ((hi << 32) | lo) & 0x7FFFFFFFFFFFFFFF
        r = v % abs(m)
        return -r if m < 0 else r
    def irandom(self, n): return float(self.below(n + 1) if n >= 0 else self.below(n - 1))
    def irandom_range(self, a, b): return float(min(a, b) + self.below(abs(b - a) + 1))
    def random_range(self, a, b):
        lo, hi = min(a, b), max(a, b)
        return self.real() * (hi - lo) + lo
    def choose(self, n): return self.next() % n
def run(w):
    out = []
    for _ in range(3): out.append(w.real() * 100)
    out.append(w.irandom(10)); out.append(w.irandom(-3)); out.append(w.irandom(1 << 40))
    out.append(w.irandom_range(5, -5)); out.append(w.irandom_range(-1000000007, 1000000007))
    out.append(w.random_range(3, -1)); out.append(w.choose(5))
    for _ in range(20): out.append(w.real() * 7.5)
    return out
for v in run(Well(2101988)): print(repr(float(v)))
for v in run(Well(2101988, 0xDA442D20)): print(repr(float(v)))
)";

// Makes 30 draws in the same order as run() in kPythonWell512; the two must change together. Each
// call moves the generator on, and in the Python model random takes one raw draw but irandom two,
// so a swapped pair would shift the values that follow.
std::vector<double> RunSequence()
{
    std::vector<double> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(CallReal("random", {Num(100)}));
    out.push_back(CallReal("irandom", {Num(10)}));
    out.push_back(CallReal("irandom", {Num(-3)}));
    out.push_back(CallReal("irandom", {Num(1099511627776.0)}));
    out.push_back(CallReal("irandom_range", {Num(5), Num(-5)}));
    out.push_back(CallReal("irandom_range", {Num(-1000000007), Num(1000000007)}));
    out.push_back(CallReal("random_range", {Num(3), Num(-1)}));
    // Each argument equals its own position, so the result is the chosen index and can be compared
    // with the model's next() % 5.
    out.push_back(CallReal("choose", {Num(0), Num(1), Num(2), Num(3), Num(4)}));
    for (int i = 0; i < 20; ++i)
        out.push_back(CallReal("random", {Num(7.5)}));
    return out;
}

}  // namespace

TEST_F(RandomBuiltins, SequenceFromTheStartSeedMatchesIndependentWell512)
{
    std::vector<std::string> lines = RunPython(kPythonWell512);
    std::vector<double> expected;
    // Python's repr prints enough digits for strtod to rebuild the same double, which lets the
    // checks below ask for exact equality.
    for (const std::string& line : lines)
        expected.push_back(std::strtod(line.c_str(), nullptr));

    CallReal("random_set_seed", {Num(RANDOM_GAME_SEED)});
    std::vector<double> current = RunSequence();
    // Seeding again takes the second run back to the start. Without it the draws would carry on
    // after the first 30, while the Python script builds a new Well.
    CallReal("random_set_seed", {Num(RANDOM_GAME_SEED)});
    CallReal("random_use_old_version", {Num(1)});
    std::vector<double> old = RunSequence();

    // Both sides should have 60 values, 30 for each version. If python3 fails, expected is too
    // short, and stopping here keeps the loops from reading past its end.
    ASSERT_EQ(expected.size(), current.size() + old.size()) << "python3 oracle did not run";
    for (size_t i = 0; i < current.size(); ++i)
        EXPECT_EQ(current[i], expected[i]) << "draw " << i;
    for (size_t i = 0; i < old.size(); ++i)
        EXPECT_EQ(old[i], expected[current.size() + i]) << "old-version draw " << i;
    // The two masks differ only in bit 2, which the shifted word they mask
    // never has set, so both versions give the same sequence.
    EXPECT_EQ(current, old);
    EXPECT_TRUE(FatalErrors().empty());
}

TEST_F(RandomBuiltins, SeedsReadBackAsUnsigned)
{
    // The seed reads back modulo 2^32: -1 becomes 4294967295, and 3e9 is kept although it is above
    // the largest signed 32-bit value.
    struct Case {
        RValue seed;
        double expected;
    } cases[] = {
        {Num(2101988), 2101988}, {Num(-1), 4294967295.0}, {Num(3e9), 3000000000.0}, {Str("77"), 77},
    };
    for (Case& c : cases) {
        Args args{c.seed};
        RValue r = CallWith("random_set_seed", args.data(), 1);
        EXPECT_EQ(r.val, 0);
        EXPECT_EQ(CallReal("random_get_seed", {}), c.expected);
    }
}

TEST_F(RandomBuiltins, RandomizeSeedsFromTheClock)
{
    Hooks_Set(g_RandomizeHooks, &RandomizeHooks::clockTicks, []() -> uint64_t { return 0x0000000512345678ull; },
              "script");
    // (hi + lo) ^ ((t >> 16) & 0xFFFF) ^ (lo << 16) in 32 bits, worked out with
    // Python: ((5 + 0x12345678) ^ 0x1234 ^ (0x12345678 << 16)) & 0xFFFFFFFF.
    const double seed = 0x444C4449u;
    // Here hi is 5 and lo is 0x12345678: the sum is 0x1234567D, the first xor gives 0x12344449 and
    // the last one 0x444C4449.
    EXPECT_EQ(CallReal("randomize", {}), seed);
    EXPECT_EQ(CallReal("random_get_seed", {}), seed);

    Hooks_Reset(g_RandomizeHooks);
    double a = CallReal("randomize", {});
    EXPECT_EQ(CallReal("random_get_seed", {}), a);
}

TEST_F(RandomBuiltins, RangesHoldOverManyDraws)
{
    // A fixed seed makes the 2000 rounds repeatable, so the checks on which values appear cannot
    // fail by chance.
    CallReal("random_set_seed", {Num(12345)});
    std::set<double> seenNegative, seenRange;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(CallReal("irandom", {Num(0)}), 0);
        // A negative limit is inclusive too: the model takes a remainder of 4 and flips its sign,
        // which gives -3, -2, -1 or 0.
        double n = CallReal("irandom", {Num(-3)});
        EXPECT_TRUE(n >= -3 && n <= 0) << n;
        seenNegative.insert(n);
        double r = CallReal("irandom_range", {Num(2), Num(4)});
        EXPECT_TRUE(r >= 2 && r <= 4) << r;
        seenRange.insert(r);
        double x = CallReal("random", {Num(10)});
        EXPECT_TRUE(x >= 0 && x < 10) << x;
        double y = CallReal("random_range", {Num(5), Num(5)});
        EXPECT_EQ(y, 5);
    }
    EXPECT_EQ(seenNegative.size(), 4u) << "every value from -3 to 0 appears";
    EXPECT_EQ(seenRange.size(), 3u);
    // The ends of the int64 range do not overflow.
    double big = CallReal("irandom_range", {RValue_Int64(INT64_MIN), RValue_Int64(INT64_MAX)});
    EXPECT_TRUE(big >= -9.3e18 && big <= 9.3e18);
    double top = CallReal("irandom", {RValue_Int64(INT64_MAX)});
    EXPECT_GE(top, 0);
}

TEST_F(RandomBuiltins, ChooseCopiesOneArgument)
{
    EXPECT_EQ(CallReal("choose", {}), 0);
    for (int i = 0; i < 50; ++i) {
        // Call has released both arguments before the result is read, so the returned text must
        // outlive them.
        RValue r = Call("choose", {Str("a"), Str("b")});
        ASSERT_EQ(RValue_Kind(r), VALUE_STRING);
        std::string text = RValue_GetString(&r);
        EXPECT_TRUE(text == "a" || text == "b");
        RValue_Clear(&r);
    }
}
