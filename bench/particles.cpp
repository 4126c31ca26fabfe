// Particle update and drawing per frame on the OpenGL device: 100,000 shape
// particles in one system fed by a stream, and 1,000 systems of 100
// particles. Reports draw batches per frame (consecutive shape particles with
// one texture share a batch).
#include <benchmark/benchmark.h>

#include "gl_bench.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// Returns false when there is no device, which the benchmarks report as skipped. The static flag
// outlives a call, as the library may run a benchmark function several times.
bool Setup()
{
    static bool textures = false;
    if (Bench_Device(kWidth, kHeight) == nullptr)
        return false;
    if (!textures)
        Particle_CreateTextures();
    textures = true;
    return true;
}

int32_t ShapeType()
{
    int32_t t = ParticleType_Create();
    ParticleType_Shape(t, 1);
    ParticleType_Size(t, 0.05f, 0.1f, 0, 0);
    // Equal bounds give every particle the same life of 100, which the stream benchmark relies on
    // for a steady count.
    ParticleType_Life(t, 100, 100);
    ParticleType_Speed(t, 1, 2, 0, 0);
    ParticleType_Direction(t, 0, 360, 0, 0);
    ParticleType_ColourMix(t, 0x0000FF, 0xFF0000);
    ParticleType_Alpha2(t, 1, 0);
    return t;
}

void RunFrames(benchmark::State& state, int64_t particles)
{
    double batches = 0;
    for (auto _ : state) {
        GR_BeginFrame();
        ParticleSystem_UpdateAll();
        ParticleSystem_DrawAtDepth(0);
        // Flushed before the count is read, so that particles still waiting in an open batch are
        // included.
        FlushBatch();
        batches += Batch_FrameBatchCount();
        GR_EndFrame(false);
        Bench_Sync(&Render_Device());
    }
    state.counters["batches_per_frame"] = batches / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * particles);
}

void BM_OneSystemStream100k(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Particle_Init();
    Particle_CreateTextures();
    int32_t s = ParticleSystem_Create(), t = ShapeType();
    int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_Region(s, e, 0, kWidth, 0, kHeight, 0, 0);
    ParticleEmitter_Stream(s, e, t, 1000);
    // Warm-up outside the timing: 100 updates at 1,000 new particles each reach 100,000, and with
    // a life of 100 the births then balance the deaths.
    for (int i = 0; i < 100; ++i)
        ParticleSystem_Update(s);
    RunFrames(state, ParticleSystem_Count(s));
}
BENCHMARK(BM_OneSystemStream100k)->Unit(benchmark::kMillisecond);

void BM_ThousandSystemsOf100(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Particle_Init();
    Particle_CreateTextures();
    int32_t t = ShapeType();
    // Replaces the life of 100 set by ShapeType, so particles made once, with no emitter to renew
    // them, last through the measured frames and the fixed count of 100,000 below holds.
    ParticleType_Life(t, 1000000, 1000000);
    for (int i = 0; i < 1000; ++i) {
        int32_t s = ParticleSystem_Create();
        // Spreads the systems along a diagonal that wraps at the bottom edge: system 800 lands at
        // x 800, y 800 - 768 = 32.
        ParticleSystem_CreateParticles(s, static_cast<float>(i % kWidth), static_cast<float>(i % kHeight), t, 100);
    }
    RunFrames(state, 100000);
}
BENCHMARK(BM_ThousandSystemsOf100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
