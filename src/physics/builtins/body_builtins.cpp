// Built-ins on the calling instance's body: forces, impulses, mass, fixture
// materials, fixture removal and the overlap test.
#include <vector>

#include "physics/builtins/physics_builtins.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "script/object_base.h"
#include "script/variable_access.h"

namespace {

// The body and world both checks need, in the order the built-ins report them.
bool BodyAndWorld(CInstance* self, CPhysicsObject** object, CPhysicsWorld** world)
{
    *object = PhysicsFn_SelfBody(self);
    // The body is looked up before the world, and a missing body ends the check at once. *world is
    // then left unwritten, so callers may read the two pointers only after a true result.
    if (*object == nullptr)
        return false;
    *world = PhysicsFn_World();
    return *world != nullptr;
}

// The member pointer is a template argument, so four built-ins share this one body and differ only
// in the CPhysicsObject method called. That method runs only when both the body and the world are
// present; otherwise the call has no effect on the body.
template <void (CPhysicsObject::*Apply)(b2Vec2, b2Vec2)>
void PointAndVector(CInstance* self, int argc, RValue* args)
{
    BuiltinReader<4> a(argc, args);
    CPhysicsObject* object;
    CPhysicsWorld* world;
    if (!BodyAndWorld(self, &object, &world))
        return;
    // Only the point is a position in pixels, so only arguments 0 and 1 are multiplied by the
    // world's scale. With a scale of 0.1, the arguments (320, 200, 5, 0) become the point (32, 20)
    // and the vector (5, 0).
    b2Vec2 point(PhysicsFn_Float(a, 0) * world->scale, PhysicsFn_Float(a, 1) * world->scale);
    (object->*Apply)(point, b2Vec2(PhysicsFn_Float(a, 2), PhysicsFn_Float(a, 3)));
}

// Reads one material value of the fixture with the rounded id on the caller's body. No world is
// needed, because nothing here is scaled.
template <float (CPhysicsObject::*Get)(int32_t) const>
void GetMaterial(RValue* result, CInstance* self, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    int32_t id = PhysicsFn_Round(a, 0);
    // Set before the body test, so that an instance without a body yields -1.
    result->val = -1;
    if (CPhysicsObject* object = PhysicsFn_SelfBody(self))
        result->val = (object->*Get)(id);
}

// Counterpart of GetMaterial for writing. Both arguments are read before the body is looked up,
// and result->val becomes 0 only in the branch where a body was found.
template <void (CPhysicsObject::*Set)(int32_t, float)>
void SetMaterial(RValue* result, CInstance* self, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    int32_t id = PhysicsFn_Round(a, 0);
    float value = PhysicsFn_Float(a, 1);
    if (CPhysicsObject* object = PhysicsFn_SelfBody(self)) {
        (object->*Set)(id, value);
        result->val = 0;
    }
}

}  // namespace

BUILTIN(F_PhysicsApplyForce) { PointAndVector<&CPhysicsObject::ApplyForce>(self, argc, args); }
BUILTIN(F_PhysicsApplyImpulse) { PointAndVector<&CPhysicsObject::ApplyImpulse>(self, argc, args); }
BUILTIN(F_PhysicsApplyLocalForce) { PointAndVector<&CPhysicsObject::ApplyLocalForce>(self, argc, args); }
BUILTIN(F_PhysicsApplyLocalImpulse) { PointAndVector<&CPhysicsObject::ApplyLocalImpulse>(self, argc, args); }

BUILTIN(F_PhysicsApplyTorque)
{
    BuiltinReader<1> a(argc, args);
    float torque = PhysicsFn_Float(a, 0);
    // Torque asks only for the body. The angular impulse below also requires a current world,
    // although it uses nothing from it.
    if (CPhysicsObject* object = PhysicsFn_SelfBody(self))
        object->ApplyTorque(torque);
}

BUILTIN(F_PhysicsApplyAngularImpulse)
{
    BuiltinReader<1> a(argc, args);
    float impulse = PhysicsFn_Float(a, 0);
    CPhysicsObject* object;
    CPhysicsWorld* world;
    // The world serves purely as a precondition here: the impulse is passed on unscaled.
    if (BodyAndWorld(self, &object, &world))
        object->ApplyAngularImpulse(impulse);
}

BUILTIN(F_PhysicsMassProperties)
{
    BuiltinReader<4> a(argc, args);
    CPhysicsObject* object;
    CPhysicsWorld* world;
    if (!BodyAndWorld(self, &object, &world))
        return;
    // The two middle arguments are lengths and take the world's scale, while the first and last go
    // through unchanged. With a scale of 0.1, (2, 10, 20, 5) arrives as (2, 1, 2, 5).
    object->SetMassProperties(PhysicsFn_Float(a, 0), PhysicsFn_Float(a, 1) * world->scale,
                              PhysicsFn_Float(a, 2) * world->scale, PhysicsFn_Float(a, 3));
}

BUILTIN(F_PhysicsGetFriction) { GetMaterial<&CPhysicsObject::GetFriction>(result, self, argc, args); }
BUILTIN(F_PhysicsGetDensity) { GetMaterial<&CPhysicsObject::GetDensity>(result, self, argc, args); }
BUILTIN(F_PhysicsGetRestitution) { GetMaterial<&CPhysicsObject::GetRestitution>(result, self, argc, args); }
BUILTIN(F_PhysicsSetFriction) { SetMaterial<&CPhysicsObject::SetFriction>(result, self, argc, args); }
BUILTIN(F_PhysicsSetDensity) { SetMaterial<&CPhysicsObject::SetDensity>(result, self, argc, args); }
BUILTIN(F_PhysicsSetRestitution) { SetMaterial<&CPhysicsObject::SetRestitution>(result, self, argc, args); }

BUILTIN(F_PhysicsRemoveFixture)
{
    BuiltinReader<2> a(argc, args);
    int32_t target = PhysicsFn_Round(a, 0);
    int32_t id = PhysicsFn_Round(a, 1);
    // Stays -1 when there is no world, when the target cannot be resolved, or when no target has a
    // body.
    result->val = -1;
    if (PhysicsFn_World("physics_remove_fixture: The current room does not have a physics world representation") ==
        nullptr)
        return;
    std::vector<CInstanceBase*> targets;
    if (!PhysicsFn_Targets(target, self, "  is not valid.", &targets))
        return;
    for (CInstanceBase* instance : targets) {
        CPhysicsObject* object = Physics_ObjectOf(instance);
        // Targets without a body are skipped and leave the result alone, so the value returned
        // belongs to the last target that has one. If the first removal succeeds, the second fails
        // and a third target has no body, the result is 0.
        if (object != nullptr && object->body != nullptr)
            result->val = object->RemoveFixture(id) ? 1 : 0;
    }
}

BUILTIN(F_PhysicsTestOverlap)
{
    BuiltinReader<4> a(argc, args);
    result->val = 0;
    CPhysicsObject* object;
    CPhysicsWorld* world;
    if (!BodyAndWorld(self, &object, &world))
        return;
    float x = PhysicsFn_Float(a, 0) * world->scale, y = PhysicsFn_Float(a, 1) * world->scale;
    // Degrees to radians, worked out in double and narrowed once at the end: 90 becomes about
    // 1.5708.
    float angle = static_cast<float>(a.R(2) * PHYSICS_PI / 180.0);
    int32_t target = PhysicsFn_Round(a, 3);
    std::vector<CInstanceBase*> targets;
    // The target is resolved in three ways. -1 is the calling instance itself, values from 100000
    // up are looked up as a single instance, and the rest go to PhysicsFn_Targets. So 100005 names
    // one instance, while 42 may fill the list with several.
    if (target == -1) {
        targets.push_back(Instance_IfInstance(self));
    } else if (target >= 100000) {
        CInstanceBase* instance = World_InstanceFind(target);
        if (instance == nullptr) {
            PhysicsFn_Report("physics_test_overlap:   is not valid.");
            return;
        }
        targets.push_back(instance);
    } else if (!PhysicsFn_Targets(target, self, "", &targets)) {
        return;
    }
    CInstanceBase* me = Instance_IfInstance(self);
    for (CInstanceBase* candidate : targets) {
        // The first overlap settles the answer and the remaining candidates are not tested. If
        // none overlaps, or the list is empty, the 0 set at the top stands.
        if (world->TestOverlap(me, candidate, x, y, angle)) {
            result->val = 1;
            return;
        }
    }
}
