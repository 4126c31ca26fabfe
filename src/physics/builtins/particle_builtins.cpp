// The particle built-ins. Box2D 2.4 has no particle system, so every world
// is a world without particles: the built-ins check their arguments and the
// world as usual and answer as such a world does (no particles, no groups,
// nothing drawn or written); the particle-system settings keep the values
// set.
#include <string>

#include "core/ds/ds_registry.h"
#include "physics/builtins/physics_builtins.h"
#include "physics/physics_hooks.h"
#include "physics/physics_world.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"

namespace {

// The world, or null after "<prefix>() The current room does not have a
// physics world representation".
CPhysicsWorld* World(const char* prefix)
{
    // The prefix is needed because PhysicsFn_Report is given finished text:
    // "physics_particle_count" becomes "physics_particle_count() The current room does not have a
    // physics world representation".
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr)
        PhysicsFn_Report((std::string(prefix) + "() " + PHYSICS_NO_WORLD).c_str());
    return world;
}

// Reads N arguments (reporting missing or mistyped ones), then checks the world.
template <int N>
CPhysicsWorld* ArgsAndWorld(const char* prefix, int argc, RValue* args)
{
    BuiltinArgs<N> a(argc, args);
    // The values are dropped, since the reads are made only to have the arguments checked. With N
    // = 0, as for physics_particle_count, the loop body does not run and only the world check is
    // left.
    for (int i = 0; i < N; ++i)
        QVGetReal(a.get(), i);
    // The world is checked last, so a call made without a world still has its arguments read
    // first.
    return World(prefix);
}

// Answers `none` without a world and `empty` in one (it holds no particles).
template <int N>
void Answer(const char* prefix, int argc, RValue* args, RValue* result, double none, double empty)
{
    // physics_particle_count passes none = -1 and empty = 0, so a script gets -1 in a room without
    // a world and 0 in a room with one. physics_particle_create passes -1 for both, so there the
    // answer does not tell the two cases apart.
    result->val = ArgsAndWorld<N>(prefix, argc, args) != nullptr ? empty : none;
}

// Built-ins without a result: the value stays the real 0.
template <int N>
void Check(const char* prefix, int argc, RValue* args)
{
    // The returned pointer is dropped on purpose: a world without particles has nothing to change,
    // and the call matters only for its reports.
    ArgsAndWorld<N>(prefix, argc, args);
}

}  // namespace

// Expands to a whole function definition, so the rows below take no semicolon. The body uses argc
// and args by name and therefore depends on the parameter names that PHYSICS_BUILTIN declares. n
// becomes a template argument and must be a compile-time constant.
#define PARTICLE_CHECK(name, prefix, n) \
    PHYSICS_BUILTIN(name) { Check<n>(prefix, argc, args); }
// The last two values go in the order no world, then empty world. Both are plain numbers, so
// swapping them still compiles and only changes the answers.
#define PARTICLE_ANSWER(name, prefix, n, none, empty) \
    PHYSICS_BUILTIN(name) { Answer<n>(prefix, argc, args, result, none, empty); }

// The string in a row is only the text put in front of a report and need not be unique: the two
// draw rows share "physics_particles_draw" while reading 4 and 9 arguments. The number after it
// decides how many arguments are read.
PARTICLE_ANSWER(F_PhysicsParticleCreate, "physics_particle_create", 8, -1, -1)
PARTICLE_CHECK(F_PhysicsParticleDelete, "physics_particle_delete", 1)
PARTICLE_CHECK(F_PhysicsParticleDeleteRegionCircle, "physics_particle_delete_region_circle", 3)
PARTICLE_CHECK(F_PhysicsParticleDeleteRegionBox, "physics_particle_delete_region_box", 4)
PARTICLE_CHECK(F_PhysicsParticleSetFlags, "physics_particle_set_flags", 2)
PARTICLE_CHECK(F_PhysicsParticleSetCategoryFlags, "physics_particle_set_category_flags", 2)
PARTICLE_CHECK(F_PhysicsParticleSetGroupFlags, "physics_particle_set_group_flags", 2)
PARTICLE_ANSWER(F_PhysicsParticleGetGroupFlags, "physics_particle_get_group_flags", 1, -1, 0)
PARTICLE_CHECK(F_PhysicsParticleDraw, "physics_particles_draw", 4)
PARTICLE_CHECK(F_PhysicsParticleDrawExt, "physics_particles_draw", 9)
PARTICLE_ANSWER(F_PhysicsParticleCount, "physics_particle_count", 0, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGetData, "physics_particle_data", 2, -1, -1)
PARTICLE_CHECK(F_PhysicsParticleGroupBegin, "physics_particle_group_begin", 12)
PARTICLE_CHECK(F_PhysicsParticleGroupCircle, "physics_particle_group_circle", 1)
PARTICLE_CHECK(F_PhysicsParticleGroupBox, "physics_particle_group_box", 2)
PARTICLE_CHECK(F_PhysicsParticleGroupPolygon, "physics_particle_group_polygon", 0)
PARTICLE_CHECK(F_PhysicsParticleGroupAddPoint, "physics_particle_group_add_point", 2)
PARTICLE_ANSWER(F_PhysicsParticleGroupEnd, "physics_particle_group_end", 0, -1, -1)
PARTICLE_CHECK(F_PhysicsParticleGroupJoin, "physics_particle_group_join", 2)
PARTICLE_CHECK(F_PhysicsParticleGroupDelete, "physics_particle_group_delete", 1)
PARTICLE_ANSWER(F_PhysicsParticleGroupCount, "physics_particle_group_count", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetData, "physics_particle_group_get_data", 3, -1, -1)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetMass, "physics_particle_group_get_mass", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetInertia, "physics_particle_group_get_inertia", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetCentreX, "physics_particle_group_get_centre_x", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetCentreY, "physics_particle_group_get_centre_y", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetVelX, "physics_particle_group_get_vel_x", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetVelY, "physics_particle_group_get_vel_y", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetAngVel, "physics_particle_group_get_ang_vel", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetX, "physics_particle_group_get_x", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetY, "physics_particle_group_get_y", 1, -1, 0)
PARTICLE_ANSWER(F_PhysicsParticleGroupGetAngle, "physics_particle_group_get_angle", 1, -1, 0)

PHYSICS_BUILTIN(F_PhysicsParticleGetDataParticle)
{
    // Registered with two arguments but reads three: a call with fewer is
    // refused before anything is read.
    result->val = -1;
    // The -1 is set before this test so that a refused call has an answer too. With argc = 2 the
    // call ends here; with argc = 3 it goes on to read indexes 0 to 2.
    if (argc < 3) {
        PhysicsFn_Report("physics_particle_get_data_particle: expects 3 arguments (index, buffer, flags)");
        return;
    }
    // The world found here is not used, so the answer stays -1 with or without one.
    ArgsAndWorld<3>("physics_particle_get_data_particle", argc, args);
}

// The list id is read and rounded before the world check, and the list is looked up only when
// there is a world. The result of the lookup is dropped, as there are no particles inside the
// polygon to delete.
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionPoly)
{
    BuiltinArgs<1> a(argc, args);
    int32_t list = PhysicsFn_Round(a.get(), 0);
    if (World("physics_particle_delete_region_poly") != nullptr)
        DsList_Lookup(list);
}

namespace {

// Shared body of the getters below. The callable runs only when a world was found, so the lambdas
// can take a reference and need no null test of their own.
template <typename Read>
void Setting(const char* prefix, RValue* result, Read read)
{
    // Set first, so a missing world leaves -1 as the answer. A setting that itself holds -1 reads
    // the same, and only the report tells them apart.
    result->val = -1;
    if (CPhysicsWorld* world = World(prefix))
        result->val = read(*world);
}

// Shared body of the setters, the counterpart of Setting. Without a world the value is read, the
// missing world is reported and the value is dropped.
template <typename Write>
void Store(const char* prefix, int argc, RValue* args, Write write)
{
    BuiltinArgs<1> a(argc, args);
    // Read before the world lookup so that the argument is checked even when there is nowhere to
    // store it.
    double value = QVGetReal(a.get(), 0);
    if (CPhysicsWorld* world = World(prefix))
        write(*world, value);
}

}  // namespace

PHYSICS_BUILTIN(F_PhysicsParticleGetMaxCount)
{
    Setting("physics_particle_max_count", result, [](CPhysicsWorld& w) { return static_cast<double>(w.particles.maxCount); });
}
// The radius is kept multiplied by the world's scale, so it is divided again on the way out. With
// a scale of 0.1, a stored 2.0 is answered as about 20. The scale used is the one in force at this
// call.
PHYSICS_BUILTIN(F_PhysicsParticleGetRadius)
{
    Setting("physics_particle_radius", result, [](CPhysicsWorld& w) { return static_cast<double>(w.particles.radius / w.scale); });
}
// Unlike the radius, the density is passed through without applying the scale, in the setter as
// well, so both sides must stay unscaled together.
PHYSICS_BUILTIN(F_PhysicsParticleGetDensity)
{
    Setting("physics_particle_density", result, [](CPhysicsWorld& w) { return static_cast<double>(w.particles.density); });
}
PHYSICS_BUILTIN(F_PhysicsParticleGetDamping)
{
    Setting("physics_particle_damping", result, [](CPhysicsWorld& w) { return static_cast<double>(w.particles.damping); });
}
PHYSICS_BUILTIN(F_PhysicsParticleGetGravityScale)
{
    Setting("physics_particle_gravity_scale", result,
            [](CPhysicsWorld& w) { return static_cast<double>(w.particles.gravityScale); });
}
// Stored as a whole number, so a fraction is lost: a script that sets 99.7 reads back 100.
PHYSICS_BUILTIN(F_PhysicsParticleSetMaxCount)
{
    Store("physics_particle_set_max_count", argc, args,
             [](CPhysicsWorld& w, double v) { w.particles.maxCount = BuiltinVar_RoundInt(v); });
}
// Converts from room units to the world's metres: 20 with a scale of 0.1 is kept as about 2.0.
// This must remain the inverse of the division in F_PhysicsParticleGetRadius.
PHYSICS_BUILTIN(F_PhysicsParticleSetRadius)
{
    Store("physics_particle_set_radius", argc, args,
             [](CPhysicsWorld& w, double v) { w.particles.radius = static_cast<float>(v) * w.scale; });
}
// The narrowing to float shows when the value is read back: 0.1 comes out as roughly 0.1000000015,
// so scripts should not compare it for exact equality.
PHYSICS_BUILTIN(F_PhysicsParticleSetDensity)
{
    Store("physics_particle_set_density", argc, args,
             [](CPhysicsWorld& w, double v) { w.particles.density = static_cast<float>(v); });
}
PHYSICS_BUILTIN(F_PhysicsParticleSetDamping)
{
    Store("physics_particle_set_damping", argc, args,
             [](CPhysicsWorld& w, double v) { w.particles.damping = static_cast<float>(v); });
}
PHYSICS_BUILTIN(F_PhysicsParticleSetGravityScale)
{
    Store("physics_particle_set_gravity_scale", argc, args,
             [](CPhysicsWorld& w, double v) { w.particles.gravityScale = static_cast<float>(v); });
}
