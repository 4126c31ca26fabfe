// Walking a dispatch row: the instances of the objects that handle an event,
// as the frame phases visit them in one event pass.
#pragma once

#include <cstdint>

#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/room.h"
#include "world/room_state.h"

/// Whether a pass visits the instance: live and not made during the pass.
inline bool EventRow_Eligible(const CInstance* instance, uint64_t pass)
{
    return instance->IsLive() && EventPass_Visits(instance, pass);
}

/// Calls visit(instance) on every eligible instance of the objects of a row;
/// with `everyInstance` marked instances and the current room's deactivated
/// ones (which leave their object's lists) are visited too.
template <typename Visit>
void EventRow_ForEach(int32_t type, int32_t sub, uint64_t pass, Visit visit, bool everyInstance = false)
{
    const ObjectEventRow& row = ObjectLists_Row(type, sub);
    CRoom* room = everyInstance ? Run_GetCurrentRoom() : nullptr;
    for (int32_t i = 0; i < row.count; ++i) {
        CObject* object = Object_Lookup(row.indices[i]);
        if (object == nullptr)
            continue;
        // Instances made during the pass are appended and skipped by serial.
        // The instances a few slots ahead are fetched while the visit runs.
        constexpr size_t kAhead = 4;
        for (size_t k = 0; k < object->instances.SlotCount(); ++k) {
            if (k + kAhead < object->instances.SlotCount())
                if (const CInstance* ahead = object->instances.Slot(k + kAhead))
                    Instance_PrefetchWalked(ahead);
            CInstance* instance = object->instances.Slot(k);
            if (instance != nullptr && (everyInstance ? EventPass_Visits(instance, pass) : EventRow_Eligible(instance, pass)))
                visit(instance);
        }
        if (room == nullptr)
            continue;
        for (CInstance* at = room->deactivated.head; at != nullptr;) {
            CInstance* next = at->i_next;
            if (at->objectIndex == row.indices[i] && EventPass_Visits(at, pass))
                visit(at);
            at = next;
        }
    }
}
