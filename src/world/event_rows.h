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

/// The eligible instances of the objects of a row, one at a time, object by
/// object; with `everyInstance` marked instances and the current room's
/// deactivated ones (which leave their object's lists) come too, after each
/// object's own. Each step reads the lists as they are then: instances made
/// during the pass are appended and skipped by serial.
class EventRowCursor {
public:
    EventRowCursor(int32_t type, int32_t sub, uint64_t pass, bool everyInstance = false)
        : m_row(ObjectLists_Row(type, sub)), m_room(everyInstance ? Run_GetCurrentRoom() : nullptr), m_pass(pass)
    {
    }

    /// The next instance of the row; null at its end. Kept in line: a row
    /// run takes it once per instance.
    [[gnu::always_inline]] CInstance* Next()
    {
        for (;;) {
            if (m_object != nullptr) {
                if (CInstance* found = NextSlot())
                    return found;
                m_object = nullptr;
                m_deactivated = m_room != nullptr ? m_room->deactivated.head : nullptr;
            }
            if (m_deactivated != nullptr) {
                if (CInstance* found = NextDeactivated())
                    return found;
            }
            if (m_index >= m_row.count)
                return nullptr;
            m_objectIndex = m_row.indices[m_index++];
            m_object = Object_Lookup(m_objectIndex);
            m_slot = 0;
        }
    }

private:
    CInstance* NextSlot()
    {
        // The instances a few slots ahead are fetched while the visit runs:
        // the head of the object and the walked fields (what a handler's run
        // reads and a move writes); nearer ones, their variables.
        constexpr size_t kAhead = 16;
        constexpr size_t kVariablesAhead = 8;
        while (m_slot < m_object->instances.SlotCount()) {
            const size_t k = m_slot++;
            if (k + kAhead < m_object->instances.SlotCount())
                if (const CInstance* ahead = m_object->instances.Slot(k + kAhead)) {
                    Instance_PrefetchRun(ahead);
                }
            if (k + kVariablesAhead < m_object->instances.SlotCount())
                if (const CInstance* ahead = m_object->instances.Slot(k + kVariablesAhead))
                    __builtin_prefetch(ahead->slots);
            CInstance* instance = m_object->instances.Slot(k);
            if (instance != nullptr &&
                (m_room != nullptr ? EventPass_Visits(instance, m_pass) : EventRow_Eligible(instance, m_pass)))
                return instance;
        }
        return nullptr;
    }

    // The link to the next is read before the instance is handed out.
    CInstance* NextDeactivated()
    {
        while (m_deactivated != nullptr) {
            CInstance* at = m_deactivated;
            m_deactivated = at->i_next;
            if (at->objectIndex == m_objectIndex && EventPass_Visits(at, m_pass))
                return at;
        }
        return nullptr;
    }

    const ObjectEventRow& m_row;
    CRoom* m_room;
    uint64_t m_pass;
    int32_t m_index = 0;
    int32_t m_objectIndex = -1;
    CObject* m_object = nullptr;
    size_t m_slot = 0;
    CInstance* m_deactivated = nullptr;
};

/// Calls visit(instance) on every instance of the row the cursor above hands
/// out.
template <typename Visit>
void EventRow_ForEach(int32_t type, int32_t sub, uint64_t pass, Visit visit, bool everyInstance = false)
{
    EventRowCursor cursor(type, sub, pass, everyInstance);
    while (CInstance* instance = cursor.Next())
        visit(instance);
}
