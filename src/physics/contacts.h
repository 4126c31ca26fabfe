// Box2D callbacks of a world: the contact listener that files contacts on
// the world's contact list for collision events and the contact filter that applies the 32 collision
// categories and the group index.
#pragma once

#include <box2d/box2d.h>

class CContactList;

class CKinetContactListener : public b2ContactListener {
public:
    explicit CKinetContactListener(CContactList* contacts) : m_contacts(contacts) {}
    /// Sensor pairs are recorded when they begin to touch.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    /// Solid pairs are recorded each time they are solved.
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CContactList* m_contacts;
};

class CKinetContactFilter : public b2ContactFilter {
public:
    /// Equal non-zero groups: collide when positive. Otherwise each fixture's
    /// mask must hold a bit of the other's category.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
