// Built-ins that create, steer and delete joints.
#include <cstdio>

#include "physics/builtins/physics_builtins.h"
#include "physics/joints.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "script/object_base.h"

namespace {

constexpr const char* NO_JOINT = "A joint does not exist";

// The two bodies of a creator after its checks, in their order; false after
// the report. Box2D stops on a joint from a body to itself: refused too.
bool JointBodies(const RValue* args, CInstance* self, CInstance* other, const char* noBody, CPhysicsWorld** world,
                 b2Body** a, b2Body** b)
{
    char text[256];
    CInstanceBase* instances[2];
    for (int i = 0; i < 2; ++i) {
        int32_t value = PhysicsFn_Round(args, i);
        instances[i] = PhysicsFn_JointInstance(value, self, other);
        if (instances[i] == nullptr) {
            std::snprintf(text, sizeof text, "Unable to find instance: %d", value);
            PhysicsFn_Report(text);
            return false;
        }
    }
    CPhysicsObject* oa = Physics_ObjectOf(instances[0]);
    CPhysicsObject* ob = Physics_ObjectOf(instances[1]);
    *world = Physics_CurrentWorld();
    if (oa == nullptr || ob == nullptr || oa->body == nullptr || ob->body == nullptr) {
        PhysicsFn_Report(*world != nullptr ? noBody : PHYSICS_NO_WORLD);
        return false;
    }
    if (*world == nullptr) {
        PhysicsFn_Report(PHYSICS_NO_WORLD);
        return false;
    }
    if (oa->world != *world || ob->world != *world) {
        PhysicsFn_Report(noBody);
        return false;
    }
    if (oa->body == ob->body) {
        PhysicsFn_Report("A joint needs the bodies of two different instances");
        return false;
    }
    *a = oa->body;
    *b = ob->body;
    return true;
}

CPhysicsJoint* Joint(const RValue* args)
{
    CPhysicsJoint* joint = PhysicsJoint_Find(PhysicsFn_Round(args, 0));
    if (joint == nullptr)
        PhysicsFn_Report(NO_JOINT);
    return joint;
}

}  // namespace

PHYSICS_BUILTIN(F_PhysicsJointDistanceCreate)
{
    BuiltinArgs<7> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_joint_distance_create: An instance does not have an associated physics representation", &w,
                     &ba, &bb))
        return;
    const RValue* v = a.get();
    JointAnchors p{PhysicsFn_Float(v, 2), PhysicsFn_Float(v, 3), PhysicsFn_Float(v, 4), PhysicsFn_Float(v, 5)};
    result->val = PhysicsJoint_CreateDistance(w, ba, bb, p, PhysicsFn_RoundedFlag(v, 6));
}

PHYSICS_BUILTIN(F_PhysicsJointRopeCreate)
{
    BuiltinArgs<8> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_rope_distance_create: An instance does not have an associated physics representation", &w,
                     &ba, &bb))
        return;
    const RValue* v = a.get();
    JointAnchors p{PhysicsFn_Float(v, 2), PhysicsFn_Float(v, 3), PhysicsFn_Float(v, 4), PhysicsFn_Float(v, 5)};
    result->val = PhysicsJoint_CreateRope(w, ba, bb, p, PhysicsFn_Float(v, 6), PhysicsFn_RoundedFlag(v, 7));
}

PHYSICS_BUILTIN(F_PhysicsJointRevoluteCreate)
{
    BuiltinArgs<11> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_joint_revolute_create: An instance does not have an associated physics representation", &w,
                     &ba, &bb))
        return;
    const RValue* v = a.get();
    result->val = PhysicsJoint_CreateRevolute(w, ba, bb, PhysicsFn_Float(v, 2), PhysicsFn_Float(v, 3),
                                              PhysicsFn_Float(v, 4), PhysicsFn_Float(v, 5), PhysicsFn_RoundedFlag(v, 6),
                                              PhysicsFn_Float(v, 7), PhysicsFn_Float(v, 8), PhysicsFn_RoundedFlag(v, 9),
                                              PhysicsFn_RoundedFlag(v, 10));
}

PHYSICS_BUILTIN(F_PhysicsJointPrismaticCreate)
{
    BuiltinArgs<13> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_joint_prismatic_create: An instance does not have an associated physics representation",
                     &w, &ba, &bb))
        return;
    const RValue* v = a.get();
    result->val = PhysicsJoint_CreatePrismatic(
        w, ba, bb, PhysicsFn_Float(v, 2), PhysicsFn_Float(v, 3), PhysicsFn_Float(v, 4), PhysicsFn_Float(v, 5),
        PhysicsFn_Float(v, 6), PhysicsFn_Float(v, 7), PhysicsFn_RoundedFlag(v, 8), PhysicsFn_Float(v, 9),
        PhysicsFn_Float(v, 10), PhysicsFn_RoundedFlag(v, 11), PhysicsFn_RoundedFlag(v, 12));
}

PHYSICS_BUILTIN(F_PhysicsJointPulleyCreate)
{
    BuiltinArgs<12> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_joint_pulley_create: An instance does not have an associated physics representation", &w,
                     &ba, &bb))
        return;
    const RValue* v = a.get();
    JointAnchors ground{PhysicsFn_Float(v, 2), PhysicsFn_Float(v, 3), PhysicsFn_Float(v, 4), PhysicsFn_Float(v, 5)};
    JointAnchors local{PhysicsFn_Float(v, 6), PhysicsFn_Float(v, 7), PhysicsFn_Float(v, 8), PhysicsFn_Float(v, 9)};
    result->val = PhysicsJoint_CreatePulley(w, ba, bb, ground, local, PhysicsFn_Float(v, 10), PhysicsFn_RoundedFlag(v, 11));
}

PHYSICS_BUILTIN(F_PhysicsJointWheelCreate)
{
    BuiltinArgs<12> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_joint_wheel_create: An instance does not have an associated physics representation", &w,
                     &ba, &bb))
        return;
    const RValue* v = a.get();
    result->val = PhysicsJoint_CreateWheel(w, ba, bb, PhysicsFn_Float(v, 2), PhysicsFn_Float(v, 3), PhysicsFn_Float(v, 4),
                                           PhysicsFn_Float(v, 5), PhysicsFn_RoundedFlag(v, 6), PhysicsFn_Float(v, 7),
                                           PhysicsFn_Float(v, 8), PhysicsFn_Float(v, 9), PhysicsFn_Float(v, 10),
                                           PhysicsFn_RoundedFlag(v, 11));
}

PHYSICS_BUILTIN(F_PhysicsJointGearCreate)
{
    BuiltinArgs<5> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_joint_gear_create: An instance does not have an associated physics representation", &w,
                     &ba, &bb))
        return;
    const RValue* v = a.get();
    CPhysicsJoint* j1 = PhysicsJoint_Find(PhysicsFn_Round(v, 2));
    CPhysicsJoint* j2 = PhysicsJoint_Find(PhysicsFn_Round(v, 3));
    if (j1 == nullptr || j2 == nullptr) {
        PhysicsFn_Report(NO_JOINT);
        return;
    }
    result->val = PhysicsJoint_CreateGear(w, ba, bb, j1, j2, PhysicsFn_Float(v, 4));
}

PHYSICS_BUILTIN(F_PhysicsJointWeldCreate)
{
    BuiltinArgs<8> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_joint_weld_create: An instance does not have an associated physics representation", &w,
                     &ba, &bb))
        return;
    const RValue* v = a.get();
    result->val = PhysicsJoint_CreateWeld(w, ba, bb, PhysicsFn_Float(v, 2), PhysicsFn_Float(v, 3), PhysicsFn_Float(v, 4),
                                          PhysicsFn_Float(v, 5), PhysicsFn_Float(v, 6), PhysicsFn_RoundedFlag(v, 7));
}

PHYSICS_BUILTIN(F_PhysicsJointFrictionCreate)
{
    BuiltinArgs<7> a(argc, args);
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    if (!JointBodies(a.get(), self, other,
                     "physics_joint_friction_create: An instance does not have an associated physics representation", &w,
                     &ba, &bb))
        return;
    const RValue* v = a.get();
    result->val = PhysicsJoint_CreateFriction(w, ba, bb, PhysicsFn_Float(v, 2), PhysicsFn_Float(v, 3),
                                              PhysicsFn_Float(v, 4), PhysicsFn_Float(v, 5), PhysicsFn_RoundedFlag(v, 6));
}

PHYSICS_BUILTIN(F_PhysicsJointEnableMotor)
{
    BuiltinArgs<2> a(argc, args);
    bool on = PhysicsFn_RoundedFlag(a.get(), 1);
    if (CPhysicsJoint* joint = Joint(a.get()))
        joint->EnableMotor(on);
}

PHYSICS_BUILTIN(F_PhysicsJointGetValue)
{
    BuiltinArgs<2> a(argc, args);
    int32_t selector = PhysicsFn_Round(a.get(), 1);
    if (CPhysicsJoint* joint = Joint(a.get()))
        result->val = joint->GetValue(selector);
}

PHYSICS_BUILTIN(F_PhysicsJointSetValue)
{
    BuiltinArgs<3> a(argc, args);
    int32_t selector = PhysicsFn_Round(a.get(), 1);
    float value = PhysicsFn_Float(a.get(), 2);
    if (CPhysicsJoint* joint = Joint(a.get()))
        joint->SetValue(selector, value);
}

PHYSICS_BUILTIN(F_PhysicsJointDelete)
{
    BuiltinArgs<1> a(argc, args);
    int32_t id = PhysicsFn_Round(a.get(), 0);
    if (CPhysicsWorld* world = PhysicsFn_World())
        world->DeleteJoint(id);
}
