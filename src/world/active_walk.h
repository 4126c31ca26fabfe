// Walks over a room's instance list that take each next instance from the
// list's copied order instead of from the instance before it, so that the
// memory of the instances ahead is fetched while the current one is visited
// and the links (a line of the instance the walks need not read otherwise)
// are read only after a change.
// When the visited code changes the list the walk goes on by the links, from
// the instance that followed the visited one before its visit, exactly as a
// walk by the links alone would.
#pragma once

#include <cstddef>
#include <vector>

#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/instance_work.h"

/// Visits the list's instances from the head whose work marks share a bit
/// with `marks` (instance_work.h), each one's successor taken before its
/// visit (the visit may unlink or delete the visited instance). The others
/// are passed by their marks alone: their memory is neither read nor fetched.
/// visit(at, slot) also gets the instance's slot (its i_boxslot, which
/// lies outside the line the walks read).
template <typename Visit>
void ActiveWalk_ForEachMarked(ActiveInstanceList& list, uint8_t marks, Visit&& visit)
{
    constexpr size_t kAhead = 8;
    const std::vector<CInstance*>& order = list.Order();
    const uint32_t* slots = list.OrderSlots().data();
    const uint64_t changes = list.changes;
    const size_t n = order.size();
    for (size_t k = 0;; ++k) {
        // the marks are read again after each visit, which may grow them
        const uint8_t* work = g_InstanceWork.data();
        while (k < n && (work[slots[k]] & marks) == 0)
            ++k;
        if (k >= n)
            return;
        // Fetched ahead from visit to visit: a walk that visits few
        // instances has little to wait for.
        if (k + kAhead < n && (work[slots[k + kAhead]] & marks) != 0)
            Instance_PrefetchHot(order[k + kAhead]);
        // The list is as the order holds it: the instance after this one.
        CInstance* at = order[k];
        CInstance* next = k + 1 < n ? order[k + 1] : nullptr;
        visit(at, slots[k]);
        if (list.changes != changes) {
            for (at = next; at != nullptr; at = next) {
                next = at->i_next;
                if (InstanceWork_Has(at->i_boxslot, marks))
                    visit(at, at->i_boxslot);
            }
            return;
        }
    }
}

/// Visits every instance of the list from the head (ActiveWalk_ForEachMarked).
template <typename Visit>
void ActiveWalk_ForEach(ActiveInstanceList& list, Visit&& visit)
{
    ActiveWalk_ForEachMarked(list, WORK_EVERY, [&visit](CInstance* at, uint32_t) { visit(at); });
}

/// A walk from the list's tail towards its head, one instance before the
/// other: each Before(at) is asked of the instance the walk handed out last.
/// While the list is as it was when the walk began the instances come from
/// its copied order; after a change they come from the links. Instances
/// without the walk's `marks` (instance_work.h) are handed out too, but
/// Unmarked tells them apart without reading them, and they are not
/// fetched ahead.
class ActiveReverseWalk {
public:
    explicit ActiveReverseWalk(ActiveInstanceList& list, uint8_t marks = WORK_EVERY)
        : m_list(list), m_order(list.Order()), m_slots(list.OrderSlots()), m_changes(list.changes),
          m_at(m_order.size()), m_marks(marks)
    {
    }
    CInstance* Tail() { return Before(nullptr); }
    /// The instance before `at` as the links hold it now (the tail for null).
    CInstance* Before(CInstance* at)
    {
        if (m_list.changes != m_changes)
            return at != nullptr ? at->i_prev : m_list.tail;
        if (m_at == 0)
            return nullptr;
        --m_at;
        if (m_at >= kAhead && InstanceWork_Has(m_slots[m_at - kAhead], m_marks))
            Instance_PrefetchHot(m_order[m_at - kAhead]);
        return m_order[m_at];
    }
    /// Whether `at`, the instance handed out last, has none of the marks.
    bool Unmarked(const CInstance* at) const
    {
        const uint32_t slot = m_list.changes != m_changes ? at->i_boxslot : m_slots[m_at];
        return !InstanceWork_Has(slot, m_marks);
    }

private:
    static constexpr size_t kAhead = 8;
    ActiveInstanceList& m_list;
    const std::vector<CInstance*>& m_order;
    const std::vector<uint32_t>& m_slots;
    uint64_t m_changes;
    size_t m_at;  ///< index of the instance handed out last
    uint8_t m_marks;
};
