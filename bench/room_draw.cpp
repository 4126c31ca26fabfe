// The draw phase of a room of 2,000 instances, each drawing one rectangle in
// its draw event, seen through two views, on the OpenGL device (run with
// SDL_VIDEODRIVER=offscreen where there is no display). Three measures:
// the whole phase; the phase with draw events that draw nothing (event
// dispatch and frame upkeep); the same rectangles drawn without any event
// (drawing alone). And the tiles of a room without layers: 20,000 tiles at
// 20 depths, all outside the view, with the room view's own camera and with
// a camera a script moved (both should cost about the same: what is shown
// is found once per depth).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_code.h"
#include "gl_bench.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/render_device.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "graphics/transforms.h"
#include "resources/background.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "world/draw/room_draw.h"
#include "world/event.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/world_setup.h"

namespace {

constexpr int kInstances = 2000;

// Built-in calls resolved by name.
const AsmResolver* DrawResolver()
{
    static AsmResolver resolver = [] {
        AsmResolver r;
        r.functionIndex = [](const std::string& name) {
            int32_t index = -1;
            return Function_Find(name.c_str(), &index) ? index : -1;
        };
        return r;
    }();
    return &resolver;
}

const char kRectangle[] = R"(
    push.i 0
    conv.i.v
    push.i 208
    conv.i.v
    push.i 308
    conv.i.v
    push.i 200
    conv.i.v
    push.i 300
    conv.i.v
    call.i draw_rectangle 5
    popz.v
    exit.i
)";

struct Scene {
    IRenderDevice* device = nullptr;
    CRoom room;
    BenchCode* code = nullptr;

    explicit Scene(const char* handler)
    {
        device = Bench_Device(640, 480);
        if (device == nullptr)
            return;
        TextureTable_Install();
        Function_Clear();
        Draw_RegisterPrimitiveFunctions();
        code = new BenchCode(handler, "draw", DrawResolver());
        World_FreeAll();
        Object_Init();
        auto* object = new CObject(0);
        object->GetEventSlot(EVENT_DRAW, 0)->SetCode(code->code);
        Object_Insert(object);
        Object_LinkParents();
        room.viewsEnabled = true;
        for (int v = 0; v < 2; ++v) {
            RoomView& view = room.views[v];
            view.visible = true;
            view.xview = 0;
            view.wview = 640;
            view.hview = 480;
            view.xport = v * 320;
            view.wport = 320;
            view.hport = 480;
        }
        for (int32_t i = 0; i < kInstances; ++i) {
            auto* inst = new CInstance(static_cast<float>(i % 600), static_cast<float>(i % 400), 100001 + i, 0, true);
            inst->depth = static_cast<float>(i % 50);
            InstanceMap_Add(inst);
            room.active.Insert(inst);
        }
        Run_SetCurrentRoom(&room, 0);
    }
    ~Scene()
    {
        Run_SetCurrentRoom(nullptr, -1);
        while (room.active.head != nullptr)
            room.active.Remove(room.active.head);
        World_FreeAll();
        delete code;
        TextureTable_FreeAll();
    }
};

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kInstances);
}

// Arg 1: the draw events draw their rectangle; 0: they are empty.
void BM_DrawPhase(benchmark::State& state)
{
    Scene scene(state.range(0) != 0 ? kRectangle : "    exit.i\n");
    if (scene.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        GR_BeginFrame();
        Room_Draw();
        GR_EndFrame(false);
    }
    Report(state);
}
BENCHMARK(BM_DrawPhase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DrawShapesOnly(benchmark::State& state)
{
    Scene scene("    exit.i\n");
    if (scene.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        GR_BeginFrame();
        for (int v = 0; v < 2; ++v)
            for (int i = 0; i < kInstances; ++i)
                GR_Draw_Rectangle(200, 300, 208, 308, false);
        GR_EndFrame(false);
    }
    Report(state);
}
BENCHMARK(BM_DrawShapesOnly)->Unit(benchmark::kMillisecond);

constexpr int kTiles = 20000, kTileDepths = 20;

// A room without layers whose tiles lie right of a 640 x 480 view.
struct TileScene {
    IRenderDevice* device = nullptr;
    TexturePageEntry page{};
    CRoom room;

    TileScene()
    {
        device = Bench_Device(640, 480);
        if (device == nullptr)
            return;
        TextureTable_Install();
        std::vector<uint32_t> texels(16 * 16, 0xFF336699u);
        const int texture = TextureTable_CreateFromPixels(16, 16, texels.data());
        page = TexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(texture)};
        Background_Init();
        CBackground* b = Background_Get(Background_AddNew());
        b->pageEntry = &page;
        b->width = b->height = 16;
        // deepest first, as the room keeps them
        for (int i = 0; i < kTiles; ++i) {
            RoomTile t;
            t.background = 0;
            t.width = t.height = 16;
            t.x = 1000.0f + static_cast<float>(i % 200) * 16;
            t.y = static_cast<float>(i / 200) * 16;
            t.depth = static_cast<float>(1000 - i / (kTiles / kTileDepths));
            room.tiles.push_back(t);
        }
    }
    ~TileScene()
    {
        Background_Free();
        TextureTable_FreeAll();
    }
};

// Arg 1: a script has moved the camera (the view matrix shifted by 200
// pixels); 0: the room view's own camera.
void BM_RoomTilesOffView(benchmark::State& state)
{
    TileScene scene;
    if (scene.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GR_SetViewport(0, 0, 640, 480);
    GR_SetViewProjection(0, 0, 640, 480, 0);
    if (state.range(0) != 0) {
        Matrix view;
        Render_GetMatrix(MATRIX_VIEW, &view);
        view.m[3][0] += 200;
        Render_SetMatrix(MATRIX_VIEW, view);
    }
    const ViewRect region{0, 0, 640, 480};
    for (auto _ : state) {
        Room_DrawContent(&scene.room, region);
        ResetBatchesForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kTiles);
}
BENCHMARK(BM_RoomTilesOffView)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
