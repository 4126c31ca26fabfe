// A model of 10,000 triangles drawn 100 times a frame from its recorder,
// against the same triangles replayed through 3D primitive calls each frame,
// and the cost of a draw-colour change per frame on that model (recolour and
// device-buffer rebuild).
#include <benchmark/benchmark.h>

#include <cmath>

#include "gl_bench.h"
#include "graphics/batch.h"
#include "graphics/d3d/d3d_model.h"
#include "graphics/d3d/primitive3d.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"

namespace {

constexpr int kTriangles = 10000;
constexpr int kDraws = 100;
constexpr int kWidth = 640, kHeight = 480;
IRenderDevice* s_device = nullptr;

// Small triangles (a few pixels) spread over the view, so the drawing costs
// little next to the work of getting the vertices to the device.
float Coord(int i, int k)
{
    const int t = i / 3, corner = i % 3;
    const int base = k == 0 ? (t * 37) % 600 : k == 1 ? (t * 101) % 440 : t % 100;
    return static_cast<float>(base + (k < 2 && corner == k + 1 ? 4 : 0));
}

int BuildModel()
{
    const int id = GR_Model_Create();
    GR_Model_Add(id, 0, {4});
    for (int i = 0; i < kTriangles * 3; ++i)
        GR_Model_Add(id, 6, {Coord(i, 0), Coord(i, 1), Coord(i, 2) * 0.01, 0, 0, -1});
    GR_Model_Add(id, 1, {});
    return id;
}

void ReplayTriangles()
{
    GR_3D_PrimitiveBegin(4, -1);
    for (int i = 0; i < kTriangles * 3; ++i)
        GR_3D_VertexNormal(Coord(i, 0), Coord(i, 1), Coord(i, 2) * 0.01f, 0, 0, -1);
    GR_3D_PrimitiveEnd();
}

bool Setup()
{
    s_device = Bench_Device(kWidth, kHeight);
    if (s_device != nullptr)
        GR_3D_SetEnabled(true);
    return s_device != nullptr;
}

void BM_ModelFromRecorder(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int id = BuildModel();
    for (auto _ : state) {
        GR_BeginFrame();
        for (int d = 0; d < kDraws; ++d)
            GR_Model_Draw(id, 0, 0, 0, -1);
        GR_EndFrame(false);
        Bench_Sync(s_device);
    }
    GR_Model_Destroy(id);
    state.SetItemsProcessed(state.iterations() * kDraws * kTriangles);
}

void BM_TrianglesThroughPrimitives(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        GR_BeginFrame();
        for (int d = 0; d < kDraws; ++d)
            ReplayTriangles();
        GR_EndFrame(false);
        Bench_Sync(s_device);
    }
    state.SetItemsProcessed(state.iterations() * kDraws * kTriangles);
}

void BM_ModelColourChangeEachFrame(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int id = BuildModel();
    int frame = 0;
    for (auto _ : state) {
        GR_BeginFrame();
        GR_SetColour((++frame & 1) != 0 ? 0x00FF00 : 0x0000FF);
        GR_Model_Draw(id, 0, 0, 0, -1);
        GR_EndFrame(false);
        Bench_Sync(s_device);
    }
    GR_SetColour(0xFFFFFF);
    GR_Model_Destroy(id);
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

}  // namespace

BENCHMARK(BM_ModelFromRecorder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrianglesThroughPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelColourChangeEachFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
