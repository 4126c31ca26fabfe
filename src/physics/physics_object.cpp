// One instance's body: its Box2D body, bind offset, previous position, category and fixtures.
#include "physics/physics_object.h"

#include <cmath>

#include "physics/physics_world.h"
#include "script/object_base.h"

// Wraps one instance's Box2D body and works directly in metres, with angles taken in degrees. The
// constructor takes the previous position from the body, so it must already be placed. Fixtures
// are filed under per-body ids, and the property getters and setters look them up there: an
// unknown id reads as 0 and ignores writes. Forces and impulses act on dynamic bodies only.
// Destruction goes through the owning world, which removes the instance's body.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* owner, b2Body* b, int32_t cat, float ox, float oy)
    : body(b), world(owner), offsetX(ox), offsetY(oy), category(cat)
{
    previousX = b->GetPosition().x;
    previousY = b->GetPosition().y;
}

CPhysicsObject* Physics_ObjectOf(const CInstanceBase* instance)
{
    return instance != nullptr ? static_cast<CPhysicsObject*>(instance->physicsObject) : nullptr;
}

void Physics_DestroyInstanceBody(CInstanceBase* instance)
{
    CPhysicsObject* object = Physics_ObjectOf(instance);
    if (object == nullptr)
        return;
    // The world comes from the object itself, so the body is removed correctly even when another
    // world is current.
    object->world->Remove(instance);
}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture)
{
    // The number is used up even if the fixture isn't on this body, in which case nothing is filed
    // and a lookup gives null. Removed ids don't come back, since the counter only grows.
    int32_t id = nextFixtureId++;
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        if (f == fixture) {
            fixtures[id] = fixture;
            break;
        }
    }
    return id;
}

b2Fixture* CPhysicsObject::FindFixture(int32_t id) const
{
    auto it = fixtures.find(id);
    return it != fixtures.end() ? it->second : nullptr;
}

void CPhysicsObject::Wake()
{
    if (!body->IsAwake())
        body->SetAwake(true);
}

void CPhysicsObject::SetPosition(float x, float y)
{
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    Wake();
}

void CPhysicsObject::SetRotation(float degrees)
{
    body->SetTransform(body->GetPosition(), static_cast<float>(degrees * PHYSICS_PI / 180.0));
    Wake();
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    bool moving = vx != 0.0f || vy != 0.0f;
    // Box2D ignores velocity on static bodies, so a nonzero one first turns the body kinematic. It
    // stays kinematic when the velocity is later set to zero.
    if (moving && body->GetType() == b2_staticBody)
        body->SetType(b2_kinematicBody);
    if (body->GetType() != b2_staticBody) {
        if (moving)
            Wake();
        body->SetLinearVelocity(b2Vec2(vx, vy));
    }
    Wake();
}

void CPhysicsObject::SetAngularVelocity(float degrees)
{
    // Unlike a linear velocity, a spin doesn't change the body's type: a static body stays static
    // and keeps no angular velocity.
    if (body->GetType() != b2_staticBody) {
        float w = static_cast<float>(degrees * PHYSICS_PI / 180.0);
        if (w != 0.0f)
            Wake();
        body->SetAngularVelocity(w);
    }
    Wake();
}

void CPhysicsObject::ApplyForce(b2Vec2 point, b2Vec2 force)
{
    // Box2D takes the force before the point, the reverse of this method's order; the final true
    // wakes a sleeping body.
    if (body->GetType() == b2_dynamicBody)
        body->ApplyForce(force, point, true);
}

void CPhysicsObject::ApplyImpulse(b2Vec2 point, b2Vec2 impulse)
{
    if (body->GetType() == b2_dynamicBody)
        body->ApplyLinearImpulse(impulse, point, true);
}

void CPhysicsObject::ApplyLocalForce(b2Vec2 point, b2Vec2 force)
{
    // The point is rotated and moved with the body, but the force is only rotated. On a body
    // turned 90 degrees, a local force of (1,0) acts as (0,1).
    if (body->GetType() == b2_dynamicBody)
        ApplyForce(body->GetWorldPoint(point), body->GetWorldVector(force));
}

void CPhysicsObject::ApplyLocalImpulse(b2Vec2 point, b2Vec2 impulse)
{
    if (body->GetType() == b2_dynamicBody)
        ApplyImpulse(body->GetWorldPoint(point), body->GetWorldVector(impulse));
}

void CPhysicsObject::ApplyTorque(float torque)
{
    if (body->GetType() == b2_dynamicBody)
        body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (body->GetType() == b2_dynamicBody)
        body->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::SetMassProperties(float mass, float centreX, float centreY, float inertia)
{
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    // Box2D requires the inertia about the centre of mass to stay positive
    // (it stops on anything else): such a value gives no rotational inertia.
    float effectiveMass = mass > 0.0f ? mass : 1.0f;
    // Box2D reads the inertia about the body origin and subtracts mass times the squared centre
    // distance. With mass 2, centre (1,0) and inertia 1.5 that leaves -0.5, so zero is passed
    // instead. A mass of zero or less counts as 1, as in Box2D.
    if (inertia > 0.0f && !body->IsFixedRotation() && inertia - effectiveMass * b2Dot(data.center, data.center) <= 0.0f)
        data.I = 0.0f;
    body->SetMassData(&data);
}

float CPhysicsObject::GetFriction(int32_t id) const
{
    b2Fixture* f = FindFixture(id);
    return f != nullptr ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetDensity(int32_t id) const
{
    b2Fixture* f = FindFixture(id);
    return f != nullptr ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t id) const
{
    b2Fixture* f = FindFixture(id);
    return f != nullptr ? f->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetFriction(int32_t id, float value)
{
    if (b2Fixture* f = FindFixture(id))
        f->SetFriction(value);
}

void CPhysicsObject::SetDensity(int32_t id, float value)
{
    if (b2Fixture* f = FindFixture(id)) {
        // A negative density would fail Box2D's own check.
        f->SetDensity(value < 0.0f ? 0.0f : value);
        // Changing a density doesn't update the mass by itself. The reset recomputes it from all
        // fixtures, which also overwrites values given through SetMassProperties.
        body->ResetMassData();
    }
}

void CPhysicsObject::SetRestitution(int32_t id, float value)
{
    if (b2Fixture* f = FindFixture(id))
        f->SetRestitution(value);
}

bool CPhysicsObject::RemoveFixture(int32_t id)
{
    auto it = fixtures.find(id);
    if (it == fixtures.end() || it->second == nullptr)
        return false;
    // The world's contact records must let go of the fixture while its pointer is still valid; the
    // map entry goes last because the iterator supplies that pointer.
    world->ClearContactFixture(it->second);
    body->DestroyFixture(it->second);
    fixtures.erase(it);
    return true;
}
