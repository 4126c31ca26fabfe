// What the main loop's tick calls in other modules around the frame step;
// each module fills its own entries when it installs its hooks.
#pragma once

#include <cstdint>

/// Renderer and sound steps the tick calls. Modules share the table field
/// by field, each claiming its own under a "tick: ..." name; the null row
/// does nothing.
struct TickHooks {
    static constexpr const char* kName = "tick";
    void (*soundTick)() = [] {};
    void (*beginFrame)() = [] {};
    void (*endFrame)(bool present) = [](bool) {};
    void (*drawVirtualButtons)() = [] {};
    void (*debugTick)() = [] {};
    /// The frame wait of a game paused for the debugger (microseconds):
    /// blocks on the debugger link instead of the frame limiter's spin.
    /// False when it did not wait (no debugger): the limiter waits then.
    bool (*debugPausedWait)(int64_t microseconds) = [](int64_t) { return false; };
    /// Between ending and starting the game on a restart.
    void (*gameRestarting)() = [] {};
};
TickHooks& Run_TickHooks();
