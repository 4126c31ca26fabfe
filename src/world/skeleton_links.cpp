// Skeleton frame rate from the current room and the pose event of instances.
#include "world/skeleton_links.h"

#include "resources/skeleton/skeleton_instance.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

// Event 58 of the "other" type: an instance's skeleton is being posed.
constexpr int32_t kSkeletonPoseEvent = 58;

int SkeletonRoomRate()
{
    const CRoom* room = Run_GetCurrentRoom();
    return room != nullptr ? room->GetSpeed() : 30;
}

void SkeletonFirePoseEvent(CInstance* instance)
{
    PerformInstanceEvent(instance, instance, EVENT_OTHER, kSkeletonPoseEvent);
}

}  // namespace

void World_InstallSkeletonLinks()
{
    SkeletonFrameRate_Set(SkeletonRoomRate);
    SkeletonInstance_SetPoseEventHook(SkeletonFirePoseEvent);
}
