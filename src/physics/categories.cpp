// The 32 collision categories of a world: an object gets a category bit the
// first time one of its instances is bound, and each category's mask holds
// the bits of the categories of its collision partners. A family of objects
// with the same number of partners shares its ancestor's bit.
#include <cstdio>
#include <utility>
#include <vector>

#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "script/variable_access.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> Pairs()
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    g_PhysicsHooks.collisionPairs(&pairs);
    return pairs;
}

// For the pair (3, 7), object 3 gets 7 and object 7 gets 3; a pair (3, 3) gives object 3 itself.
// Repeated pairs are kept and so count towards the partner number that ResolveCategoryObject
// compares.
std::vector<int32_t> Partners(const std::vector<std::pair<int32_t, int32_t>>& pairs, int32_t object)
{
    std::vector<int32_t> partners;
    for (const auto& [a, b] : pairs) {
        int32_t partner = a == object ? b : (b == object ? a : -1);
        if (partner != -1)
            partners.push_back(partner);
    }
    return partners;
}

int32_t ObjectParent(int32_t object) { return g_WorldHooks.objectParent(object); }

}  // namespace

int32_t CPhysicsWorld::CategoryForObject(int32_t objectIndex)
{
    std::vector<std::pair<int32_t, int32_t>> pairs = Pairs();
    std::vector<int32_t> partners = Partners(pairs, objectIndex);
    // Leaving before AssignCategory keeps an object without partners from using up one of the
    // limited categories.
    if (partners.empty())
        return -1;
    // The entry may belong to an ancestor, but the partners linked below are still those of
    // objectIndex.
    int32_t owner = ResolveCategoryObject(objectIndex, static_cast<int32_t>(partners.size()));
    int32_t entry = AssignCategory(owner);
    if (entry < 0)
        return -1;
    // Both masks are updated because the contact filter requires each side to accept the other. If
    // the owner has entry 0 (bit 1) and the partner entry 3 (bit 8), the first mask gains 8 and
    // the second gains 1. A partner without an entry under its own index adds nothing in this
    // pass.
    for (int32_t partner : partners) {
        for (CollisionCategory& other : m_categories) {
            if (other.objectIndex != partner)
                continue;
            m_categories[entry].maskBits |= other.categoryBits;
            other.maskBits |= m_categories[entry].categoryBits;
        }
    }
    return entry;
}

// Climbs while the parent has the same number of partners; only the numbers are compared. If
// object 9 and its parent 5 have two partners each and the grandparent 1 has three, the result is
// 5.
int32_t CPhysicsWorld::ResolveCategoryObject(int32_t objectIndex, int32_t partnerCount)
{
    std::vector<std::pair<int32_t, int32_t>> pairs = Pairs();
    int32_t owner = objectIndex;
    // The walk is bounded: a parent chain longer than the object table is a loop.
    for (int guard = 0; guard < 100000; ++guard) {
        int32_t parent = ObjectParent(owner);
        if (parent < 0 || !World_ObjectExists(parent))
            break;
        if (static_cast<int32_t>(Partners(pairs, parent).size()) != partnerCount)
            break;
        owner = parent;
    }
    return owner;
}

// Free entries hold -1, so objectIndex must be a real object index; passing -1 would match a free
// entry.
int32_t CPhysicsWorld::FindCategory(int32_t objectIndex) const
{
    for (int32_t i = 0; i < PHYSICS_CATEGORY_COUNT; ++i)
        if (m_categories[i].objectIndex == objectIndex)
            return i;
    return -1;
}

int32_t CPhysicsWorld::AssignCategory(int32_t objectIndex)
{
    // Looking for an existing entry first gives each object at most one category, and its bit
    // stays the same on later calls.
    int32_t found = FindCategory(objectIndex);
    if (found >= 0)
        return found;
    for (int32_t i = 0; i < PHYSICS_CATEGORY_COUNT; ++i) {
        if (m_categories[i].objectIndex != -1)
            continue;
        m_categories[i].objectIndex = objectIndex;
        // The bit follows from the entry index: entry 5 gets 32. The unsigned 1u keeps the shift
        // valid up to entry 31.
        m_categories[i].categoryBits = 1u << i;
        m_categories[i].maskBits = 0;
        return i;
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
                  "overheads where possible.",
                  World_ObjectGetName(objectIndex));
    Error_Report(text, false);
    return -1;
}

// Brings fixtures up to date with the masks, which can grow after a fixture was made because a new
// category also adds its bit to its partners' masks.
void CPhysicsWorld::ApplyCategoryFilters()
{
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CPhysicsObject* object = Physics_ObjectOf(Physics_BodyInstance(body));
        if (object == nullptr || object->category < 0)
            continue;
        const CollisionCategory& c = m_categories[object->category];
        uintptr_t packed = Physics_PackFilter(c.categoryBits, c.maskBits);
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            // An unchanged fixture is skipped to spare Box2D the work of filtering its contacts
            // again.
            if (f->GetUserData().pointer == packed)
                continue;
            f->GetUserData().pointer = packed;
            // Box2D does not notice changes to user data; Refilter makes it ask the contact filter
            // again about existing contacts.
            f->Refilter();
        }
    }
}
