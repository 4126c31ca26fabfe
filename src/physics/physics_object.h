// The body of one instance: its Box2D body, the offset it was bound with,
// the position of the previous step, its collision category and the fixtures
// bound to it, numbered 0, 1, 2 ... per body.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>

class CPhysicsWorld;

class CPhysicsObject {
public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY);

    /// Files a fixture under the next bound-fixture id and returns the id.
    int32_t AddFixture(b2Fixture* fixture);
    b2Fixture* FindFixture(int32_t id) const;

    /// Wakes a sleeping body (sleep time reset); an awake body is left alone.
    void Wake();
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degrees);
    void ApplyForce(b2Vec2 point, b2Vec2 force);
    void ApplyImpulse(b2Vec2 point, b2Vec2 impulse);
    void ApplyLocalForce(b2Vec2 point, b2Vec2 force);
    void ApplyLocalImpulse(b2Vec2 point, b2Vec2 impulse);
    void ApplyTorque(float torque);
    void ApplyAngularImpulse(float impulse);
    void SetMassProperties(float mass, float centreX, float centreY, float inertia);
    float GetFriction(int32_t id) const;
    float GetDensity(int32_t id) const;
    float GetRestitution(int32_t id) const;
    void SetFriction(int32_t id, float value);
    void SetDensity(int32_t id, float value);
    void SetRestitution(int32_t id, float value);
    bool RemoveFixture(int32_t id);
    void DrawDebug(float inverseScale) const;

    b2Body* body;
    CPhysicsWorld* world;  ///< the world that owns the body
    float offsetX, offsetY;
    float previousX, previousY;
    int32_t category;
    int32_t nextFixtureId = 0;
    std::map<int32_t, b2Fixture*> fixtures;
};

class CInstanceBase;
/// The instance's body, or null.
CPhysicsObject* Physics_ObjectOf(const CInstanceBase* instance);
/// Destroys an instance's body in its own world and clears the field
/// (instance destruction, object change, rebuilding).
void Physics_DestroyInstanceBody(CInstanceBase* instance);
