// Shared pieces of the physics built-ins: argument reading in the family's
// conventions, the checks every family repeats, the instance targets, and
// the registration of the "Physics.." family.
#pragma once

#include <cstdint>
#include <vector>

#include "script/builtin_args.h"
#include "script/function_registry.h"

class CInstanceBase;
class CPhysicsWorld;
class CPhysicsObject;

constexpr const char* PHYSICS_NO_WORLD = "The current room does not have a physics world representation";
constexpr const char* PHYSICS_NO_BODY = "The instance does not have an associated physics representation";

void PhysicsFn_Report(const char* text);
/// Rounded to the nearest integer, halves to even.
int32_t PhysicsFn_Round(const ArgReader& args, int index);
float PhysicsFn_Float(const ArgReader& args, int index);
/// Rounded, then true above 0.5.
bool PhysicsFn_RoundedFlag(const ArgReader& args, int index);
/// The number compared with 0.5.
bool PhysicsFn_Flag(const ArgReader& args, int index);

/// The current room's world, or null after reporting `message`.
CPhysicsWorld* PhysicsFn_World(const char* message = PHYSICS_NO_WORLD);
/// The calling instance's body, or null after reporting the missing body.
CPhysicsObject* PhysicsFn_SelfBody(CInstance* self);

/// Instances a bind, remove or overlap built-in acts on: -1 the caller, -3
/// every live instance of the room, an id above 99999 that instance, any
/// other value an object with its descendants (live instances only). False
/// after reporting `unknownMessage` for an unknown instance id.
bool PhysicsFn_Targets(int32_t target, CInstance* self, const char* unknownMessage, std::vector<CInstanceBase*>* out);
/// A joint creator's instance: -1 self, -2 other, below 100000 the first
/// instance of the object (descendants included), else that id.
CInstanceBase* PhysicsFn_JointInstance(int32_t value, CInstance* self, CInstance* other);

/// Registers the family in its fixed order.
void Function_Physics_Init();

// ---- The built-ins, by family file ----
// world_builtins.cpp
BUILTIN(F_PhysicsWorldCreate);
BUILTIN(F_PhysicsWorldGravity);
BUILTIN(F_PhysicsWorldUpdateSpeed);
BUILTIN(F_PhysicsWorldUpdateIterations);
BUILTIN(F_PhysicsWorldDrawDebug);
BUILTIN(F_PhysicsPauseEnable);
BUILTIN(F_PhysicsDrawDebug);
// fixture_builtins.cpp
BUILTIN(F_PhysicsFixtureCreate);
BUILTIN(F_PhysicsFixtureSetKinematic);
BUILTIN(F_PhysicsFixtureSetAwake);
BUILTIN(F_PhysicsFixtureSetDensity);
BUILTIN(F_PhysicsFixtureSetRestitution);
BUILTIN(F_PhysicsFixtureSetFriction);
BUILTIN(F_PhysicsFixtureSetCollisionGroup);
BUILTIN(F_PhysicsFixtureSetSensor);
BUILTIN(F_PhysicsFixtureSetLinearDamping);
BUILTIN(F_PhysicsFixtureSetAngularDamping);
BUILTIN(F_PhysicsFixtureSetCircleShape);
BUILTIN(F_PhysicsFixtureSetBoxShape);
BUILTIN(F_PhysicsFixtureSetEdgeShape);
BUILTIN(F_PhysicsFixtureSetPolygonShape);
BUILTIN(F_PhysicsFixtureSetChainShape);
BUILTIN(F_PhysicsFixtureAddPoint);
BUILTIN(F_PhysicsFixtureBind);
BUILTIN(F_PhysicsFixtureBindExt);
BUILTIN(F_PhysicsFixtureDelete);
// body_builtins.cpp
BUILTIN(F_PhysicsApplyForce);
BUILTIN(F_PhysicsApplyImpulse);
BUILTIN(F_PhysicsApplyAngularImpulse);
BUILTIN(F_PhysicsApplyLocalForce);
BUILTIN(F_PhysicsApplyLocalImpulse);
BUILTIN(F_PhysicsApplyTorque);
BUILTIN(F_PhysicsMassProperties);
BUILTIN(F_PhysicsTestOverlap);
BUILTIN(F_PhysicsRemoveFixture);
BUILTIN(F_PhysicsGetFriction);
BUILTIN(F_PhysicsGetDensity);
BUILTIN(F_PhysicsGetRestitution);
BUILTIN(F_PhysicsSetFriction);
BUILTIN(F_PhysicsSetDensity);
BUILTIN(F_PhysicsSetRestitution);
// joint_builtins.cpp
BUILTIN(F_PhysicsJointDistanceCreate);
BUILTIN(F_PhysicsJointRopeCreate);
BUILTIN(F_PhysicsJointRevoluteCreate);
BUILTIN(F_PhysicsJointPrismaticCreate);
BUILTIN(F_PhysicsJointPulleyCreate);
BUILTIN(F_PhysicsJointWheelCreate);
BUILTIN(F_PhysicsJointGearCreate);
BUILTIN(F_PhysicsJointWeldCreate);
BUILTIN(F_PhysicsJointFrictionCreate);
BUILTIN(F_PhysicsJointEnableMotor);
BUILTIN(F_PhysicsJointGetValue);
BUILTIN(F_PhysicsJointSetValue);
BUILTIN(F_PhysicsJointDelete);
