// The table of frame phases: each module fills the phases it owns when it
// installs its hooks, and the frame step calls them in its fixed order.
#pragma once

#include <cstdint>

/// The phases other subsystems provide; a phase left null is skipped (its
/// deferred processing and pending check still run).
struct FramePhases {
    void (*collectGarbage)() = nullptr;
    void (*applyQueuedLoad)() = nullptr;
    void (*inputUpdate)() = nullptr;
    void (*platformTick)() = nullptr;
    /// True when the game freezes now (freeze-when-inactive and not focused).
    bool (*frozen)() = nullptr;
    /// Previous positions and image animation; sets the two flags.
    void (*updateInstances)(bool* anyTimeline, bool* anyPath) = nullptr;
    void (*animateLayers)() = nullptr;
    void (*handleStep)(int32_t row) = nullptr;  ///< 0 normal, 1 begin, 2 end
    void (*networkTick)() = nullptr;
    void (*steamTick)() = nullptr;
    void (*handleTimelines)() = nullptr;
    void (*handleAlarms)() = nullptr;
    void (*handleKeyboard)() = nullptr;
    void (*handleJoystick)() = nullptr;
    void (*handleMouse)() = nullptr;
    /// Motion; true when a physics world stepped (no collision phase then).
    bool (*handleMotion)(bool followPaths) = nullptr;
    void (*handleOutside)() = nullptr;
    void (*handleCollisions)() = nullptr;
    void (*updateParticles)() = nullptr;
    void (*removeMarked)() = nullptr;
    void (*drawRoom)() = nullptr;
    void (*scrollBackgrounds)() = nullptr;
    /// Object changes, depth changes and activation (after every phase).
    void (*processDeferred)() = nullptr;
};
FramePhases& Run_FramePhases();
