// One frame of input with 1,000 queued SDL events: the events are pushed,
// pumped through the window handlers into the window side and latched into
// the frame side. The "news_per_event" counter shows allocations made by the
// input path per event; it should be 0. The program's operator new takes its
// memory from malloc, so the allocations are counted at malloc, which the
// benchmark's link wraps for the program's own code (not SDL's).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/hook_table.h"
#include "input/input_module.h"
#include "input/input_state.h"
#include "platform/sdl2/input_sdl.h"
#include "platform/sdl2/window_sdl.h"
#include "run/platform_input.h"

namespace {
std::atomic<long> s_news{0};
}  // namespace

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size)
{
    s_news.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}

namespace {

constexpr int kEvents = 1000;

// A mix of key presses and releases, text, mouse moves, clicks and wheel.
std::vector<SDL_Event> MakeEvents()
{
    std::vector<SDL_Event> events;
    for (int i = 0; events.size() < kEvents; ++i) {
        SDL_Event e{};
        switch (i % 6) {
        case 0:
        case 1:
            e.type = i % 6 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (i / 6) % 26);
            break;
        case 2:
            e.type = SDL_TEXTINPUT;
            e.text.text[0] = static_cast<char>('a' + i % 26);
            break;
        case 3:
            e.type = SDL_MOUSEMOTION;
            e.motion.x = i % 640;
            e.motion.y = i % 480;
            break;
        case 4:
            e.type = (i / 6) % 2 == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            break;
        default:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = (i / 6) % 2 == 0 ? 1 : -1;
            break;
        }
        events.push_back(e);
    }
    return events;
}

void BM_LatchFrameWith1000Events(benchmark::State& state)
{
    if (!InputSDL_Init()) {
        state.SkipWithError("SDL events unavailable");
        return;
    }
    SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
    Hooks_Install(Window_Hooks(), PlatformInput_WindowRow(), "window");
    IO_Init();
    IO_Update();
    std::vector<SDL_Event> events = MakeEvents();
    long news = 0;
    for (auto _ : state) {
        for (SDL_Event& e : events)
            SDL_PushEvent(&e);
        long before = s_news.load();
        Window_PumpEvents();
        IO_Update();
        news += s_news.load() - before;
    }
    state.counters["news_per_event"] =
        static_cast<double>(news) / (static_cast<double>(state.iterations()) * kEvents);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_LatchFrameWith1000Events)->Unit(benchmark::kMicrosecond);

// The latch alone, with nothing queued: the fixed per-frame copy.
void BM_LatchEmptyFrame(benchmark::State& state)
{
    IO_Init();
    for (auto _ : state)
        IO_Update();
}
BENCHMARK(BM_LatchEmptyFrame);

}  // namespace

BENCHMARK_MAIN();
