// Contacts for collision events: the listener files them on the world's
// contact list during the sub-steps; after the step the world model pulls
// them one by one, each the current contact of the queries while its two
// collision events run.
#include "physics/contacts.h"

#include "physics/physics_world.h"

void CKinetContactListener::BeginContact(b2Contact* contact)
{
    // Box2D does not solve sensor contacts, so PostSolve is not called for them and they are filed
    // here. Other contacts are left to PostSolve, which avoids filing them twice.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
        m_contacts->Add(contact);
}

void CKinetContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_contacts->Add(contact); }

bool CKinetContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    int16_t groupA = fixtureA->GetFilterData().groupIndex;
    int16_t groupB = fixtureB->GetFilterData().groupIndex;
    // A shared non-zero group overrides the masks: 2 and 2 collide, -2 and -2 do not. Groups 0 and
    // 0, or 1 and 2, go on to the masks.
    if (groupA == groupB && groupA != 0)
        return groupA > 0;
    // The bits come from the user data because Box2D 2.4's own category and mask fields hold only
    // 16 bits, too few for 32 categories.
    uintptr_t a = fixtureA->GetUserData().pointer, b = fixtureB->GetUserData().pointer;
    return (Physics_FilterMask(a) & Physics_FilterCategory(b)) != 0 &&
           (Physics_FilterMask(b) & Physics_FilterCategory(a)) != 0;
}

bool CPhysicsWorld::NextCollision(CInstanceBase** a, CInstanceBase** b)
{
    // Cleared first so that the contact queries answer nothing once the last collision has been
    // handled.
    m_hasCurrent = false;
    while (m_contacts.Pop(&m_current)) {
        // A fixture destroyed since the step, for example during an earlier event, has been set to
        // null here, and its record is skipped.
        if (m_current.fixtureA == nullptr || m_current.fixtureB == nullptr)
            continue;
        *a = Physics_BodyInstance(m_current.fixtureA->GetBody());
        *b = Physics_BodyInstance(m_current.fixtureB->GetBody());
        if (*a != nullptr && *b != nullptr) {
            m_hasCurrent = true;
            return true;
        }
    }
    return false;
}

// Must run before the fixture is freed. m_current is a copy taken off the list, so ForgetFixture
// does not reach it and it is cleared separately.
void CPhysicsWorld::ClearContactFixture(const b2Fixture* fixture)
{
    m_contacts.ForgetFixture(fixture);
    if (m_current.fixtureA == fixture)
        m_current.fixtureA = nullptr;
    if (m_current.fixtureB == fixture)
        m_current.fixtureB = nullptr;
}

const ContactRecord* CPhysicsWorld::GetCurrentContact(const CInstanceBase* instance) const
{
    // If the first of the two events destroys a fixture, queries in the second one find no contact
    // instead of following a dead pointer.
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
    return record != nullptr ? record->pointCount : 0;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstanceBase* instance, int32_t n, float* x, float* y) const
{
    const ContactRecord* record = GetCurrentContact(instance);
    b2Vec2 point, normal;
    if (record == nullptr || !m_contacts.Point(*record, n, &point, &normal))
        return false;
    // Turns metres into room units: with a scale of 0.1, a point at 2 metres is answered as about
    // 20.
    float inverse = 1.0f / scale;
    *x = point.x * inverse;
    *y = point.y * inverse;
    return true;
}

// The normal is a direction, so no scale is applied. It points from fixture A to fixture B and is
// not turned round for the instance that asks.
bool CPhysicsWorld::GetCollisionNormal(const CInstanceBase* instance, int32_t n, float* x, float* y) const
{
    const ContactRecord* record = GetCurrentContact(instance);
    b2Vec2 point, normal;
    if (record == nullptr || !m_contacts.Point(*record, n, &point, &normal))
        return false;
    *x = normal.x;
    *y = normal.y;
    return true;
}
