// Contacts turned into collision events: the listener records them on the
// world's contact stack during the sub-steps, the dispatch pops the stack
// after the write-back and raises the collision event on both instances.
#include "physics/contacts.h"

#include "core/console.h"
#include "physics/physics_hooks.h"
#include "physics/physics_world.h"

void CKinetContactListener::BeginContact(b2Contact* contact)
{
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        m_world->RecordContact(contact);
}

void CKinetContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_world->RecordContact(contact); }

bool CKinetContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    int16_t groupA = fixtureA->GetFilterData().groupIndex;
    int16_t groupB = fixtureB->GetFilterData().groupIndex;
    if (groupA == groupB && groupA != 0)
        return groupA > 0;
    uintptr_t a = fixtureA->GetUserData().pointer, b = fixtureB->GetUserData().pointer;
    return (Physics_FilterMask(a) & Physics_FilterCategory(b)) != 0 &&
           (Physics_FilterMask(b) & Physics_FilterCategory(a)) != 0;
}

void ContactRecord::AddManifold(const b2Manifold& manifold, const b2WorldManifold& world)
{
    if (manifoldCount >= CONTACT_MANIFOLDS_MAX) {
        DebugConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    manifolds[manifoldCount] = manifold;
    worldManifolds[manifoldCount].normal = world.normal;
    worldManifolds[manifoldCount].points[0] = world.points[0];
    worldManifolds[manifoldCount].points[1] = world.points[1];
    ++manifoldCount;
}

int32_t ContactRecord::PointCount() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < manifoldCount; ++i)
        n += manifolds[i].pointCount;
    return n;
}

void CPhysicsWorld::RecordContact(b2Contact* contact)
{
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    // The pair's record, found through the index instead of a scan of the
    // stack (a settling pile reports hundreds of pairs a step).
    std::pair<const b2Fixture*, const b2Fixture*> key(a < b ? a : b, a < b ? b : a);
    auto found = m_contactIndex.find(key);
    if (found != m_contactIndex.end()) {
        m_contacts[found->second].AddManifold(*contact->GetManifold(), world);
        return;
    }
    m_contactIndex.emplace(key, m_contacts.size());
    if (m_contacts.size() == m_contacts.capacity())
        m_contacts.reserve(m_contacts.capacity() + 10);
    ContactRecord record;
    record.fixtureA = a;
    record.fixtureB = b;
    record.AddManifold(*contact->GetManifold(), world);
    m_contacts.push_back(record);
}

const ContactRecord* CPhysicsWorld::ContactAt(int32_t index) const
{
    return index >= 0 && index < ContactCount() ? &m_contacts[static_cast<size_t>(index)] : nullptr;
}

void CPhysicsWorld::DispatchCollisions()
{
    m_contactIndex.clear();
    while (!m_contacts.empty()) {
        m_current = m_contacts.back();
        m_contacts.pop_back();
        if (m_current.fixtureA == nullptr || m_current.fixtureB == nullptr)
            continue;
        m_hasCurrent = true;
        CInstanceBase* a = Physics_BodyInstance(m_current.fixtureA->GetBody());
        CInstanceBase* b = Physics_BodyInstance(m_current.fixtureB->GetBody());
        if (a != nullptr && b != nullptr && g_PhysicsHooks.collisionEvent != nullptr) {
            // Both instances get their event even when the first one removed
            // a fixture or a body: the queries then find no current contact.
            g_PhysicsHooks.collisionEvent(a, b);
            g_PhysicsHooks.collisionEvent(b, a);
        }
        m_hasCurrent = false;
    }
}

void CPhysicsWorld::ClearContactFixture(const b2Fixture* fixture)
{
    for (ContactRecord& record : m_contacts) {
        if (record.fixtureA == fixture)
            record.fixtureA = nullptr;
        if (record.fixtureB == fixture)
            record.fixtureB = nullptr;
    }
    if (m_current.fixtureA == fixture)
        m_current.fixtureA = nullptr;
    if (m_current.fixtureB == fixture)
        m_current.fixtureB = nullptr;
}

const ContactRecord* CPhysicsWorld::GetCurrentContact(const CInstanceBase* instance) const
{
    if (!m_hasCurrent || m_current.fixtureA == nullptr || m_current.fixtureB == nullptr)
        return nullptr;
    if (Physics_BodyInstance(m_current.fixtureA->GetBody()) == instance ||
        Physics_BodyInstance(m_current.fixtureB->GetBody()) == instance)
        return &m_current;
    return nullptr;
}

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstanceBase* instance) const
{
    const ContactRecord* record = GetCurrentContact(instance);
    return record != nullptr ? record->PointCount() : 0;
}

namespace {

// The manifold holding point n and the point's place in it; false past the end.
bool FindPoint(const ContactRecord* record, int32_t n, int32_t* manifold, int32_t* point)
{
    if (record == nullptr || n < 0)
        return false;
    int32_t before = 0;
    for (int32_t i = 0; i < record->manifoldCount; ++i) {
        if (before + record->manifolds[i].pointCount > n) {
            *manifold = i;
            *point = n - before;
            return true;
        }
        before += record->manifolds[i].pointCount;
    }
    return false;
}

}  // namespace

bool CPhysicsWorld::GetCollisionPoint(const CInstanceBase* instance, int32_t n, float* x, float* y) const
{
    int32_t m = 0, p = 0;
    const ContactRecord* record = GetCurrentContact(instance);
    if (!FindPoint(record, n, &m, &p))
        return false;
    float inverse = 1.0f / scale;
    *x = record->worldManifolds[m].points[p].x * inverse;
    *y = record->worldManifolds[m].points[p].y * inverse;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstanceBase* instance, int32_t n, float* x, float* y) const
{
    int32_t m = 0, p = 0;
    const ContactRecord* record = GetCurrentContact(instance);
    if (!FindPoint(record, n, &m, &p))
        return false;
    *x = record->worldManifolds[m].normal.x;
    *y = record->worldManifolds[m].normal.y;
    return true;
}
