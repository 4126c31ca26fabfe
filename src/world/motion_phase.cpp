// The motion phase over the room's active list.
#include "world/motion_phase.h"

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
    for (CInstance* at = room->active.head; at != nullptr;) {
        CInstance* next = at->i_next;
        at->ApplyFrictionAndGravity();
        if (at->AdvancePath() && at->i_serial <= pass)
            PerformInstanceEvent(at, at, EVENT_OTHER, OTHER_END_OF_PATH);
        at->SetPosition(static_cast<float>(static_cast<double>(at->x) + at->hspeed),
                        static_cast<float>(static_cast<double>(at->y) + at->vspeed));
        at = next;
    }
}
