// Binding fixture definitions to instances, destroying bodies and the
// overlap test.
#include <string>

#include "physics/fixture.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "script/variable_access.h"

// Gives the fixture to the instance's existing body, or creates a body first when it has none.
// Returns the id from AddFixture, or -1 when the shape is missing or refused.
int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* fixture, CInstanceBase* instance, float offsetX, float offsetY)
{
    std::string error;
    bool fatal = false;
    // A chain may come without a shape at this point; its shape is read only after FinaliseShape
    // has run.
    if (fixture->Shape() == nullptr && fixture->Kind() != FixtureShape::Chain) {
        error = std::string("No fixture shape data present for ") + World_ObjectGetName(instance->objectIndex) + "\n";
        Error_Show(error.c_str(), true);
        return -1;
    }
    // A shape Box2D would stop on is refused before it gets there.
    if (!fixture->FinaliseShape(instance, &error, &fatal)) {
        Error_Report(error.c_str(), fatal);
        return -1;
    }
    int32_t category = CategoryForObject(instance->objectIndex);
    const CollisionCategory* c = category >= 0 ? &m_categories[category] : nullptr;
    // Works on a copy, so the shape pointer and the filter of this one object do not end up in the
    // definition, which can be bound again to other instances.
    b2FixtureDef def = fixture->def;
    def.shape = fixture->Shape();
    def.userData.pointer = c != nullptr ? Physics_PackFilter(c->categoryBits, c->maskBits) : 0;

    // With a body already there, only the fixture is added: the offsets, damping and body type
    // below are not applied again.
    if (CPhysicsObject* object = Physics_ObjectOf(instance)) {
        return object->AddFixture(object->body->CreateFixture(&def));
    }

    b2BodyDef body;
    // Density decides first: any value above 0 gives a dynamic body even if the kinematic flag is
    // set. The flag counts only at density 0, where the choice is kinematic or static.
    body.type = fixture->def.density > 0.0f ? b2_dynamicBody : (fixture->kinematic ? b2_kinematicBody : b2_staticBody);
    // + 0 turns the -0 of an unrotated instance into 0.
    body.angle = static_cast<float>(-static_cast<double>(instance->imageAngle) * PHYSICS_PI / 180.0) + 0.0f;
    // The offset is turned with the body before it is subtracted, and the result is scaled to
    // physics units. With x = 100, r.x = 10 and a scale of 0.1 the body sits at (100 - 10) * 0.1 =
    // 9.
    b2Vec2 r = RotateOffset(body.angle, b2Vec2(offsetX, offsetY));
    body.position.Set((instance->x - r.x) * scale, (instance->y - r.y) * scale);
    body.linearDamping = fixture->linearDamping;
    body.angularDamping = fixture->angularDamping;
    body.awake = fixture->awake;
    body.allowSleep = true;
    body.enabled = true;
    body.fixedRotation = false;
    body.bullet = false;
    body.gravityScale = 1.0f;
    body.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    b2Body* created = m_world->CreateBody(&body);
    // Box2D clones the shape here, so the body does not depend on the fixture definition staying
    // alive.
    b2Fixture* first = created->CreateFixture(&def);
    auto* object = new CPhysicsObject(this, created, category, offsetX, offsetY);
    instance->physicsObject = object;
    int32_t id = object->AddFixture(first);
    ApplyCategoryFilters();
    return id;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    if (object == nullptr || object->body == nullptr)
        return;
    // Joint records go first (gear joints before the joints they use), then
    // every reference the contact stack holds to the body's fixtures.
    DeleteBodyJoints(object->body);
    // This has to happen while the fixtures still exist, since destroying the body frees them.
    for (b2Fixture* f = object->body->GetFixtureList(); f != nullptr; f = f->GetNext())
        ClearContactFixture(f);
    m_world->DestroyBody(object->body);
    // Clearing the pointer makes a second call return early, and the list is emptied because its
    // fixtures are gone. The object itself stays; Remove deletes it.
    object->body = nullptr;
    object->fixtures.clear();
}

void CPhysicsWorld::Remove(CInstanceBase* instance)
{
    auto* object = static_cast<CPhysicsObject*>(instance->physicsObject);
    if (object == nullptr)
        return;
    DestroyBody(object);
    delete object;
    instance->physicsObject = nullptr;
}

// Tests a as if it stood at the given position and angle, without moving its body, against b where
// it is now. The values go straight into the transform, so they are in physics units and radians.
bool CPhysicsWorld::TestOverlap(CInstanceBase* a, CInstanceBase* b, float x, float y, float angle)
{
    CPhysicsObject* oa = Physics_ObjectOf(a);
    CPhysicsObject* ob = Physics_ObjectOf(b);
    if (oa == nullptr || ob == nullptr)
        return false;
    b2Transform at(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& bt = ob->body->GetTransform();
    // Tries each pair of fixtures and stops at the first overlap; a body without fixtures overlaps
    // nothing.
    for (b2Fixture* fa = oa->body->GetFixtureList(); fa != nullptr; fa = fa->GetNext())
        for (b2Fixture* fb = ob->body->GetFixtureList(); fb != nullptr; fb = fb->GetNext())
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, at, bt))
                return true;
    return false;
}
