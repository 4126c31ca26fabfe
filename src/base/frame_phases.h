// The table of frame phases: each module fills the phases it owns when it
// installs its hooks, and the frame step calls them in its fixed order.
#pragma once

#include <cstdint>

/// The phases other subsystems provide, each module claiming its own under a
/// "frame phase: ..." name; the null row's phases do nothing (and the game
/// is never frozen).
struct FramePhases {
    static constexpr const char* kName = "frame phases";
    void (*collectGarbage)() = [] {};
    void (*applyQueuedLoad)() = [] {};
    void (*inputUpdate)() = [] {};
    void (*platformTick)() = [] {};
    /// True when the game freezes now (freeze-when-inactive and not focused).
    bool (*frozen)() = [] { return false; };
    /// Previous positions and image animation; sets the two flags.
    void (*updateInstances)(bool* anyTimeline, bool* anyPath) = [](bool*, bool*) {};
    void (*animateLayers)() = [] {};
    void (*handleStep)(int32_t row) = [](int32_t) {};  ///< 0 normal, 1 begin, 2 end
    void (*networkTick)() = [] {};
    void (*steamTick)() = [] {};
    void (*handleTimelines)() = [] {};
    void (*handleAlarms)() = [] {};
    void (*handleKeyboard)() = [] {};
    void (*handleJoystick)() = [] {};
    void (*handleMouse)() = [] {};
    /// Motion; true when a physics world stepped (no collision phase then).
    bool (*handleMotion)(bool followPaths) = [](bool) { return false; };
    void (*handleOutside)() = [] {};
    void (*handleCollisions)() = [] {};
    void (*updateParticles)() = [] {};
    void (*removeMarked)() = [] {};
    void (*drawRoom)() = [] {};
    void (*scrollBackgrounds)() = [] {};
    /// Object changes, depth changes and activation (after every phase).
    void (*processDeferred)() = [] {};
};
FramePhases& Run_FramePhases();
