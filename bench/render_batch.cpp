// 100,000 filled rectangles per frame through the draw batch against a
// minimal hand-written OpenGL program drawing the same vertices from one
// buffer, on the same context. The ratio hand-written / batch time is the
// batch's efficiency (goal: at least 0.8).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gl_bench.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/render_device.h"
#include "platform/opengl/gl_device.h"

namespace {

// Both benchmarks draw this many rectangles a frame, so their items per second compare directly.
// At six vertices each that is 600,000 vertices.
constexpr int kRects = 100000;
constexpr int kWidth = 1024, kHeight = 768;
IRenderDevice* s_device = nullptr;

bool Setup()
{
    s_device = Bench_Device(kWidth, kHeight);
    return s_device != nullptr;
}

// The modulus keeps x in 0 to 1015 and y in 0 to 759, so a rectangle six pixels wide and high
// stays inside the target. For i = 200, 1400 % 1016 gives x = 384 and 2600 % 760 gives y = 320.
float RectX(int i) { return static_cast<float>((i * 7) % (kWidth - 8)); }
float RectY(int i) { return static_cast<float>((i * 13) % (kHeight - 8)); }

void Sync() { Bench_Sync(s_device); }

void BM_BatchRectangles(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        GR_BeginFrame();
        for (int i = 0; i < kRects; ++i) {
            GR_SetColour(i & 0xFFFFFF);
            // The far corner is passed as +5 where the hand-written loop uses +6 for the same
            // rectangle, so change the two together.
            GR_Draw_Rectangle(RectX(i), RectY(i), RectX(i) + 5, RectY(i) + 5, false);
        }
        GR_EndFrame(false);
        Sync();
    }
    state.SetItemsProcessed(state.iterations() * kRects);
}

// With uScale at 2 / width and 2 / height, pixels map to clip space with y pointing down: x = 512
// gives 0, y = 0 gives 1 and y = 768 gives -1.
const char* kVS = "#version 330 core\n"
                  "layout(location = 0) in vec3 aPos; layout(location = 1) in vec4 aColour;\n"
                  "uniform vec2 uScale; out vec4 vColour;\n"
                  "void main() { gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0); vColour = aColour; }\n";
const char* kFS = "#version 330 core\nin vec4 vColour; out vec4 o;\nvoid main() { o = vColour; }\n";

void BM_HandWrittenRectangles(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    struct V {
        float x, y, z;
        uint32_t c;
        float u, v;
    };
    std::vector<V> vertices(static_cast<size_t>(kRects) * 6);
    GLuint program = Bench_Program(kVS, kFS), vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    // glVertexAttribPointer records the buffer bound when it is called, so this bind comes first.
    // The frame loop binds nothing again and relies on the array, buffer and program staying
    // bound.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    glEnableVertexAttribArray(1);
    // Offset 12 skips the three position floats. GL_BGRA matches the bytes of a 0xAARRGGBB integer
    // on a little-endian machine and requires the normalised flag.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(12));
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "uScale"), 2.0f / kWidth, 2.0f / kHeight);
    for (auto _ : state) {
        GR_BeginFrame();
        // The same vertices the batch writes, built here by hand each frame.
        for (int i = 0; i < kRects; ++i) {
            float x1 = RectX(i), y1 = RectY(i), x2 = x1 + 6, y2 = y1 + 6;
            uint32_t c = 0xFF000000u | static_cast<uint32_t>(i & 0xFFFFFF);
            V* v = &vertices[static_cast<size_t>(i) * 6];
            v[0] = {x1, y1, 0, c, 0, 0};
            v[1] = {x2, y1, 0, c, 0, 0};
            v[2] = {x2, y2, 0, c, 0, 0};
            v[3] = {x2, y2, 0, c, 0, 0};
            v[4] = {x1, y2, 0, c, 0, 0};
            v[5] = {x1, y1, 0, c, 0, 0};
        }
        // Uploads 600,000 vertices of 24 bytes, 14.4 MB. The call copies them, so the vector can
        // be refilled next frame.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        GR_EndFrame(false);
        Sync();
    }
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    state.SetItemsProcessed(state.iterations() * kRects);
}

BENCHMARK(BM_BatchRectangles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HandWrittenRectangles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
