// 1,000 vector sprites of 200 solid triangles each per frame, with
// anti-aliasing off and on: time per frame and draw batches per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "gl_bench.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/display_modes.h"
#include "resources/sprite.h"
#include "resources/vector/vector_data.h"

namespace {

// Measures the cost of drawing one vector sprite many times over. Ring builds the shape in memory,
// Setup wraps it once in a sprite that stays in the statics beside the device, and
// BM_VectorSprites draws that sprite through the batch, once for each registered setting. Neither
// static may be used until Setup has returned true, and both runs share the same sprite.
constexpr int kSprites = 1000;
constexpr int kSegments = 100;  // a ring of 100 quads: 200 triangles
constexpr int kWidth = 1024, kHeight = 768;
IRenderDevice* s_device = nullptr;
CSprite* s_sprite = nullptr;

// A ring around (0, 0) with outer radius 16 px and inner 10 px, in vector units.
std::unique_ptr<VectorData> Ring()
{
    auto data = std::make_unique<VectorData>();
    data->version = 6;
    VectorItem& item = data->items.emplace_back();
    item.type = VECTOR_ITEM_SHAPE;
    VectorShapeGroup& g = item.groups.emplace_back();
    auto fill = std::make_unique<VectorFill>();
    fill->kind = VECTOR_FILL_SOLID;
    fill->colour = 0xFF40C080u;
    g.fills.push_back(std::move(fill));
    VectorMesh& m = g.meshes.emplace_back();
    m.fillIndex = 0;
    for (int i = 0; i < kSegments; ++i) {
        float a = 6.2831853f * i / kSegments, c = std::cos(a), s = std::sin(a);
        // 320 units stand for 16 px, so 20 units make a pixel. Outer vertices get even indices and
        // inner ones odd, each with an extrusion in the same order, pointing out of the solid
        // band: outward at the outer rim, towards the centre at the inner.
        m.vertices.push_back({320.0f * c, 320.0f * s});
        m.vertices.push_back({200.0f * c, 200.0f * s});
        m.fillExtrusions.push_back({c, s});
        m.fillExtrusions.push_back({-c, -s});
        uint16_t o = static_cast<uint16_t>(2 * i), i0 = static_cast<uint16_t>(o + 1);
        // The modulo closes the ring: at i = 99 the quad joins vertices 198 and 199 to 0 and 1.
        uint16_t n = static_cast<uint16_t>(2 * ((i + 1) % kSegments)), n1 = static_cast<uint16_t>(n + 1);
        m.fillTriangles.insert(m.fillTriangles.end(), {o, n, i0, i0, n, n1});
        // Just the two rims are listed as edges; the sides shared by neighbouring quads lie inside
        // the fill.
        m.fillEdges.insert(m.fillEdges.end(), {o, n, i0, n1});
    }
    VectorFrame& f = data->timeline.frames.emplace_back();
    VectorObject& o = f.objects.emplace_back();
    o.shapeFlag = 1;
    const float six[6] = {1, 0, 0, 0, 1, 0};
    o.transform = VectorMatrix_FromSix(six);
    // The bounds are in pixels, unlike the vertices.
    data->timeline.xmin = data->timeline.ymin = -16;
    data->timeline.xmax = data->timeline.ymax = 16;
    return data;
}

bool Setup()
{
    // Set only once a device exists, so a failed attempt is tried again on the next call.
    if (s_sprite != nullptr)
        return true;
    s_device = Bench_Device(kWidth, kHeight);
    if (s_device == nullptr)
        return false;
    s_sprite = new CSprite();
    s_sprite->vector = Ring();
    s_sprite->kind = SPRITE_VECTOR;
    s_sprite->frameCount = 1;
    s_sprite->width = s_sprite->height = 32;
    // Half the diagonal of the 32 px box, 16 * 1.414 = 22.6, rounded up.
    s_sprite->cullRadius = 23;
    return true;
}

void BM_VectorSprites(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Display_SetVectorAA(state.range(0) != 0);
    double batches = 0;
    for (auto _ : state) {
        GR_BeginFrame();
        // Centres stay within 16 to 1007 across and 16 to 751 down, so every ring lies wholly
        // inside the target and none is clipped.
        for (int i = 0; i < kSprites; ++i)
            s_sprite->Draw(0, static_cast<float>(16 + (i * 7) % (kWidth - 32)),
                           static_cast<float>(16 + (i * 13) % (kHeight - 32)));
        // Submits what is still queued before the batch count is read.
        FlushBatch();
        batches += Batch_FrameBatchCount();
        GR_EndFrame(false);
        Bench_Sync(s_device);
    }
    state.counters["batches_per_frame"] = batches / static_cast<double>(state.iterations());
    // The setting outlives this run, so it is put back to off.
    Display_SetVectorAA(false);
}

}  // namespace

BENCHMARK(BM_VectorSprites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
