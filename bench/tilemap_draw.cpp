// Tile drawing of a 256 x 256 tilemap of 16 x 16 tiles scrolled under a
// 1280 x 720 view, on the OpenGL device (SDL_VIDEODRIVER=offscreen where
// there is no display). Two measures per frame: writing the visible tiles
// into the batch (CPU), and the same with the batch drawn and waited for.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gl_bench.h"
#include "graphics/batch.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "graphics/transforms.h"
#include "resources/background.h"
#include "world/layers/layer.h"
#include "world/layers/layer_draw.h"
#include "world/layers/room_layers.h"
#include "world/layers/tilemap.h"

namespace {

constexpr int kViewW = 1280, kViewH = 720, kCells = 256, kTile = 16;

struct TileScene {
    IRenderDevice* device = nullptr;
    int texture = -1;
    TexturePageEntry page{};
    std::vector<uint32_t> frames;
    CRoom room;
    CLayer* layer = nullptr;

    TileScene()
    {
        device = Bench_Device(kViewW, kViewH);
        if (device == nullptr)
            return;
        TextureTable_Install();
        // 16 x 16 tiles of 16 x 16 pixels on one 256 x 256 texture
        std::vector<uint32_t> texels(256 * 256);
        for (int i = 0; i < 256 * 256; ++i)
            texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        texture = TextureTable_CreateFromPixels(256, 256, texels.data());
        page = TexturePageEntry{0, 0, 256, 256, 0, 0, 256, 256, 256, 256, static_cast<int16_t>(texture)};
        Background_Init();
        int32_t set = Background_AddNew();
        CBackground* b = Background_Get(set);
        b->pageEntry = &page;
        b->width = b->height = 256;
        b->tileWidth = b->tileHeight = kTile;
        b->columns = 16;
        b->tileCount = 256;
        b->framesPerTile = 1;
        frames.resize(256);
        for (uint32_t t = 0; t < 256; ++t)
            frames[t] = t;
        b->frameTable = frames.data();
        layer = Layer_Alloc();
        layer->id = 1;
        Room_AddLayer(&room, layer);
        auto* map = Layer_AllocTilemapElement();
        map->tileset = set;
        Tilemap_AllocCells(map, kCells, kCells);
        map->width = map->height = kCells;
        std::mt19937 rng(7);
        for (int i = 0; i < kCells * kCells; ++i) {
            uint32_t r = rng();
            // one cell in eight empty; some mirrored, flipped or turned
            map->cells[i] = (r & 7) == 0 ? 0 : ((r >> 8) & 0xFF) | ((r >> 28) << 28 & 0x70000000);
        }
        Layer_AddElement(&room, layer, map, true);
    }
    ~TileScene()
    {
        Room_ClearLayers(&room);
        Background_Free();
        TextureTable_FreeAll();
    }
    // The view scrolled a little further every frame, wrapping inside the map.
    ViewRect Frame(int64_t n)
    {
        int x = static_cast<int>((n * 7) % (kCells * kTile - kViewW));
        int y = static_cast<int>((n * 3) % (kCells * kTile - kViewH));
        GR_SetViewport(0, 0, kViewW, kViewH);
        GR_SetViewProjection(static_cast<float>(x), static_cast<float>(y), kViewW, kViewH, 0);
        return ViewRect{x, y, x + kViewW, y + kViewH};
    }
};

void BM_TilemapWrite(benchmark::State& state)
{
    TileScene scene;
    if (scene.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    int64_t n = 0;
    auto* map = static_cast<CLayerTilemapElement*>(scene.layer->elements.first);
    for (auto _ : state) {
        ViewRect r = scene.Frame(n++);
        Tilemap_Draw(r, scene.layer, map, 0, 0, 0);
        state.PauseTiming();
        ResetBatchesForFrame();  // drops the written vertices undrawn
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kViewW / kTile + 1) * (kViewH / kTile + 1));
}
BENCHMARK(BM_TilemapWrite)->Unit(benchmark::kMicrosecond);

void BM_TilemapFrame(benchmark::State& state)
{
    TileScene scene;
    if (scene.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        GR_BeginFrame();
        Room_DrawLayers(&scene.room, scene.Frame(n++));
        Bench_Sync(scene.device);
        GR_EndFrame(false);
    }
    state.SetItemsProcessed(state.iterations() * (kViewW / kTile + 1) * (kViewH / kTile + 1));
}
BENCHMARK(BM_TilemapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
