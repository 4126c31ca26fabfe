// Joint records: ids that map to Box2D joints, the selector-based values and
// the creators of every joint kind. Ids start at 1 and are never reused.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;
class CInstanceBase;

/// Joint kinds as scripts see them (Box2D's numbering; rope is ours, built
/// from a distance joint with a maximum length).
enum class PhysicsJointKind : int32_t {
    Revolute = 1,
    Prismatic = 2,
    Distance = 3,
    Pulley = 4,
    Gear = 6,
    Wheel = 7,
    Weld = 8,
    Friction = 9,
    Rope = 10,
};

class CPhysicsJoint {
public:
    float GetValue(int32_t selector) const;
    void SetValue(int32_t selector, float value);
    void EnableMotor(bool on);
    /// Re-applies the spring of a distance, wheel or weld joint from its
    /// frequency and damping ratio (Box2D 2.4 takes stiffness and damping).
    void ApplySpring();

    CPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    PhysicsJointKind kind = PhysicsJointKind::Distance;
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
    int32_t gearJoint1 = -1, gearJoint2 = -1;  ///< the joints a gear joint uses
};

/// Creates the Box2D joint and its record.
CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind);
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByB2Joint(const b2Joint* joint);
/// Deletes a joint (gear joints that use it first); false for an unknown id.
bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id);

/// Creator arguments in script units (pixels, degrees) after the checks.
struct JointAnchors {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
int32_t PhysicsJoint_CreateDistance(CPhysicsWorld* w, b2Body* a, b2Body* b, JointAnchors p, bool collide);
int32_t PhysicsJoint_CreateRope(CPhysicsWorld* w, b2Body* a, b2Body* b, JointAnchors p, float maxLength, bool collide);
int32_t PhysicsJoint_CreateRevolute(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float lower, float upper,
                                    bool limit, float maxTorque, float speed, bool motor, bool collide);
int32_t PhysicsJoint_CreatePrismatic(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float ax, float ay,
                                     float lower, float upper, bool limit, float maxForce, float speed, bool motor,
                                     bool collide);
int32_t PhysicsJoint_CreatePulley(CPhysicsWorld* w, b2Body* a, b2Body* b, JointAnchors ground, JointAnchors local,
                                  float ratio, bool collide);
int32_t PhysicsJoint_CreateWheel(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float ax, float ay,
                                 bool motor, float maxTorque, float speed, float frequency, float damping, bool collide);
/// -1 (nothing created) unless both joints are revolute or prismatic.
int32_t PhysicsJoint_CreateGear(CPhysicsWorld* w, b2Body* a, b2Body* b, CPhysicsJoint* j1, CPhysicsJoint* j2,
                                float ratio);
int32_t PhysicsJoint_CreateWeld(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float referenceDegrees,
                                float frequency, float damping, bool collide);
int32_t PhysicsJoint_CreateFriction(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float maxForce,
                                    float maxTorque, bool collide);
