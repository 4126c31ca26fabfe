// Built-ins that create, steer and delete joints.
#include <cstdio>
#include <string>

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
bool JointBodies(const ArgReader& args, CInstance* self, CInstance* other, const char* noBody, CPhysicsWorld** world,
                 b2Body** a, b2Body** b)
{
    char text[256];
    CInstanceBase* instances[2];
    // Arguments 0 and 1 name the two instances. The first one that cannot be found is reported
    // with its rounded number and ends the check, so a second bad argument is not mentioned.
    for (int i = 0; i < 2; ++i) {
        int32_t value = PhysicsFn_Round(args, i);
        instances[i] = PhysicsFn_JointInstance(value, self, other);
        if (instances[i] == nullptr) {
            std::snprintf(text, sizeof text, "Unable to find instance: %d", value);
            PhysicsFn_Report(text);
            return false;
        }
    }
    // Both instances are non-null from here on, since the loop returns otherwise.
    CPhysicsObject* oa = Physics_ObjectOf(instances[0]);
    CPhysicsObject* ob = Physics_ObjectOf(instances[1]);
    *world = Physics_CurrentWorld();
    // When a body is missing, the absence of a world takes precedence in the report, because
    // without a world the missing body is not the useful message. *world has to be fetched before
    // this test for that choice.
    if (oa == nullptr || ob == nullptr || oa->body == nullptr || ob->body == nullptr) {
        PhysicsFn_Report(*world != nullptr ? noBody : PHYSICS_NO_WORLD);
        return false;
    }
    // Reached when both instances have bodies but the current room has no world.
    if (*world == nullptr) {
        PhysicsFn_Report(PHYSICS_NO_WORLD);
        return false;
    }
    // A Box2D joint can only connect bodies of the same world, so a body that belongs to a world
    // other than the current one is treated like a missing one.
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
    // The body pointers are written only on this path, so callers must not read them after a false
    // result.
    return true;
}

// Looks up the joint named by argument 0, for the calls that steer or read an existing joint. Null
// means the report has been made and the caller has nothing left to do.
CPhysicsJoint* Joint(const ArgReader& args)
{
    CPhysicsJoint* joint = PhysicsJoint_Find(PhysicsFn_Round(args, 0));
    if (joint == nullptr)
        PhysicsFn_Report(NO_JOINT);
    return joint;
}

// Reads a creator's N arguments, runs the checks, and makes the joint with
// `make` (world, body A, body B, arguments); the result is its id or -1.
template <int N, typename Make>
void CreateJoint(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args, const char* creator, Make make)
{
    BuiltinReader<N> a(argc, args);
    // Stays -1 if any check fails, so a script can tell a refused joint from a created one.
    result->val = -1;
    CPhysicsWorld* w;
    b2Body *ba, *bb;
    // Kept in a named local because JointBodies receives only a pointer into it; the string must
    // outlive that call.
    std::string noBody = std::string(creator) + ": An instance does not have an associated physics representation";
    // w, ba and bb start out uninitialised and are filled by JointBodies, so they may be used only
    // inside this branch.
    if (JointBodies(a, self, other, noBody.c_str(), &w, &ba, &bb))
        result->val = make(w, ba, bb, a);
}

// Short readers that keep the long argument lists below legible: F gives argument i as a float,
// and B gives it as a rounded flag.
float F(const ArgReader& v, int i) { return PhysicsFn_Float(v, i); }
bool B(const ArgReader& v, int i) { return PhysicsFn_RoundedFlag(v, i); }

}  // namespace

BUILTIN(F_PhysicsJointDistanceCreate)
{
    BuiltinReader<7> a(argc, args);
    CreateJoint<7>(result, self, other, argc, args, "physics_joint_distance_create",
                   [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                       // Arguments 0 and 1 were already used to find the bodies, so a creator's
                       // own values start at 2. The braces group four floats into one parameter,
                       // and argument 6 is the flag. No scaling happens here; the world is passed
                       // along with the raw values.
                       return PhysicsJoint_CreateDistance(w, a, b, {F(v, 2), F(v, 3), F(v, 4), F(v, 5)}, B(v, 6));
                   });
}

BUILTIN(F_PhysicsJointRopeCreate)
{
    BuiltinReader<8> a(argc, args);
    // Its missing-body message names it "physics_rope_distance_create".
    CreateJoint<8>(result, self, other, argc, args, "physics_rope_distance_create",
                   [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                       // Like the distance joint, with one more float at 6, which moves the flag
                       // to 7.
                       return PhysicsJoint_CreateRope(w, a, b, {F(v, 2), F(v, 3), F(v, 4), F(v, 5)}, F(v, 6), B(v, 7));
                   });
}

BUILTIN(F_PhysicsJointRevoluteCreate)
{
    BuiltinReader<11> a(argc, args);
    CreateJoint<11>(result, self, other, argc, args, "physics_joint_revolute_create",
                    [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                        // The mapping is purely by position. Flags sit at 6, 9 and 10 and the rest
                        // are floats; since bool and float convert to each other silently, a
                        // swapped pair would still compile.
                        return PhysicsJoint_CreateRevolute(w, a, b, F(v, 2), F(v, 3), F(v, 4), F(v, 5), B(v, 6), F(v, 7),
                                                           F(v, 8), B(v, 9), B(v, 10));
                    });
}

BUILTIN(F_PhysicsJointPrismaticCreate)
{
    BuiltinReader<13> a(argc, args);
    CreateJoint<13>(result, self, other, argc, args, "physics_joint_prismatic_create",
                    [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                        // Arguments 2 to 7 are floats, followed by a flag at 8, two floats and the
                        // flags at 11 and 12. The highest index must stay below the 13 given to
                        // CreateJoint.
                        return PhysicsJoint_CreatePrismatic(w, a, b, F(v, 2), F(v, 3), F(v, 4), F(v, 5), F(v, 6), F(v, 7),
                                                            B(v, 8), F(v, 9), F(v, 10), B(v, 11), B(v, 12));
                    });
}

BUILTIN(F_PhysicsJointPulleyCreate)
{
    BuiltinReader<12> a(argc, args);
    CreateJoint<12>(result, self, other, argc, args, "physics_joint_pulley_create",
                    [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                        // Two groups of four floats, 2 to 5 and 6 to 9, followed by a single float
                        // and the flag.
                        return PhysicsJoint_CreatePulley(w, a, b, {F(v, 2), F(v, 3), F(v, 4), F(v, 5)},
                                                         {F(v, 6), F(v, 7), F(v, 8), F(v, 9)}, F(v, 10), B(v, 11));
                    });
}

BUILTIN(F_PhysicsJointWheelCreate)
{
    BuiltinReader<12> a(argc, args);
    CreateJoint<12>(result, self, other, argc, args, "physics_joint_wheel_create",
                    [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                        // Flags at 6 and 11, with four floats between them.
                        return PhysicsJoint_CreateWheel(w, a, b, F(v, 2), F(v, 3), F(v, 4), F(v, 5), B(v, 6), F(v, 7),
                                                        F(v, 8), F(v, 9), F(v, 10), B(v, 11));
                    });
}

BUILTIN(F_PhysicsJointGearCreate)
{
    BuiltinReader<5> a(argc, args);
    CreateJoint<5>(result, self, other, argc, args, "physics_joint_gear_create",
                   [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                       // A gear joint in Box2D couples two joints that already exist, so those
                       // must be created first and their ids passed as arguments 2 and 3. The
                       // lookup runs only after the two bodies have passed their checks.
                       CPhysicsJoint* j1 = PhysicsJoint_Find(PhysicsFn_Round(v, 2));
                       CPhysicsJoint* j2 = PhysicsJoint_Find(PhysicsFn_Round(v, 3));
                       if (j1 == nullptr || j2 == nullptr) {
                           PhysicsFn_Report(NO_JOINT);
                           // Becomes the creator's result. It must have the same type as the id
                           // returned below, because the lambda's return type is deduced from
                           // both.
                           return -1;
                       }
                       return PhysicsJoint_CreateGear(w, a, b, j1, j2, F(v, 4));
                   });
}

BUILTIN(F_PhysicsJointWeldCreate)
{
    BuiltinReader<8> a(argc, args);
    CreateJoint<8>(result, self, other, argc, args, "physics_joint_weld_create",
                   [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                       // Five floats from 2 to 6, then the flag at 7.
                       return PhysicsJoint_CreateWeld(w, a, b, F(v, 2), F(v, 3), F(v, 4), F(v, 5), F(v, 6), B(v, 7));
                   });
}

BUILTIN(F_PhysicsJointFrictionCreate)
{
    BuiltinReader<7> a(argc, args);
    CreateJoint<7>(result, self, other, argc, args, "physics_joint_friction_create",
                   [](CPhysicsWorld* w, b2Body* a, b2Body* b, const ArgReader& v) {
                       // Four floats from 2 to 5, then the flag at 6.
                       return PhysicsJoint_CreateFriction(w, a, b, F(v, 2), F(v, 3), F(v, 4), F(v, 5), B(v, 6));
                   });
}

BUILTIN(F_PhysicsJointEnableMotor)
{
    BuiltinReader<2> a(argc, args);
    bool on = PhysicsFn_RoundedFlag(a, 1);
    // An unknown joint is reported by Joint and the motor call is skipped.
    if (CPhysicsJoint* joint = Joint(a))
        joint->EnableMotor(on);
}

BUILTIN(F_PhysicsJointGetValue)
{
    BuiltinReader<2> a(argc, args);
    int32_t selector = PhysicsFn_Round(a, 1);
    // The selector goes to the joint uninterpreted, so which values mean something is decided
    // there. The result is written only when the joint was found.
    if (CPhysicsJoint* joint = Joint(a))
        result->val = joint->GetValue(selector);
}

BUILTIN(F_PhysicsJointSetValue)
{
    BuiltinReader<3> a(argc, args);
    int32_t selector = PhysicsFn_Round(a, 1);
    float value = PhysicsFn_Float(a, 2);
    // Uses the same selector argument as F_PhysicsJointGetValue; the new value is passed on
    // unscaled.
    if (CPhysicsJoint* joint = Joint(a))
        joint->SetValue(selector, value);
}

BUILTIN(F_PhysicsJointDelete)
{
    BuiltinReader<1> a(argc, args);
    int32_t id = PhysicsFn_Round(a, 0);
    // Deletion goes through the world instead of Joint(), so it needs a current world, and an
    // unknown id does not produce the NO_JOINT report here.
    if (CPhysicsWorld* world = PhysicsFn_World())
        world->DeleteJoint(id);
}
