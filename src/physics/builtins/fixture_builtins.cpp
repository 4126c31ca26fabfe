// Built-ins that describe fixtures and bind them to instances.
#include <vector>

#include "physics/builtins/physics_builtins.h"
#include "physics/fixture.h"
#include "physics/physics_hooks.h"
#include "physics/physics_world.h"
#include "script/object_base.h"

namespace {

constexpr const char* NO_FIXTURE = "The physics fixture does not exist";

CPhysicsFixture* Fixture(const RValue* args)
{
    CPhysicsFixture* fixture = PhysicsFixture_Find(PhysicsFn_Round(args, 0));
    if (fixture == nullptr)
        PhysicsFn_Report(NO_FIXTURE);
    return fixture;
}

// Shape setters in pixels need the world's scale.
bool FixtureAndWorld(const RValue* args, CPhysicsFixture** fixture, CPhysicsWorld** world)
{
    *fixture = Fixture(args);
    if (*fixture == nullptr)
        return false;
    *world = PhysicsFn_World();
    return *world != nullptr;
}

template <int N, typename F>
void WithFixture(int argc, RValue* args, F apply)
{
    BuiltinArgs<N> a(argc, args);
    if (CPhysicsFixture* fixture = Fixture(a.get()))
        apply(fixture, a.get());
}

void Bind(RValue* result, CInstance* self, const RValue* args, float offsetX, float offsetY)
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
    for (CInstanceBase* instance : targets)
        result->val = world->BindFixture(fixture, instance, offsetX, offsetY);
}

}  // namespace

PHYSICS_BUILTIN(F_PhysicsFixtureCreate) { result->val = PhysicsFixture_Create()->id; }

PHYSICS_BUILTIN(F_PhysicsFixtureSetKinematic)
{
    WithFixture<1>(argc, args, [](CPhysicsFixture* f, const RValue*) { f->kinematic = true; });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAwake)
{
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) { f->awake = PhysicsFn_Flag(a, 1); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetDensity)
{
    // Box2D stops on a negative density.
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) { f->def.density = b2Max(PhysicsFn_Float(a, 1), 0.0f); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetRestitution)
{
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) { f->def.restitution = PhysicsFn_Float(a, 1); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetFriction)
{
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) { f->def.friction = PhysicsFn_Float(a, 1); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetCollisionGroup)
{
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) {
        f->def.filter.groupIndex = static_cast<int16_t>(PhysicsFn_Round(a, 1));
    });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetSensor)
{
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) { f->def.isSensor = PhysicsFn_Flag(a, 1); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetLinearDamping)
{
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) { f->linearDamping = PhysicsFn_Float(a, 1); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAngularDamping)
{
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) { f->angularDamping = PhysicsFn_Float(a, 1); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetCircleShape)
{
    BuiltinArgs<2> a(argc, args);
    CPhysicsFixture* fixture;
    CPhysicsWorld* world;
    if (FixtureAndWorld(a.get(), &fixture, &world))
        fixture->SetCircleShape(PhysicsFn_Float(a.get(), 1) * world->scale);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetBoxShape)
{
    BuiltinArgs<3> a(argc, args);
    CPhysicsFixture* fixture;
    CPhysicsWorld* world;
    if (FixtureAndWorld(a.get(), &fixture, &world))
        fixture->SetBoxShape(PhysicsFn_Float(a.get(), 1) * world->scale, PhysicsFn_Float(a.get(), 2) * world->scale);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetEdgeShape)
{
    BuiltinArgs<5> a(argc, args);
    CPhysicsFixture* fixture;
    CPhysicsWorld* world;
    if (!FixtureAndWorld(a.get(), &fixture, &world))
        return;
    float s = world->scale;
    fixture->SetEdgeShape(PhysicsFn_Float(a.get(), 1) * s, PhysicsFn_Float(a.get(), 2) * s,
                          PhysicsFn_Float(a.get(), 3) * s, PhysicsFn_Float(a.get(), 4) * s);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetPolygonShape)
{
    WithFixture<1>(argc, args, [](CPhysicsFixture* f, const RValue*) { f->SetPolygonShape(); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetChainShape)
{
    WithFixture<2>(argc, args, [](CPhysicsFixture* f, const RValue* a) { f->SetChainShape(PhysicsFn_Flag(a, 1)); });
}

PHYSICS_BUILTIN(F_PhysicsFixtureAddPoint)
{
    BuiltinArgs<3> a(argc, args);
    CPhysicsFixture* fixture;
    CPhysicsWorld* world;
    if (!FixtureAndWorld(a.get(), &fixture, &world))
        return;
    if (!fixture->AddPoint(PhysicsFn_Float(a.get(), 1) * world->scale, PhysicsFn_Float(a.get(), 2) * world->scale))
        PhysicsFn_Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

PHYSICS_BUILTIN(F_PhysicsFixtureBind)
{
    BuiltinArgs<2> a(argc, args);
    Bind(result, self, a.get(), 0.0f, 0.0f);
}

PHYSICS_BUILTIN(F_PhysicsFixtureBindExt)
{
    BuiltinArgs<4> a(argc, args);
    Bind(result, self, a.get(), PhysicsFn_Float(a.get(), 2), PhysicsFn_Float(a.get(), 3));
}

PHYSICS_BUILTIN(F_PhysicsFixtureDelete)
{
    BuiltinArgs<1> a(argc, args);
    PhysicsFixture_Delete(PhysicsFn_Round(a.get(), 0));
}
