// The contacts of one world step, as the world model pulls them after the
// step: the contact listener appends every solved contact (and every sensor
// pair that begins to touch), one record per fixture pair in the order the
// pairs first touched, holding each manifold of the step; the world model
// then takes the records from the most recent back and raises a collision
// event for each. A record is small and its manifolds sit in one pool, so a
// settling pile of a thousand bodies costs a few copies per contact.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

/// Manifolds kept per fixture pair and step.
constexpr int32_t CONTACT_MANIFOLDS_MAX = 8;

/// One manifold as the contact had it, with what turns it into world points
/// (the bodies' transforms then and the shapes' radii, in the contact's order).
struct ContactManifold {
    b2Manifold manifold;
    b2Transform transformA, transformB;
    float radiusA = 0.0f, radiusB = 0.0f;
    int32_t next = -1;  ///< the pair's next manifold in the pool, or -1
};

/// All contacts of one fixture pair during one step.
struct ContactRecord {
    b2Fixture* fixtureA = nullptr;  ///< cleared when the fixture is destroyed
    b2Fixture* fixtureB = nullptr;
    int32_t manifoldCount = 0;
    int32_t pointCount = 0;  ///< points of all its manifolds
    int32_t first = -1, last = -1;  ///< its manifolds in the pool
};

class CContactList {
public:
    /// Forgets the step's contacts (a new step begins).
    void Clear();
    /// Files the contact's current manifold under its fixture pair; a ninth
    /// manifold of a pair is dropped with a warning.
    void Add(b2Contact* contact);
    int32_t Count() const { return static_cast<int32_t>(m_records.size()); }
    const ContactRecord* At(int32_t index) const;
    /// Takes the most recent record off the list; false when none is left.
    /// Its manifolds stay readable until the next Clear.
    bool Pop(ContactRecord* out);
    /// Forgets every reference to a fixture about to be destroyed.
    void ForgetFixture(const b2Fixture* fixture);
    /// Point n of a record (over all its manifolds) in metres with its
    /// normal; false when n is not one of its points.
    bool Point(const ContactRecord& record, int32_t n, b2Vec2* point, b2Vec2* normal) const;

private:
    /// The record of a fixture pair, made at the end of the list when new.
    ContactRecord& RecordFor(b2Fixture* a, b2Fixture* b);
    void Grow();

    struct Slot {
        const b2Fixture* low = nullptr;
        const b2Fixture* high = nullptr;
        int32_t record = -1;
    };
    std::vector<ContactRecord> m_records;
    std::vector<ContactManifold> m_manifolds;
    /// Open-addressed index of the records by fixture pair (lower address
    /// first); a power of two in size, at most half full.
    std::vector<Slot> m_slots;
};
