// What the main loop's tick calls in other modules around the frame step;
// each module fills its own entries when it installs its hooks.
#pragma once

#include <cstdint>

/// Renderer and sound steps the tick calls; null until installed.
struct TickHooks {
    void (*soundTick)() = nullptr;
    void (*beginFrame)() = nullptr;
    void (*endFrame)(bool present) = nullptr;
    void (*drawVirtualButtons)() = nullptr;
    void (*debugTick)() = nullptr;
    /// The frame wait of a game paused for the debugger (microseconds):
    /// blocks on the debugger link instead of the frame limiter's spin.
    void (*debugPausedWait)(int64_t microseconds) = nullptr;
    /// Answers true once when a chained game was requested.
    bool (*chainRequested)() = nullptr;
    /// Between ending and starting the game on a restart.
    void (*gameRestarting)() = nullptr;
};
TickHooks& Run_TickHooks();
