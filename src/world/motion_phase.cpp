// The motion phase over the room's active list.
#include "world/motion_phase.h"

#include <cmath>

#include "world/active_walk.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/room.h"

void HandleMotionPhase(CRoom* room)
{
    if (room == nullptr)
        return;
    const uint64_t pass = EventPass_Begin();
    ActiveWalk_ForEach(room->active, [pass](CInstance* at) {
        // Most instances have no friction, gravity, path or speed: the checks
        // here skip the calls that would change nothing for them.
        if (at->friction != 0 || at->gravity != 0)
            at->ApplyFrictionAndGravity();
        if (at->pathIndex >= 0 && at->AdvancePath() && at->i_serial <= pass)
            PerformInstanceEvent(at, at, EVENT_OTHER, OTHER_END_OF_PATH);
        // A position that is not a number moves (and is marked) even at no speed.
        if (at->hspeed != 0 || at->vspeed != 0 || std::isnan(at->x) || std::isnan(at->y))
            at->SetPosition(static_cast<float>(static_cast<double>(at->x) + at->hspeed),
                            static_cast<float>(static_cast<double>(at->y) + at->vspeed));
    });
}
