// An object's instance list: insertion order, constant-time append and removal.
#include "world/instance_list.h"

#include <cstdint>

namespace {
// Packing waits for this many empty slots, so small lists never pack.
constexpr size_t kPackThreshold = 64;
}  // namespace

void CInstanceList::Append(CInstance* instance)
{
    auto [it, added] = m_where.try_emplace(instance, Where{m_slots.size(), 1});
    if (!added)
        ++it->second.count;
    m_slots.push_back(instance);
    ++m_live;
}

bool CInstanceList::Remove(CInstance* instance)
{
    auto it = m_where.find(instance);
    if (it == m_where.end())
        return false;
    Where& where = it->second;
    m_slots[where.first] = nullptr;
    --m_live;
    if (--where.count == 0) {
        m_where.erase(it);
    } else {
        // The same instance listed twice: the next occurrence becomes the first.
        size_t k = where.first + 1;
        while (m_slots[k] != instance)
            ++k;
        where.first = k;
    }
    size_t holes = m_slots.size() - m_live;
    if (holes >= kPackThreshold && holes > m_live)
        Pack();
    return true;
}

size_t CInstanceList::SlotOf(const CInstance* instance, uint32_t* occurrences) const
{
    auto it = m_where.find(instance);
    *occurrences = it == m_where.end() ? 0 : it->second.count;
    return it == m_where.end() ? SIZE_MAX : it->second.first;
}

void CInstanceList::Clear()
{
    ++m_generation;
    m_slots.clear();
    m_where.clear();
    m_live = 0;
}

std::vector<CInstance*> CInstanceList::Instances() const
{
    std::vector<CInstance*> out;
    out.reserve(m_live);
    for (CInstance* instance : *this)
        out.push_back(instance);
    return out;
}

void CInstanceList::Pack()
{
    ++m_generation;
    size_t out = 0;
    for (CInstance* instance : m_slots)
        if (instance != nullptr)
            m_slots[out++] = instance;
    m_slots.resize(out);
    // Walking backwards leaves each instance's lowest slot as its first.
    for (size_t k = out; k-- > 0;)
        m_where[m_slots[k]].first = k;
}
