// Tiled draws on the OpenGL device at 640 x 480 (run with
// SDL_VIDEODRIVER=offscreen where there is no display), each one draw of
// an image repeated over everything the camera shows, waited for until the
// device has drawn it. The yardstick is a 32-pixel repeat without a camera
// (the room view's own projection); the other cases show the plane far
// zoomed out, from far above or towards the horizon, with repeats from one
// pixel up, under linear filtering, a game shader, overlapping quads and
// projections that flatten the plane (goal: each at most 3 times its
// yardstick, or under 5 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/hook_table.h"
#include "gl_bench.h"
#include "graphics/batch.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/surfaces.h"
#include "graphics/texture_draw.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "graphics/transforms.h"
#include "platform/hlsl/glslang/hlsl_translate.h"
#include "resources/background.h"
#include "resources/sprite.h"
#include "resources/vector/vector_data.h"
#include "shader_chunk.h"
#include "world/draw/room_draw.h"
#include "world/room.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kPage = 256;

enum Camera { kNone, kZoomOut2, kZoomOut10, kZoomOut20, kZoomOut50, kTopDown, kHorizon, kTilted };
enum Kind { kSprite, kRoomBackground, kSurface, kIntoSurface };

struct Setup {
    IRenderDevice* device = nullptr;
    std::vector<TexturePageEntry> entries;
    std::vector<CSprite*> sprites;  // by repeat size 1, 4, 8, 32
    CRoom room;

    Setup()
    {
        device = Bench_Device(kWidth, kHeight);
        if (device == nullptr)
            return;
        TextureTable_Install();
        std::vector<uint32_t> page(kPage * kPage);
        for (int i = 0; i < kPage * kPage; ++i)
            page[i] = 0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u >> 8);
        const int texture = TextureTable_CreateFromPixels(kPage, kPage, page.data());
        const int16_t sides[4] = {1, 4, 8, 32};
        entries.resize(4);
        for (int k = 0; k < 4; ++k) {
            const int16_t s = sides[k], at = static_cast<int16_t>(40 * k + 2);
            entries[k] = TexturePageEntry{at, at, s, s, 0, 0, s, s, s, s, static_cast<int16_t>(texture)};
            auto* sprite = new CSprite();
            sprite->entries = {&entries[k]};
            sprite->frameCount = 1;
            sprite->width = sprite->height = s;
            sprite->ComputeBoundingBox();
            sprites.push_back(sprite);
        }
        // A room without layers whose one background is the 4-pixel image.
        Background_Init();
        CBackground* b = Background_Get(Background_AddNew());
        b->pageEntry = &entries[1];
        b->width = b->height = 4;
        room.backgrounds[0].visible = true;
        room.backgrounds[0].index = 0;
        // The device's first draws make its programs.
        for (CSprite* sprite : sprites)
            sprite->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1);
        FlushBatch();
        Bench_Sync(device);
    }
};

Setup& Scene()
{
    static Setup* s = new Setup();
    return *s;
}

int SpriteIndex(int side) { return side == 1 ? 0 : side == 4 ? 1 : side == 8 ? 2 : 3; }

void SetCamera(Camera c, int width, int height)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height), aspect = w / h;
    GR_SetViewport(0, 0, width, height);
    GR_SetViewProjection(0, 0, w, h, 0);
    switch (c) {
    case kNone: break;
    case kZoomOut2: GR_3D_SetProjectionOrtho(0, 0, 2 * w, 2 * h, 0); break;
    case kZoomOut10: GR_3D_SetProjectionOrtho(0, 0, 10 * w, 10 * h, 0); break;
    // 3200 x 2400 on the 640 x 480 screen (20 x 15.3 on a 333 x 217 target).
    case kZoomOut20: GR_3D_SetProjectionOrtho(0, 0, 3200, 2400, 0); break;
    case kZoomOut50: GR_3D_SetProjectionOrtho(0, 0, 50 * w, 50 * h, 0); break;
    case kTopDown: GR_3D_SetProjectionExt(0, 0, -8000, 0, 0, 0, 0, -1, 0, 60, aspect, 1, 32000); break;
    // The plane from 27 degrees above it, up to the far clipping plane.
    case kHorizon: GR_3D_SetProjectionExt(120, -100, -100, 120, -300, 0, 0, 0, -1, 60, aspect, 1, 32000); break;
    // From higher up, more of the plane near the eye.
    case kTilted: GR_3D_SetProjectionExt(320, 600, -400, 320, -200, 0, 0, 0, -1, 60, aspect, 1, 32000); break;
    }
}

// Args: camera, repeat size, kind.
void BM_TiledDraw(benchmark::State& state)
{
    Setup& s = Scene();
    if (s.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const Camera camera = static_cast<Camera>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    const Kind kind = static_cast<Kind>(state.range(2));
    CSprite* sprite = s.sprites[SpriteIndex(side)];
    int32_t surface = -1, target = -1;
    if (kind == kSurface) {
        surface = GR_Surface_Create(side, side, -1);
        GR_Surface_SetTarget(0, surface);
        sprite->Draw(0, 0, 0);
        GR_Surface_ResetTarget();
    }
    if (kind == kIntoSurface)
        target = GR_Surface_Create(333, 217, -1);
    for (auto _ : state) {
        if (target >= 0)
            GR_Surface_SetTarget(0, target);
        SetCamera(camera, target >= 0 ? 333 : kWidth, target >= 0 ? 217 : kHeight);
        switch (kind) {
        case kSprite:
        case kIntoSurface: sprite->DrawTiled(0, 3, 5, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1); break;
        case kRoomBackground: Room_DrawContent(&s.room, ViewRect{0, 0, kWidth, kHeight}); break;
        case kSurface: GR_Surface_DrawTiled(surface, 3, 5, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1); break;
        }
        FlushBatch();
        if (target >= 0)
            GR_Surface_ResetTarget();
        Bench_Sync(s.device);
    }
    if (surface >= 0)
        GR_Surface_Free(surface, false);
    if (target >= 0)
        GR_Surface_Free(target, false);
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"camera", "repeat", "kind"});
    b->Args({kNone, 32, kSprite});         // the yardstick
    b->Args({kNone, 1, kSprite});          // 307,200 repeats without a camera
    b->Args({kZoomOut20, 1, kSprite});     // 3200 x 2400 of 1-pixel repeats
    b->Args({kZoomOut2, 1, kSprite});
    b->Args({kZoomOut10, 4, kSprite});
    b->Args({kZoomOut10, 8, kSprite});
    b->Args({kZoomOut50, 8, kSprite});
    b->Args({kZoomOut50, 4, kRoomBackground});
    b->Args({kZoomOut20, 1, kIntoSurface});  // a 333 x 217 target
    b->Args({kTopDown, 1, kSprite});
    b->Args({kHorizon, 1, kSprite});
    b->Args({kHorizon, 8, kSprite});
    b->Args({kHorizon, 32, kSprite});
    b->Args({kTilted, 32, kSprite});
    b->Args({kNone, 1, kSurface});
    b->Args({kZoomOut20, 1, kSurface});
    b->Args({kHorizon, 1, kSurface});
}
BENCHMARK(BM_TiledDraw)->Apply(Cases)->Unit(benchmark::kMillisecond);

// A 20 x 20 pixel vector sprite: a red and a blue triangle halving it.
CSprite* VectorSquare()
{
    auto data = std::make_unique<VectorData>();
    data->version = 6;
    VectorItem& item = data->items.emplace_back();
    item.type = VECTOR_ITEM_SHAPE;
    VectorShapeGroup& g = item.groups.emplace_back();
    for (uint32_t colour : {0xFFE03020u, 0xFF2040E0u}) {
        auto fill = std::make_unique<VectorFill>();
        fill->kind = VECTOR_FILL_SOLID;
        fill->colour = colour;
        g.fills.push_back(std::move(fill));
    }
    for (int k = 0; k < 2; ++k) {
        VectorMesh& m = g.meshes.emplace_back();
        m.fillIndex = k;
        m.vertices = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};
        m.fillTriangles = k == 0 ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{0, 2, 3};
    }
    VectorFrame& f = data->timeline.frames.emplace_back();
    VectorObject& o = f.objects.emplace_back();
    o.shapeFlag = 1;
    const float six[6] = {1, 0, 0, 0, 1, 0};
    o.transform = VectorMatrix_FromSix(six);
    data->timeline.xmax = data->timeline.ymax = 20;
    auto* sprite = new CSprite();
    sprite->vector = std::move(data);
    sprite->kind = SPRITE_VECTOR;
    sprite->frameCount = 1;
    sprite->width = sprite->height = 20;
    return sprite;
}

// Args: camera, scale in hundredths. The vector sprite tiled in a 4096 x
// 4096 room; each row's yardstick is the same draw without a camera.
void BM_VectorTiledDraw(benchmark::State& state)
{
    Setup& s = Scene();
    if (s.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    static CSprite* sprite = VectorSquare();
    const Camera camera = static_cast<Camera>(state.range(0));
    const float scale = static_cast<float>(state.range(1)) / 100;
    for (auto _ : state) {
        SetCamera(camera, kWidth, kHeight);
        sprite->DrawTiled(0, 3, 5, scale, scale, true, true, 0, 0, 4096, 4096, 0xFFFFFF, 1);
        FlushBatch();
        Bench_Sync(s.device);
    }
}

void VectorCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"camera", "scale"});
    for (int scale : {10, 100}) {
        b->Args({kNone, scale});  // 2- and 20-pixel repeats without a camera
        b->Args({kZoomOut20, scale});
        b->Args({kTopDown, scale});
        b->Args({kHorizon, scale});
        b->Args({kTilted, scale});
    }
}
BENCHMARK(BM_VectorTiledDraw)->Apply(VectorCases)->Unit(benchmark::kMillisecond);

// A perspective camera over the plane from 3,000 away and 400 above it,
// looking at (500, 0): turned by its eye's x (500 looks straight along the
// lattice), or rolled about its line of sight by 30 degrees.
// Args: eye x, far plane in thousands (0: no camera, the same draw's
// yardstick), rolled, repeat size (0: the room background of 4-pixel
// repeats).
void BM_TiledDrawYawed(benchmark::State& state)
{
    Setup& s = Scene();
    if (s.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const float eyeX = static_cast<float>(state.range(0)), far = 1000.0f * static_cast<float>(state.range(1));
    const bool rolled = state.range(2) != 0;
    const int side = static_cast<int>(state.range(3));
    const float upX = rolled ? 0.5f : 0.0f, upZ = rolled ? -0.8660254f : -1.0f;
    for (auto _ : state) {
        SetCamera(kNone, kWidth, kHeight);
        if (far > 0)
            GR_3D_SetProjectionExt(eyeX, 3000, -400, 500, 0, 0, upX, 0, upZ, 75, 1.3333f, 1, far);
        if (side == 0)
            Room_DrawContent(&s.room, ViewRect{0, 0, kWidth, kHeight});
        else
            s.sprites[SpriteIndex(side)]->DrawTiled(0, 3, 5, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1);
        FlushBatch();
        Bench_Sync(s.device);
    }
}
BENCHMARK(BM_TiledDrawYawed)
    ->ArgNames({"eye_x", "far_k", "rolled", "repeat"})
    ->Args({0, 0, 0, 8})  // yardsticks
    ->Args({0, 0, 0, 32})
    ->Args({0, 0, 0, 0})
    ->Args({500, 1000, 0, 8})  // without yaw
    ->Args({450, 1000, 0, 8})
    ->Args({300, 1000, 0, 8})
    ->Args({0, 1000, 0, 8})
    ->Args({-200, 1000, 0, 8})
    ->Args({450, 100, 0, 8})
    ->Args({450, 1000, 0, 32})
    ->Args({450, 1000, 0, 0})
    ->Args({500, 1000, 1, 8})
    ->Args({300, 1000, 1, 8})
    ->Unit(benchmark::kMillisecond);

// Without a camera, with linear filtering (or point filtering, the
// yardstick of each repeat size). Args: repeat size, linear.
void BM_TiledDrawFiltered(benchmark::State& state)
{
    Setup& s = Scene();
    if (s.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    CSprite* sprite = s.sprites[SpriteIndex(static_cast<int>(state.range(0)))];
    GR_State_SetInterpolation(state.range(1) != 0);
    for (auto _ : state) {
        SetCamera(kNone, kWidth, kHeight);
        sprite->DrawTiled(0, 3, 5, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1);
        FlushBatch();
        Bench_Sync(s.device);
    }
    GR_State_SetInterpolation(false);
}
BENCHMARK(BM_TiledDrawFiltered)
    ->ArgNames({"repeat", "linear"})
    ->ArgsProduct({{1, 4, 8, 32}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A texture (not a page entry) of 16 pixels tiled at scale 1.2: repeats
// step by 19 pixels and each quad reaches 0.2 into the next cell. Args:
// linear filtering, camera (none is the yardstick of each filter).
void BM_TiledDrawOverlapping(benchmark::State& state)
{
    Setup& s = Scene();
    if (s.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    static int texture = [] {
        std::vector<uint32_t> pixels(16 * 16);
        for (int i = 0; i < 16 * 16; ++i)
            pixels[i] = 0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u >> 8);
        return TextureTable_CreateFromPixels(16, 16, pixels.data());
    }();
    GR_State_SetInterpolation(state.range(0) != 0);
    const Camera camera = static_cast<Camera>(state.range(1));
    for (auto _ : state) {
        SetCamera(camera, kWidth, kHeight);
        GR_Texture_DrawTiled(texture, 0, 0, 3, 5, 1.2f, 1.2f, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1);
        FlushBatch();
        Bench_Sync(s.device);
    }
    GR_State_SetInterpolation(false);
}
BENCHMARK(BM_TiledDrawOverlapping)
    ->ArgNames({"linear", "camera"})
    ->ArgsProduct({{0, 1}, {kNone, kZoomOut10, kHorizon, kTilted}})
    ->Unit(benchmark::kMillisecond);

// Under the game's pass-through shader (or none), with point or linear
// filtering, without a camera or under the tilted one. Args: shader,
// linear, camera, repeat size; each row's yardstick is the same repeat
// without shader or camera and with point filtering.
void BM_TiledDrawShader(benchmark::State& state)
{
    Setup& s = Scene();
    if (s.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    static bool loaded = [] {
        Hooks_Set(g_ShaderHooks, &ShaderHooks::translateAll, Hlsl_TranslateAll, "window");
        static bench_shaders::Shdr chunk = bench_shaders::MakeShaders(1);
        std::string error;
        return Shader_LoadChunk(chunk.image.data() + chunk.payload, chunk.length, chunk.image.data(), chunk.image.size(), &error);
    }();
    if (!loaded) {
        state.SkipWithError("the shader did not load");
        return;
    }
    const bool shader = state.range(0) != 0;
    GR_State_SetInterpolation(state.range(1) != 0);
    const Camera camera = static_cast<Camera>(state.range(2));
    CSprite* sprite = s.sprites[SpriteIndex(static_cast<int>(state.range(3)))];
    for (auto _ : state) {
        SetCamera(camera, kWidth, kHeight);
        if (shader)
            Shader_SetByIndex(0);
        sprite->DrawTiled(0, 3, 5, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1);
        FlushBatch();
        if (shader)
            Shader_Reset();
        Bench_Sync(s.device);
    }
    GR_State_SetInterpolation(false);
}
BENCHMARK(BM_TiledDrawShader)
    ->ArgNames({"shader", "linear", "camera", "repeat"})
    ->ArgsProduct({{0, 1}, {0, 1}, {kNone, kTilted}, {4, 8}})
    ->Unit(benchmark::kMillisecond);

// A projection set as a matrix that flattens the plane: the perspective
// of a camera 297 above the plane looking down at 27 degrees, with its near
// plane at 0, and x and y scaled to 0 (clip x and y constant, w 0 along a
// line of the plane); or x alone kept (the plane a line across the
// screen). Args: projection (0: no camera, the yardstick), repeat size.
void BM_TiledDrawFlattened(benchmark::State& state)
{
    Setup& s = Scene();
    if (s.device == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int kind = static_cast<int>(state.range(0));
    CSprite* sprite = s.sprites[SpriteIndex(static_cast<int>(state.range(1)))];
    const float aspect = static_cast<float>(kWidth) / kHeight;
    for (auto _ : state) {
        SetCamera(kNone, kWidth, kHeight);
        if (kind != 0) {
            GR_3D_SetProjectionExt(83.3f, 411.7f, -297.1f, 81.9f, -203.3f, 0, 0, 0, -1, 60, aspect, kind == 1 ? 0 : 1, 32000);
            Matrix p, scale{}, flat;
            Render_GetMatrix(MATRIX_PROJECTION, &p);
            scale.m[0][0] = kind == 1 ? 0.0f : 0.01f;
            scale.m[2][2] = kind == 1 ? 1.0f : 0.001f;
            scale.m[3][3] = 1;
            if (kind == 1)
                Matrix_Multiply(&flat, &scale, &p);
            Render_SetMatrix(MATRIX_PROJECTION, kind == 1 ? flat : scale);
        }
        sprite->DrawTiled(0, 3, 5, 1, 1, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1);
        FlushBatch();
        Bench_Sync(s.device);
    }
}
BENCHMARK(BM_TiledDrawFlattened)
    ->ArgNames({"projection", "repeat"})
    ->ArgsProduct({{0, 1, 2}, {1, 8, 32}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
