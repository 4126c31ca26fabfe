// What skeletons need of the world model above them: the pose event and the
// instance whose draw is running.
#pragma once

class CInstance;
class CSkeletonInstance;

/// The instance whose draw is running and its skeleton state (null when
/// none).
struct SkeletonDrawnInstance {
    CInstance* instance = nullptr;
    CSkeletonInstance* state = nullptr;
};

/// The world model installs both; the null row has no world: posing fires
/// no event and no instance is being drawn.
struct SkeletonHooks {
    static constexpr const char* kName = "skeletons";
    /// Fires an instance's "other" event 58 while it is posed.
    void (*poseEvent)(CInstance* instance) = [](CInstance*) {};
    SkeletonDrawnInstance (*drawnInstance)() = [] { return SkeletonDrawnInstance(); };
};
extern SkeletonHooks g_SkeletonHooks;
