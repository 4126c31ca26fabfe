// The motion phase over the room's active list.
#include "world/motion_phase.h"

#include <cmath>

#include "world/active_walk.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/instance_work.h"
#include "world/instance_registry.h"
#include "world/room.h"

void HandleMotionPhase(CRoom* room)
{
    if (room == nullptr)
        return;
    const uint64_t pass = EventPass_Begin();
    // Most instances have no friction, gravity, path or speed: the walk
    // passes those by their marks, and the checks here skip the calls that
    // would change nothing for the others.
    ActiveWalk_ForEachMarked(room->active, WORK_MOTION, [pass](CInstance* at, uint32_t slot) {
        if (at->friction != 0 || at->gravity != 0)
            at->ApplyFrictionAndGravity();
        if (at->pathIndex >= 0 && at->AdvancePath() && at->i_serial <= pass)
            PerformInstanceEvent(at, at, EVENT_OTHER, OTHER_END_OF_PATH);
        // A position that is not a number moves (and is marked) even at no speed.
        const bool still = at->hspeed == 0 && at->vspeed == 0;
        if (!still || std::isnan(at->x) || std::isnan(at->y))
            at->SetPosition(static_cast<float>(static_cast<double>(at->x) + at->hspeed),
                            static_cast<float>(static_cast<double>(at->y) + at->vspeed));
        else if (at->friction == 0 && at->gravity == 0 && at->pathIndex < 0)
            InstanceWork_ClearSlot(slot, WORK_MOTION);
    });
}
