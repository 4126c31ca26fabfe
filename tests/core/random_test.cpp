// The game's random generator against an independent WELL512 written in
// Python (run through popen), plus its range rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/stream_python_oracle.h"

namespace {

// Independent WELL512: seeding by the C runtime's LCG, tempering mask given.
const char* kPythonWell512 = R"PY(
import sys
def run(seed, mask, count):
    M = 0xFFFFFFFF
    x = seed & M
    st = []
    for _ in range(16):
        x = (x * 214013 + 2531011) & M
        sx = x - (1 << 32) if x & 0x80000000 else x
        x = (sx >> 16) & 0x7FFFFFFF
        st.append(x)
    idx = 0
    out = []
    for _ in range(count):
        a = st[idx]; c = st[(idx + 13) % 16]
        b = (a ^ c ^ (a << 16) ^ (c << 15)) & M
        c = st[(idx + 9) % 16]; c ^= c >> 11
        a = st[idx] = (b ^ c) & M
        d = (a ^ ((a << 5) & mask)) & M
        idx = (idx + 15) % 16
        a = st[idx]
        st[idx] = (a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28)) & M
        out.append(st[idx])
    return out
for arg in sys.argv[1:]:
    seed, mask, count = arg.split(":")
    print(" ".join(str(v) for v in run(int(seed), int(mask, 16), int(count))))
)PY";

// One row of the comparison with Python. The name becomes part of a test name, so it must be
// unique and made of letters, digits or underscores.
struct SeedCase {
    const char* name;
    int32_t seed;
    bool old;
};

const SeedCase kSeedCases[] = {
    {"GameStart", RANDOM_GAME_SEED, false}, {"Zero", 0, false},           {"Negative", -123456789, false},
    {"MaxInt", 2147483647, false},          {"OldMask", RANDOM_GAME_SEED, true},
};
constexpr int kDraws = 100;

// One Python run for every case (interpreter start-up is slow); line i
// holds the draws of kSeedCases[i].
const std::vector<std::vector<uint32_t>>& OracleSequences()
{
    // A function-local static is initialised on the first call only, so the parameterised tests in
    // one process share a single interpreter run.
    static std::vector<std::vector<uint32_t>> sequences = [] {
        std::string args;
        for (const SeedCase& c : kSeedCases) {
            args += ' ';
            // Each case becomes one seed:mask:count argument, such as 0:DA442D24:100, which the
            // script splits at the colons and reads with a hexadecimal mask.
            args += std::to_string(c.seed) + (c.old ? ":DA442D20:" : ":DA442D24:") + std::to_string(kDraws);
        }
        std::string text = RunPythonOracle(kPythonWell512, args);
        std::vector<std::vector<uint32_t>> out;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::vector<uint32_t> seq;
            unsigned long v;
            // Extraction fails at the end of the line, which ends this case's sequence.
            while (in >> v)
                seq.push_back(static_cast<uint32_t>(v));
            out.push_back(seq);
        }
        return out;
    }();
    return sequences;
}

class RandomOracle : public ::testing::TestWithParam<int> {};

TEST_P(RandomOracle, SequenceMatchesIndependentWell512)
{
    const SeedCase& c = kSeedCases[GetParam()];
    const auto& sequences = OracleSequences();
    // Without Python the text is empty and there are no sequences, so this check has to stand
    // before the indexing below.
    ASSERT_EQ(sequences.size(), std::size(kSeedCases)) << "python3 oracle did not run";
    const std::vector<uint32_t>& expected = sequences[static_cast<size_t>(GetParam())];
    ASSERT_EQ(expected.size(), static_cast<size_t>(kDraws));
    Random_UseOldVersion(c.old);
    EXPECT_EQ(Random_SetSeed(c.seed), c.seed);
    EXPECT_EQ(Random_GetSeed(), c.seed);
    for (int i = 0; i < kDraws; ++i)
        ASSERT_EQ(Random_Next(), expected[static_cast<size_t>(i)]) << "draw " << i;
    // The mask choice belongs to the one shared generator, so it is put back for the tests that
    // follow.
    Random_UseOldVersion(false);
}

// Range leaves out its upper end, so the parameters are the indexes 0 to 4 of kSeedCases, and the
// lambda turns each into its row's name.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomOracle, ::testing::Range(0, static_cast<int>(std::size(kSeedCases))),
                         [](const auto& info) { return std::string(kSeedCases[info.param].name); });

TEST(Random, SameSeedSameSequence)
{
    Random_SetSeed(77);
    std::vector<uint32_t> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(Random_Next());
    // Seeding again must restart the whole state, not just store the number.
    Random_SetSeed(77);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random_Next(), first[i]);
}

TEST(Random, OldMaskSwitchesMidSequence)
{
    // The two masks differ only in bit 2, which (a << 5) never sets, so the
    // old generator yields the same numbers; switching must not disturb the
    // running sequence either.
    Random_SetSeed(77);
    std::vector<uint32_t> plain;
    for (int i = 0; i < 20; ++i)
        plain.push_back(Random_Next());
    Random_SetSeed(77);
    // Ten draws are thrown away so that the mask changes between draw 9 and draw 10 of the
    // recorded sequence.
    for (int i = 0; i < 10; ++i)
        Random_Next();
    Random_UseOldVersion(true);
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(Random_Next(), plain[i]);
    Random_UseOldVersion(false);
}

TEST(Random, RangesHold)
{
    Random_SetSeed(RANDOM_GAME_SEED);
    for (int i = 0; i < 2000; ++i) {
        double r1 = Random_Real(1.0);
        EXPECT_GE(r1, 0.0);
        EXPECT_LT(r1, 1.0);
        double r10 = Random_Real(10.0);
        EXPECT_GE(r10, 0.0);
        EXPECT_LT(r10, 10.0);
        // A negative bound counts by its magnitude, so -6 gives 0 to 5 just as 6 does.
        EXPECT_LT(Random_Int(-6), 6u);
        EXPECT_LT(Random_Int(6), 6u);
        EXPECT_LT(Random_Next31(), 0x80000000u);
    }
}

TEST(Random, RealAndIntAreDerivedFromOneDraw)
{
    // Seeding with 5 before each call makes every derived function consume the same first draw, so
    // its result can be computed from raw.
    Random_SetSeed(5);
    uint32_t raw = Random_Next();
    Random_SetSeed(5);
    // Dividing by 2 to the 32nd keeps the result below 1, since the largest draw is 4294967295. A
    // 32-bit draw fits a double exactly, which allows a comparison without tolerance.
    EXPECT_EQ(Random_Real(1.0), raw / 4294967296.0);
    Random_SetSeed(5);
    EXPECT_EQ(Random_Real(3.5), raw / 4294967296.0 * 3.5);
    Random_SetSeed(5);
    // The remainder is taken by the magnitude 1000: a draw of 123456 would give 456.
    EXPECT_EQ(Random_Int(-1000), raw % 1000u);
}

TEST(Random, IntOfZeroIsZeroNotACrash)
{
    Random_SetSeed(5);
    // A remainder by zero is undefined in C++, so a bound of 0 needs its own answer.
    EXPECT_EQ(Random_Int(0), 0u);
}

}  // namespace
