// The progress window a server judges slow uploads by: bytes over the last
// second of readable time, where time the server held a connection back
// neither ages its bytes nor counts as slowness.
#include <gtest/gtest.h>

#include <vector>

#include "net/progress_window.h"

namespace {

// One check: `micros` of readable time and the `bytes` taken over it.
struct Step {
    int64_t micros;
    int64_t bytes;
};

struct WindowCase {
    const char* name;
    std::vector<Step> steps;
    bool full;
    int64_t lastSecond;
};

// `count` steps of `micros` each taking `bytes`.
std::vector<Step> Steady(int64_t micros, int64_t bytes, int count)
{
    return std::vector<Step>(static_cast<size_t>(count), Step{micros, bytes});
}

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

class ProgressWindowCases : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ProgressWindowCases, MeasuresTheLastSecondOfReadableTime)
{
    const WindowCase& c = GetParam();
    NetProgressWindow window;
    for (const Step& s : c.steps)
        window.Add(s.micros, s.bytes);
    EXPECT_EQ(window.Full(), c.full);
    EXPECT_EQ(window.LastSecond(), c.lastSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressWindowCases,
    ::testing::Values(
        // Under a second of readable time says nothing yet, however slow.
        WindowCase{"HalfASecondIsNotJudged", Steady(16667, 0, 30), false, 0},
        // 6 KB every tenth of a second for two seconds: the last second holds 60 KB.
        WindowCase{"SteadySenderAtSixtyKilobytes", Steady(100000, 6 * 1024, 20), true, 60 * 1024},
        // A byte every half second, for three seconds.
        WindowCase{"TrickleOfAByteEveryHalfSecond", Steady(500000, 1, 6), true, 2},
        // A 2 MB burst, then a second of nothing: the burst no longer counts.
        WindowCase{"BurstAgesOutAfterASecond", Then({{1000, 2 << 20}}, Steady(20000, 0, 55)), true, 0},
        // The same burst with 0.8 s of silence after it still counts.
        WindowCase{"BurstWithinTheSecondCounts", Then({{1000, 2 << 20}}, Steady(20000, 0, 40)), false, 2 << 20},
        // Held back for ten seconds (no readable time): the burst is still
        // the connection's last second of progress.
        WindowCase{"HeldBackTimeDoesNotAgeBytes",
                   Then(Then(Steady(100000, 0, 10), {{1000, 1 << 20}}), Steady(0, 0, 600)), true, 1 << 20},
        // A frame of three seconds whose bytes are read after it: they count
        // as recent, and the silence before them does not make it slow.
        WindowCase{"BytesReadAfterALongFrameAreRecent", Then(Steady(16667, 0, 60), {{3000000, 64 * 1024}}), true,
                   64 * 1024}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
