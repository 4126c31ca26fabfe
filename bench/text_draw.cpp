// 2,000 lines of 40 characters per frame through draw_text's path, with the
// built-in font (a page-entry font, drawn exactly as package fonts are) and
// with DejaVu Sans 12 from a TrueType file. The "misses" counter is the
// number of glyphs the TrueType cache rendered after the first frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gl_bench.h"
#include "core/file_sandbox.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/render_device.h"
#include "graphics/text/text_draw.h"
#include "platform/opengl/gl_device.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_module.h"
#include "resources/fonts/font_table.h"
#include "resources/fonts/glyph_cache.h"

namespace {

constexpr int kLines = 2000;
constexpr int kWidth = 1024, kHeight = 768;
IRenderDevice* s_device = nullptr;
std::vector<std::string> s_lines;

bool Setup()
{
    if (s_device != nullptr)
        return true;
    s_device = Bench_Device(kWidth, kHeight);
    if (s_device == nullptr)
        return false;
    g_FontModule.installHooks();
    Font_Init();
    const std::string alphabet = "The quick brown fox jumps over the lazy dog 0123456789 !?";
    for (int i = 0; i < kLines; ++i) {
        std::string line;
        for (int k = 0; k < 40; ++k)
            line += alphabet[(i * 7 + k) % alphabet.size()];
        s_lines.push_back(line);
    }
    return true;
}

void DrawFrame()
{
    GR_BeginFrame();
    for (int i = 0; i < kLines; ++i)
        GR_Text_Draw(static_cast<float>((i * 37) % 600), static_cast<float>((i * 11) % 740), s_lines[i].c_str(), -1, -1);
    GR_EndFrame(false);
    Bench_Sync(s_device);
}

void BM_TextBuiltInFont(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GR_Text_SetFont(-1);
    DrawFrame();  // makes the built-in font and warms the device up
    for (auto _ : state)
        DrawFrame();
    state.SetItemsProcessed(state.iterations() * kLines * 40);
}

void BM_TextTrueType(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // Save folder in /tmp: the font is looked for there first.
    LoadSave_SetFolders("/usr/share/fonts/truetype/dejavu/", "/tmp/kinet_bench_save/", "/usr/share/fonts/truetype/dejavu/");
    int font = Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127);
    if (font < 0) {
        state.SkipWithError("DejaVuSans.ttf not installed");
        return;
    }
    GR_Text_SetFont(font);
    DrawFrame();  // the first frame renders every glyph once
    int64_t warm = Font_Get(font)->cache->Misses();
    for (auto _ : state)
        DrawFrame();
    state.counters["misses"] = static_cast<double>(Font_Get(font)->cache->Misses() - warm);
    state.counters["first_frame_glyphs"] = static_cast<double>(warm);
    state.SetItemsProcessed(state.iterations() * kLines * 40);
    Font_Delete(font);
}

}  // namespace

BENCHMARK(BM_TextBuiltInFont)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextTrueType)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
