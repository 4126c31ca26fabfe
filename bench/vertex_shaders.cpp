// Script vertex buffers and game shaders on the GL device:
// - 100,000 vertices a frame: an unfrozen vertex buffer submitted through
//   the batch, the same buffer frozen, and the same triangles written as
//   fixed batch vertices;
// - 1,000 textured quads alternating two shaders against one shader (the
//   draw calls per frame are reported as a counter);
// - loading 100 shader pairs (translation and linking).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/hook_table.h"
#include "gl_bench.h"
#include "shader_chunk.h"
#include "graphics/batch.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/shader_program.h"
#include "graphics/vertex/vertex_buffer.h"
#include "platform/hlsl/glslang/hlsl_translate.h"

namespace {

using bench_shaders::MakeShaders;
using bench_shaders::Shdr;

// Compares ways of getting the same geometry to the device, then the price of switching state
// between draws and of loading shaders. VertexAt is the one source of triangles for both the
// vertex buffer filled by MakeBuffer and the fixed batch path, which keeps their timings
// comparable. Submit and SpriteQuads hold the shared bodies, and the small BM_ functions choose
// the variant. Each body fetches the device first and skips the run when there is none.
constexpr int kVertices = 99999;  // whole triangles
constexpr int kWidth = 1024, kHeight = 768;

IRenderDevice* Device()
{
    return Bench_Device(kWidth, kHeight);
}

// Two floats and a packed colour, 12 bytes without padding; MakeBuffer copies it raw and relies on
// that size for its stride.
struct PosColour {
    float x, y;
    uint32_t colour;
};

// Corner k of triangle t, a right triangle with 5 px legs. For i = 4, t = 1 and k = 1, giving x =
// 7 + 5 = 12 and y = 13. The modulo keeps every corner inside the target, and the low colour bits
// carry t, so neighbouring triangles differ.
PosColour VertexAt(int i)
{
    const int t = i / 3, k = i % 3;
    const float x = static_cast<float>((t * 7) % (kWidth - 8)), y = static_cast<float>((t * 13) % (kHeight - 8));
    return PosColour{x + (k == 1 ? 5.0f : 0.0f), y + (k == 2 ? 5.0f : 0.0f), 0xFF000000u | static_cast<uint32_t>(t & 0xFFFFFF)};
}

int MakeBuffer()
{
    // Static, so the format is registered and its declaration built just once, however many
    // buffers are made.
    static VertexFormatRef format;
    if (format == nullptr) {
        format = std::make_shared<VertexFormat>();
        format->AddElement(2, 1, 1);
        format->AddElement(5, 2, 2);
        VertexFormat_Register(format);
        VertexFormat_BuildDeclaration(format.get());
    }
    const int index = VertexBuffer_Create(static_cast<uint64_t>(kVertices) * 12);
    VertexBuffer* b = VertexBuffer_Get(index);
    for (int i = 0; i < kVertices; ++i) {
        PosColour v = VertexAt(i);
        std::memcpy(b->data.data() + 12ull * i, &v, 12);
    }
    // The memcpy above goes straight into the storage, so the write position and vertex count have
    // to be set by hand to match it.
    b->writePos = 12ull * kVertices;
    b->vertexCount = kVertices;
    b->contents = format;
    return index;
}

// Filling and freezing happen before the loop, so the timing covers only the submission and the
// frame around it. The caller of MakeBuffer owns the buffer, which is deleted by index after the
// last frame.
void Submit(benchmark::State& state, bool frozen)
{
    IRenderDevice* device = Device();
    if (device == nullptr)
        return state.SkipWithError("no OpenGL context");
    const int index = MakeBuffer();
    VertexBuffer* b = VertexBuffer_Get(index);
    if (frozen)
        VertexBuffer_Freeze(b);
    for (auto _ : state) {
        GR_BeginFrame();
        VertexBuffer_Submit(b, 4, nullptr);
        GR_EndFrame(false);
        Bench_Sync(device);
    }
    VertexBuffer_Delete(index);
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_VertexBufferUnfrozen(benchmark::State& state) { Submit(state, false); }
void BM_VertexBufferFrozen(benchmark::State& state) { Submit(state, true); }

void BM_FixedBatchVertices(benchmark::State& state)
{
    IRenderDevice* device = Device();
    if (device == nullptr)
        return state.SkipWithError("no OpenGL context");
    for (auto _ : state) {
        GR_BeginFrame();
        // 65535 is divisible by 3, so no triangle is split between allocations: the 99999 vertices
        // go as 65535 and then 34464.
        for (int start = 0; start < kVertices; start += 65535) {
            const int n = std::min(65535, kVertices - start);
            auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, VF_POS_COLOUR, n));
            for (int i = 0; i < n; ++i) {
                // The vertices are computed and written anew in every frame, so that work is part
                // of the time here, whereas Submit does it once beforehand.
                PosColour p = VertexAt(start + i);
                v[i] = VertexPosColour{p.x, p.y, 0.0f, p.colour};
            }
        }
        GR_EndFrame(false);
        Bench_Sync(device);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// mode 0: one shader, 1: two shaders alternating, 2: no shader and two
// textures alternating (the stand-in's cost of 1,000 draw calls).
void SpriteQuads(benchmark::State& state, int mode)
{
    IRenderDevice* device = Device();
    if (device == nullptr)
        return state.SkipWithError("no OpenGL context");
    // The translator has to be hooked up before the chunk is loaded. Mode 2 loads the shaders as
    // well, though it draws with none, so the setup is the same for all modes.
    Hooks_Set(g_ShaderHooks, &ShaderHooks::translateAll, Hlsl_TranslateAll, "window");
    Shdr s = MakeShaders(2);
    std::string error;
    if (!Shader_LoadChunk(s.image.data() + s.payload, s.length, s.image.data(), s.image.size(), &error))
        return state.SkipWithError(error.c_str());
    const uint32_t white[16] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Both textures are plain white with the same 16 texels; alternating them changes the bound
    // texture but not the picture.
    DeviceTexture* textures[2] = {device->CreateTexture(4, 4, white), device->CreateTexture(4, 4, white)};
    int calls = 0;
    for (auto _ : state) {
        GR_BeginFrame();
        // Starts the count afresh, so the figure read at the end of the frame covers these quads
        // alone.
        Batch_ResetFrameBatchCount();
        for (int i = 0; i < 1000; ++i) {
            // Index -1 selects no shader. Modes 0 and 1 stay on textures[0], leaving the shader as
            // the only state that can change between quads.
            Shader_SetByIndex(mode == 2 ? -1 : mode == 1 ? i % 2 : 0);
            DeviceTexture* texture = textures[mode == 2 ? i % 2 : 0];
            const float x = static_cast<float>((i * 37) % (kWidth - 32)), y = static_cast<float>((i * 53) % (kHeight - 32));
            auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, texture, VF_POS_COLOUR_UV, 6));
            v[0] = {x, y, 0, 0xFFFFFFFFu, 0, 0};
            v[1] = {x + 32, y, 0, 0xFFFFFFFFu, 1, 0};
            v[2] = {x, y + 32, 0, 0xFFFFFFFFu, 0, 1};
            // The second triangle reuses corners 2 and 1, the shared diagonal, and adds the bottom
            // right one.
            v[3] = v[2];
            v[4] = v[1];
            v[5] = {x + 32, y + 32, 0, 0xFFFFFFFFu, 1, 1};
        }
        Shader_Reset();
        // Overwritten each frame, so the counter reports the last frame, not a sum or a mean.
        calls = Batch_FrameBatchCount();
        GR_EndFrame(false);
        Bench_Sync(device);
    }
    state.counters["draw_calls"] = calls;
    device->FreeTexture(textures[0]);
    device->FreeTexture(textures[1]);
    Shader_FreeAll();
}

void BM_SpritesTwoShaders(benchmark::State& state) { SpriteQuads(state, 1); }
void BM_SpritesOneShader(benchmark::State& state) { SpriteQuads(state, 0); }
void BM_SpritesTwoTexturesNoShader(benchmark::State& state) { SpriteQuads(state, 2); }

// The chunk image is made once outside the loop, so building it is not timed; each turn loads all
// 100 pairs from it.
void BM_Load100ShaderPairs(benchmark::State& state)
{
    IRenderDevice* device = Device();
    if (device == nullptr)
        return state.SkipWithError("no OpenGL context");
    Hooks_Set(g_ShaderHooks, &ShaderHooks::translateAll, Hlsl_TranslateAll, "window");
    Shdr s = MakeShaders(100);
    std::string error;
    for (auto _ : state) {
        if (!Shader_LoadChunk(s.image.data() + s.payload, s.length, s.image.data(), s.image.size(), &error))
            return state.SkipWithError(error.c_str());
    }
    Shader_FreeAll();
}

BENCHMARK(BM_VertexBufferUnfrozen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexBufferFrozen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedBatchVertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesTwoShaders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesOneShader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesTwoTexturesNoShader)->Unit(benchmark::kMillisecond);
// A fixed three turns, 300 pairs in total, instead of letting the library pick the number.
BENCHMARK(BM_Load100ShaderPairs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
