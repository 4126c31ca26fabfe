/*
 * Collects the contact manifolds of a step by fixture pair and turns them into world points on
 * request. Adding a contact finds or makes the pair's record through a hash table, then chains the
 * manifold to that record by its index in a shared pool. Popping shortens only the record list and
 * leaves table and pool alone, so a step's contacts are all added before the first is popped, and
 * the list is cleared before the next step adds more.
 */
#include "physics/contact_list.h"

#include "core/console.h"

namespace {

// The two addresses are not interchangeable, so callers must pass the lower one first. The final
// shift folds high bits into the low ones, the only bits the table mask keeps.
size_t PairHash(const b2Fixture* low, const b2Fixture* high)
{
    uint64_t a = reinterpret_cast<uintptr_t>(low), b = reinterpret_cast<uintptr_t>(high);
    uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h ^ (h >> 31));
}

}  // namespace

void CContactList::Clear()
{
    // The slots are emptied but the table keeps its size, so a later step with as many pairs need
    // not grow it again.
    for (Slot& slot : m_slots)
        slot = Slot();
    m_records.clear();
    m_manifolds.clear();
}

const ContactRecord* CContactList::At(int32_t index) const
{
    return index >= 0 && index < Count() ? &m_records[static_cast<size_t>(index)] : nullptr;
}

void CContactList::Grow()
{
    // Starting at 64 and doubling keeps the size a power of two, which lets & mask stand in for a
    // modulo.
    m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, Slot());
    const size_t mask = m_slots.size() - 1;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const ContactRecord& r = m_records[i];
        const b2Fixture* low = r.fixtureA < r.fixtureB ? r.fixtureA : r.fixtureB;
        const b2Fixture* high = r.fixtureA < r.fixtureB ? r.fixtureB : r.fixtureA;
        size_t at = PairHash(low, high) & mask;
        while (m_slots[at].record >= 0)
            at = (at + 1) & mask;
        m_slots[at] = Slot{low, high, static_cast<int32_t>(i)};
    }
}

ContactRecord& CContactList::RecordFor(b2Fixture* a, b2Fixture* b)
{
    // With 64 slots, the 33rd record gives 33 * 2 = 66 and doubles the table first. The slots kept
    // free guarantee that the probe loop below ends. Growing must come before the mask is taken.
    if ((m_records.size() + 1) * 2 > m_slots.size())
        Grow();
    const b2Fixture* low = a < b ? a : b;
    const b2Fixture* high = a < b ? b : a;
    const size_t mask = m_slots.size() - 1;
    size_t at = PairHash(low, high) & mask;
    while (m_slots[at].record >= 0) {
        if (m_slots[at].low == low && m_slots[at].high == high)
            return m_records[static_cast<size_t>(m_slots[at].record)];
        at = (at + 1) & mask;
    }
    m_slots[at] = Slot{low, high, static_cast<int32_t>(m_records.size())};
    ContactRecord& record = m_records.emplace_back();
    // The record keeps the contact's own order, not the address order, because the manifold and
    // its transforms are tied to A and B.
    record.fixtureA = a;
    record.fixtureB = b;
    return record;
}

void CContactList::Add(b2Contact* contact)
{
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    ContactRecord& record = RecordFor(a, b);
    if (record.manifoldCount >= CONTACT_MANIFOLDS_MAX) {
        DebugConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    const int32_t index = static_cast<int32_t>(m_manifolds.size());
    ContactManifold& m = m_manifolds.emplace_back();
    // Copied together with the transforms because the bodies may move on in later sub-steps.
    m.manifold = *contact->GetManifold();
    m.transformA = a->GetBody()->GetTransform();
    m.transformB = b->GetBody()->GetTransform();
    m.radiusA = a->GetShape()->m_radius;
    m.radiusB = b->GetShape()->m_radius;
    // Links are indexes because the pool may move as it grows. For manifolds at 0 and 4, first is
    // 0, the next of 0 is 4 and last is 4.
    if (record.last >= 0)
        m_manifolds[static_cast<size_t>(record.last)].next = index;
    else
        record.first = index;
    record.last = index;
    ++record.manifoldCount;
    record.pointCount += m.manifold.pointCount;
}

bool CContactList::Pop(ContactRecord* out)
{
    if (m_records.empty())
        return false;
    *out = m_records.back();
    m_records.pop_back();
    return true;
}

void CContactList::ForgetFixture(const b2Fixture* fixture)
{
    for (ContactRecord& record : m_records) {
        if (record.fixtureA == fixture)
            record.fixtureA = nullptr;
        if (record.fixtureB == fixture)
            record.fixtureB = nullptr;
    }
}

bool CContactList::Point(const ContactRecord& record, int32_t n, b2Vec2* point, b2Vec2* normal) const
{
    // A negative n would pass the comparison below and index before the points array.
    if (n < 0)
        return false;
    for (int32_t at = record.first; at >= 0; at = m_manifolds[static_cast<size_t>(at)].next) {
        const ContactManifold& m = m_manifolds[static_cast<size_t>(at)];
        if (n < m.manifold.pointCount) {
            b2WorldManifold world;
            world.Initialize(&m.manifold, m.transformA, m.radiusA, m.transformB, m.radiusB);
            *point = world.points[n];
            *normal = world.normal;
            return true;
        }
        // Makes n relative to the next manifold: with 2 and then 1 points, n = 2 becomes 0 and
        // picks the second manifold's only point.
        n -= m.manifold.pointCount;
    }
    return false;
}
