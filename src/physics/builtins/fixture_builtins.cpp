// Built-ins that describe fixtures and bind them to instances.
#include <vector>

#include "physics/builtins/physics_builtins.h"
#include "physics/fixture.h"
#include "physics/physics_hooks.h"
#include "physics/physics_world.h"
#include "script/object_base.h"

namespace {

constexpr const char* NO_FIXTURE = "The physics fixture does not exist";

// Argument 0 is the fixture id for the callers of this helper, so their own values start at index
// 1. A null return has already been reported, and callers simply stop.
CPhysicsFixture* Fixture(const ArgReader& args)
{
    CPhysicsFixture* fixture = PhysicsFixture_Find(PhysicsFn_Round(args, 0));
    if (fixture == nullptr)
        PhysicsFn_Report(NO_FIXTURE);
    return fixture;
}

// Runs `apply` only with a fixture that exists, which is why the lambdas below use the pointer
// without testing it. N is the number of arguments the reader covers.
template <int N, typename F>
void WithFixture(int argc, RValue* args, F apply)
{
    BuiltinReader<N> a(argc, args);
    if (CPhysicsFixture* fixture = Fixture(a))
        apply(fixture, a);
}

// Setters in pixels: the fixture check, then the world check for its scale.
template <int N, typename F>
void WithScaledFixture(int argc, RValue* args, F apply)
{
    BuiltinReader<N> a(argc, args);
    CPhysicsFixture* fixture = Fixture(a);
    if (fixture == nullptr)
        return;
    // The scale is handed over as a third parameter, so each lambda decides which of its arguments
    // are lengths. Without a world the fixture stays unchanged.
    if (CPhysicsWorld* world = PhysicsFn_World())
        apply(fixture, a, world->scale);
}

// Common body of the two bind built-ins. The fixture, the world and the targets are checked in
// that order, and the first failure leaves the result at -1. The offsets go to BindFixture as the
// script gave them, without scaling.
void Bind(RValue* result, CInstance* self, const ArgReader& args, float offsetX, float offsetY)
{
    result->val = -1;
    CPhysicsFixture* fixture = Fixture(args);
    if (fixture == nullptr)
        return;
    CPhysicsWorld* world = PhysicsFn_World("Cannot bind a fixture if no physics world exists for the current room");
    if (world == nullptr)
        return;
    std::vector<CInstanceBase*> targets;
    if (!PhysicsFn_Targets(PhysicsFn_Round(args, 1), self, "  is not valid.", &targets))
        return;
    // Each target gets its own binding, but one result can hold only one value, so the last one
    // remains. If three targets yield 4, 5 and 6, the script receives 6.
    for (CInstanceBase* instance : targets)
        result->val = world->BindFixture(fixture, instance, offsetX, offsetY);
}

}  // namespace

// The script keeps this id and passes it as argument 0 to the setters, the bind calls and the
// delete call.
BUILTIN(F_PhysicsFixtureCreate) { result->val = PhysicsFixture_Create()->id; }

BUILTIN(F_PhysicsFixtureSetKinematic)
{
    // Works in one direction: there is no value argument, so the call can only turn the setting
    // on.
    WithFixture<1>(argc, args, [](CPhysicsFixture* f, const ArgReader&) { f->kinematic = true; });
}

BUILTIN(F_PhysicsFixtureSetAwake)
{
    BuiltinReader<2> a(argc, args);
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) { f->awake = PhysicsFn_Flag(a, 1); });
}

BUILTIN(F_PhysicsFixtureSetDensity)
{
    BuiltinReader<2> a(argc, args);
    // Box2D stops on a negative density.
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) { f->def.density = b2Max(PhysicsFn_Float(a, 1), 0.0f); });
}

BUILTIN(F_PhysicsFixtureSetRestitution)
{
    BuiltinReader<2> a(argc, args);
    // Stored as given, without the lower limit that density has.
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) { f->def.restitution = PhysicsFn_Float(a, 1); });
}

BUILTIN(F_PhysicsFixtureSetFriction)
{
    BuiltinReader<2> a(argc, args);
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) { f->def.friction = PhysicsFn_Float(a, 1); });
}

BUILTIN(F_PhysicsFixtureSetCollisionGroup)
{
    BuiltinReader<2> a(argc, args);
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) {
        // Box2D keeps the group index in 16 bits, so the rounded value is narrowed and large
        // numbers wrap: 65537 becomes 1. The sign matters: fixtures sharing a positive group
        // always collide, and those sharing a negative one never do.
        f->def.filter.groupIndex = static_cast<int16_t>(PhysicsFn_Round(a, 1));
    });
}

BUILTIN(F_PhysicsFixtureSetSensor)
{
    BuiltinReader<2> a(argc, args);
    // A Box2D sensor reports contacts but does not push other bodies away.
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) { f->def.isSensor = PhysicsFn_Flag(a, 1); });
}

BUILTIN(F_PhysicsFixtureSetLinearDamping)
{
    BuiltinReader<2> a(argc, args);
    // In Box2D damping belongs to the body, not to the fixture definition, so it is kept beside
    // `def` rather than in it. The same holds for angular damping, `awake` and `kinematic`.
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) { f->linearDamping = PhysicsFn_Float(a, 1); });
}

BUILTIN(F_PhysicsFixtureSetAngularDamping)
{
    BuiltinReader<2> a(argc, args);
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) { f->angularDamping = PhysicsFn_Float(a, 1); });
}

BUILTIN(F_PhysicsFixtureSetCircleShape)
{
    BuiltinReader<2> a(argc, args);
    WithScaledFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a, float s) {
        // The radius is converted from pixels: 32 at a scale of 0.1 is stored as 3.2.
        f->SetCircleShape(PhysicsFn_Float(a, 1) * s);
    });
}

BUILTIN(F_PhysicsFixtureSetBoxShape)
{
    BuiltinReader<3> a(argc, args);
    WithScaledFixture<3>(argc, args, [](CPhysicsFixture* f, const ArgReader& a, float s) {
        f->SetBoxShape(PhysicsFn_Float(a, 1) * s, PhysicsFn_Float(a, 2) * s);
    });
}

BUILTIN(F_PhysicsFixtureSetEdgeShape)
{
    BuiltinReader<5> a(argc, args);
    WithScaledFixture<5>(argc, args, [](CPhysicsFixture* f, const ArgReader& a, float s) {
        // Two end points as x, y pairs. All four values are lengths, so each one is scaled.
        f->SetEdgeShape(PhysicsFn_Float(a, 1) * s, PhysicsFn_Float(a, 2) * s, PhysicsFn_Float(a, 3) * s,
                        PhysicsFn_Float(a, 4) * s);
    });
}

BUILTIN(F_PhysicsFixtureSetPolygonShape)
{
    // Passes no lengths, so it needs no world. The corners follow through
    // F_PhysicsFixtureAddPoint, which does need one for its scale.
    WithFixture<1>(argc, args, [](CPhysicsFixture* f, const ArgReader&) { f->SetPolygonShape(); });
}

BUILTIN(F_PhysicsFixtureSetChainShape)
{
    BuiltinReader<2> a(argc, args);
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const ArgReader& a) { f->SetChainShape(PhysicsFn_Flag(a, 1)); });
}

BUILTIN(F_PhysicsFixtureAddPoint)
{
    BuiltinReader<3> a(argc, args);
    WithScaledFixture<3>(argc, args, [](CPhysicsFixture* f, const ArgReader& a, float s) {
        // A refused point is only reported; the built-in carries on and the script gets no failure
        // value from here. The 8 in the message is Box2D's usual limit on polygon vertices.
        if (!f->AddPoint(PhysicsFn_Float(a, 1) * s, PhysicsFn_Float(a, 2) * s))
            PhysicsFn_Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
    });
}

BUILTIN(F_PhysicsFixtureBind)
{
    BuiltinReader<2> a(argc, args);
    Bind(result, self, a, 0.0f, 0.0f);
}

BUILTIN(F_PhysicsFixtureBindExt)
{
    BuiltinReader<4> a(argc, args);
    // Arguments 2 and 3 are the offsets; Bind itself reads only 0 and 1.
    Bind(result, self, a, PhysicsFn_Float(a, 2), PhysicsFn_Float(a, 3));
}

BUILTIN(F_PhysicsFixtureDelete)
{
    BuiltinReader<1> a(argc, args);
    // Passes the id straight on without the Fixture() lookup, so no "does not exist" report is
    // made here for an unknown id.
    PhysicsFixture_Delete(PhysicsFn_Round(a, 0));
}
