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

/// Visits the list's instances from the head, each one's successor taken
/// before its visit (the visit may unlink or delete the visited instance).
template <typename Visit>
void ActiveWalk_ForEach(ActiveInstanceList& list, Visit&& visit)
{
    constexpr size_t kAhead = 8;
    const std::vector<CInstance*>& order = list.Order();
    const uint64_t changes = list.changes;
    const size_t n = order.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n)
            Instance_PrefetchHot(order[k + kAhead]);
        // The list is as the order holds it: the instance after this one.
        CInstance* at = order[k];
        CInstance* next = k + 1 < n ? order[k + 1] : nullptr;
        visit(at);
        if (list.changes != changes) {
            for (at = next; at != nullptr; at = next) {
                next = at->i_next;
                visit(at);
            }
            return;
        }
    }
}

/// A walk from the list's tail towards its head, one instance before the
/// other: each Before(at) is asked of the instance the walk handed out last.
/// While the list is as it was when the walk began the instances come from
/// its copied order; after a change they come from the links.
class ActiveReverseWalk {
public:
    explicit ActiveReverseWalk(ActiveInstanceList& list)
        : m_list(list), m_order(list.Order()), m_changes(list.changes), m_at(m_order.size())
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
        if (m_at >= kAhead)
            Instance_PrefetchHot(m_order[m_at - kAhead]);
        return m_order[m_at];
    }

private:
    static constexpr size_t kAhead = 8;
    ActiveInstanceList& m_list;
    const std::vector<CInstance*>& m_order;
    uint64_t m_changes;
    size_t m_at;  ///< index of the instance handed out last
};
