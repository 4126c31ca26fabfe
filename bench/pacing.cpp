// Frame pacing accuracy: frames paced as the main loop paces them (wait to
// the frame deadline from the previous frame start, sleep to the margin then
// spin) at 30 and 60 frames per second, with a little work per frame. Reports
// the median and worst error of the frame interval against 1 / speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/clock.h"
#include "run/main_loop.h"

static void BM_FramePacing(benchmark::State& state)
{
    Timing_Init();
    const int32_t speed = static_cast<int32_t>(state.range(0));
    const double target = 1000000.0 / speed;
    std::vector<double> errors;
    int64_t frameStart = Timing_Time();
    bool first = true;
    for (auto _ : state) {
        int64_t tick = Timing_Time();
        Timing_Wait(Run_FrameWait(speed, tick - frameStart));
        int64_t now = Timing_Time();
        if (!first)
            errors.push_back(std::fabs(static_cast<double>(now - frameStart) - target));
        first = false;  // the first interval starts before the loop
        frameStart = now;
        // Some frame work (about 2 ms) that counts against the next wait.
        int64_t until = now + 2000;
        while (Timing_Time() < until) {
        }
    }
    std::sort(errors.begin(), errors.end());
    if (!errors.empty()) {
        state.counters["median_error_us"] = errors[errors.size() / 2];
        state.counters["worst_error_us"] = errors.back();
    }
}
BENCHMARK(BM_FramePacing)->Arg(30)->Arg(60)->Iterations(120)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
