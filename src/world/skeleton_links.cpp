// The pose event of skeleton instances and the instance being drawn.
#include "world/skeleton_links.h"

#include "core/hook_table.h"
#include "resources/skeleton/skeleton_hooks.h"
#include "resources/skeleton/skeleton_instance.h"
#include "world/draw/room_draw.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"

namespace {

// Event 58 of the "other" type: an instance's skeleton is being posed.
constexpr int32_t kSkeletonPoseEvent = 58;

void SkeletonFirePoseEvent(CInstance* instance)
{
    PerformInstanceEvent(instance, instance, EVENT_OTHER, kSkeletonPoseEvent);
}

SkeletonDrawnInstance SkeletonDrawnNow()
{
    SkeletonDrawnInstance drawn;
    drawn.instance = Room_InstanceBeingDrawn();
    if (drawn.instance != nullptr)
        drawn.state = drawn.instance->GetSkeletonInstance();
    return drawn;
}

}  // namespace

void World_InstallSkeletonLinks()
{
    SkeletonHooks hooks;
    hooks.poseEvent = SkeletonFirePoseEvent;
    hooks.drawnInstance = SkeletonDrawnNow;
    Hooks_Install(g_SkeletonHooks, hooks, "world");
}
