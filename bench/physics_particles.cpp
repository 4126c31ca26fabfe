// Water particles in a container: time per world step (one 1/60 s step
// with its particle iterations) for 2,500, 5,000 and 10,000 particles, to
// show how the grid keeps the cost near linear, and the rigid-body step of
// 1,000 boxes on a ground beside it for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "physics/fluid/fluid_system.h"
#include "physics/physics_world.h"

namespace {

constexpr int kSteps = 60;
constexpr float kRadius = 0.05f;

// A static open box 1 m per 400 particles wide enough for a water block
// 1.2 m high, filled and let settle for one second before timing.
std::unique_ptr<CPhysicsWorld> WaterTank(int particles)
{
    auto world = std::make_unique<CPhysicsWorld>(1.0f, 60);
    world->Particles().def.radius = kRadius;
    const float stride = 1.5f * kRadius;
    float width = std::ceil(particles / 16.0f) * stride;  // 16 rows of water
    b2BodyDef def;
    b2Body* ground = world->World()->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(width / 2 + 0.5f, 0.25f, b2Vec2(width / 2, 0.25f), 0);
    ground->CreateFixture(&box, 0);
    box.SetAsBox(0.25f, 2.0f, b2Vec2(-0.25f, -2.0f), 0);
    ground->CreateFixture(&box, 0);
    box.SetAsBox(0.25f, 2.0f, b2Vec2(width + 0.25f, -2.0f), 0);
    ground->CreateFixture(&box, 0);
    int made = 0;
    for (int row = 0; made < particles; ++row)
        for (int col = 0; col * stride < width - stride && made < particles; ++col, ++made)
            world->CreateParticle(0, stride * (col + 0.5f), -stride * (row + 0.5f), 0, 0, 0xFF0000, 1, 0);
    for (int i = 0; i < 60; ++i)
        world->StepFrame(60);
    return world;
}

void BM_WaterParticleStep(benchmark::State& state)
{
    const int particles = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = WaterTank(particles);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            world->StepFrame(60);
        benchmark::DoNotOptimize(world->Particles().positions.data());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    state.counters["time_per_step"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kSteps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaterParticleStep)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RigidBoxesStep(benchmark::State& state)
{
    constexpr float kScale = 0.05f;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<CPhysicsWorld>(kScale, 60);
        b2World* w = world->World();
        b2BodyDef groundDef;
        groundDef.position.Set(500 * kScale, 740 * kScale);
        b2PolygonShape groundBox;
        groundBox.SetAsBox(600 * kScale, 10 * kScale);
        w->CreateBody(&groundDef)->CreateFixture(&groundBox, 0.0f);
        b2PolygonShape box;
        box.SetAsBox(10 * kScale, 10 * kScale);
        for (int i = 0; i < 1000; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set((40.0f + (i % 40) * 24.0f) * kScale, (700.0f - (i / 40) * 24.0f) * kScale);
            w->CreateBody(&def)->CreateFixture(&box, 1.0f);
        }
        for (int i = 0; i < 60; ++i)
            world->StepFrame(60);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            world->StepFrame(60);
        benchmark::DoNotOptimize(w->GetBodyList()->GetPosition());
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
    state.counters["time_per_step"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kSteps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RigidBoxesStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
