// 10,000 draw_sprite quads per frame from one texture page against a
// minimal hand-written OpenGL program drawing the same textured quads from
// one buffer, on the same context (goal: hand-written / sprite time of at
// least 0.8). Also a 2048 x 2048 PNG decode against libpng's own read into
// memory.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gl_bench.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/images/image_decode.h"
#include "graphics/images/image_write.h"
#include "graphics/render_device.h"
#include "graphics/texture_table.h"
#include "platform/opengl/gl_device.h"
#include "resources/sprite.h"

namespace {

// Times the same frame of textured quads drawn through the sprite path and through plain OpenGL,
// then times two ways of decoding one PNG. The drawing benchmarks share one device and one set of
// quad positions, built lazily by the first that runs, so their times differ by drawing path and
// not by layout. The decoding benchmarks need no device and share one image encoded in memory.
// Preparation stays outside the timed loops.
constexpr int kSprites = 10000;
constexpr int kWidth = 1024, kHeight = 768, kPage = 256;
IRenderDevice* s_device = nullptr;
int s_texture = -1;
TexturePageEntry s_entry{};
CSprite* s_sprite = nullptr;

// The sprite serves as the "done" flag because it is made last: a run that found no device leaves
// it null, so the next benchmark tries again.
bool Setup()
{
    if (s_sprite != nullptr)
        return true;
    s_device = Bench_Device(kWidth, kHeight);
    if (s_device == nullptr)
        return false;
    std::vector<uint32_t> page(kPage * kPage);
    // The unsigned product wraps at 32 bits and the shift keeps its upper 24, giving scattered
    // colours under an alpha of 0xFF.
    for (int i = 0; i < kPage * kPage; ++i)
        page[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    s_texture = TextureTable_CreateFromPixels(kPage, kPage, page.data());
    // The image is the 24 x 24 square at (16, 16) on the page. The sprite holds a pointer to this
    // entry, so the entry has to outlive it, hence the file-level variable.
    s_entry = {16, 16, 24, 24, 0, 0, 24, 24, 24, 24, static_cast<int16_t>(s_texture)};
    s_sprite = new CSprite();
    s_sprite->entries = {&s_entry};
    s_sprite->frameCount = 1;
    s_sprite->width = s_sprite->height = 24;
    // The origin is the centre, so a quad drawn at x spans x - 12 to x + 12.
    s_sprite->xOrigin = s_sprite->yOrigin = 12;
    s_sprite->ComputeBoundingBox();
    return true;
}

// Centres run from 12 to 1011 across and 12 to 755 down, which keeps every 24-pixel quad fully on
// screen. Sprite 143 gives 1001 % 1000 = 1, so its x is 13.
float SpriteX(int i) { return static_cast<float>(12 + (i * 7) % (kWidth - 24)); }
float SpriteY(int i) { return static_cast<float>(12 + (i * 13) % (kHeight - 24)); }

void Sync() { Bench_Sync(s_device); }

void BM_DrawSprite(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        GR_BeginFrame();
        for (int i = 0; i < kSprites; ++i)
            s_sprite->Draw(0, SpriteX(i), SpriteY(i));
        GR_EndFrame(false);
        // Inside the timed loop, so each iteration pays for its own frame's synchronisation.
        Sync();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

const char* kVS = "#version 330 core\n"
                  "layout(location = 0) in vec3 aPos; layout(location = 1) in vec4 aColour; layout(location = 2) in vec2 aUV;\n"
                  "uniform vec2 uScale; out vec4 vColour; out vec2 vUV;\n"
                  "void main() { gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);"
                  " vColour = aColour; vUV = aUV; }\n";
const char* kFS = "#version 330 core\nin vec4 vColour; in vec2 vUV; uniform sampler2D uTex; out vec4 o;\n"
                  "void main() { o = vColour * texture(uTex, vUV); }\n";

// Rebuilds all the vertices on the CPU each frame and uploads them in one go, so the loop measures
// vertex writing as well as drawing. Objects are made before the loop and deleted after it.
void BM_HandWrittenQuads(benchmark::State& state)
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
    std::vector<V> vertices(static_cast<size_t>(kSprites) * 6);
    GLuint program = Bench_Program(kVS, kFS), vao = 0, vbo = 0, tex = 0;
    std::vector<uint32_t> page(kPage * kPage, 0xFFFFFFFFu);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPage, kPage, 0, GL_BGRA, GL_UNSIGNED_BYTE, page.data());
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and would not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    // Must be bound before the attribute pointers are set, since each pointer records the buffer
    // bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    glEnableVertexAttribArray(1);
    // The offsets follow V: three floats fill bytes 0 to 11, the colour 12 to 15, and the texture
    // coordinates start at 16. GL_BGRA is accepted here only with normalised values.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(16));
    glUseProgram(program);
    // Uniforms go to the program in use, so glUseProgram comes first. The scale maps x = 1024 to
    // 2, which the shader shifts to 1, the right edge.
    glUniform2f(glGetUniformLocation(program, "uScale"), 2.0f / kWidth, 2.0f / kHeight);
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    // The same square as s_entry: 16 / 256 = 0.0625 to 40 / 256 = 0.15625, used for both u and v.
    const float u0 = 16.0f / kPage, u1 = 40.0f / kPage;
    for (auto _ : state) {
        GR_BeginFrame();
        // The frame calls work on the same context, so everything the draw depends on is bound
        // again rather than assumed to have survived.
        glUseProgram(program);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        for (int i = 0; i < kSprites; ++i) {
            float x1 = SpriteX(i) - 12, y1 = SpriteY(i) - 12, x2 = x1 + 24, y2 = y1 + 24;
            const uint32_t c = 0xFFFFFFFFu;
            V* v = &vertices[static_cast<size_t>(i) * 6];
            v[0] = {x1, y1, 0, c, u0, u0};
            v[1] = {x2, y1, 0, c, u1, u0};
            v[2] = {x2, y2, 0, c, u1, u1};
            v[3] = {x2, y2, 0, c, u1, u1};
            v[4] = {x1, y2, 0, c, u0, u1};
            v[5] = {x1, y1, 0, c, u0, u0};
        }
        // Replaces the whole store, 60,000 vertices of 24 bytes or 1,440,000 bytes, so the driver
        // need not wait for a draw still using the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        GR_EndFrame(false);
        Sync();
    }
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

const std::vector<uint8_t>& BigPng()
{
    // Encoded once, on the first call. Both decoders fetch it before their loops, so encoding is
    // never timed.
    static std::vector<uint8_t> png = [] {
        constexpr int kSide = 2048;
        std::vector<uint32_t> rgba(static_cast<size_t>(kSide) * kSide);
        // A smooth gradient: x = 1, y = 1 gives 3 + 5 = 8. The largest sum is 16,376, so only the
        // low 14 bits vary under the opaque alpha.
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<uint32_t>((i % kSide) * 3 + (i / kSide) * 5) | 0xFF000000u;
        std::vector<uint8_t> out;
        Image_EncodePNG(rgba.data(), kSide, kSide, &out);
        return out;
    }();
    return png;
}

void BM_DecodePng2048(benchmark::State& state)
{
    const std::vector<uint8_t>& png = BigPng();
    for (auto _ : state) {
        // Made anew in each iteration, so releasing the decoded image is part of the time.
        DecodedImage image;
        benchmark::DoNotOptimize(Image_DecodePNG(png.data(), png.size(), &image));
    }
}

void BM_LibpngSimplifiedRead2048(benchmark::State& state)
{
    const std::vector<uint8_t>& png = BigPng();
    for (auto _ : state) {
        png_image image;
        // libpng requires a cleared structure with the version set before the read begins.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        // Set after the header is read, because that call fills in the file's own format, and
        // before the finish, which converts to the one given here.
        image.format = PNG_FORMAT_BGRA;
        std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
        // A row stride of 0 means tightly packed rows, and no background colour is needed because
        // the format keeps alpha.
        benchmark::DoNotOptimize(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    }
}

BENCHMARK(BM_DrawSprite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HandWrittenQuads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodePng2048)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibpngSimplifiedRead2048)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
