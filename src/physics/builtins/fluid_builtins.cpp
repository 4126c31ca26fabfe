// The particle built-ins: arguments read in the family's conventions (flags
// truncated to 64-bit integers and used as 32 bits, other integers rounded),
// then the current room's world does the work. Without a world each reports
// "<prefix>() The current room does not have a physics world representation".
#include <cmath>
#include <string>
#include <vector>

#include "core/ds/ds_list.h"
#include "core/ds/ds_registry.h"
#include "core/buffer_registry.h"
#include "core/ibuffer.h"
#include "physics/builtins/physics_builtins.h"
#include "physics/fluid/fluid_system.h"
#include "physics/physics_hooks.h"
#include "physics/physics_world.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"

namespace {

// The world, or null after the prefixed no-world report.
CPhysicsWorld* ParticleWorld(const char* prefix)
{
    CPhysicsWorld* world = Physics_CurrentWorld();
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // stays valid for the whole report call.
    if (world == nullptr)
        PhysicsFn_Report((std::string(prefix) + "() " + PHYSICS_NO_WORLD).c_str());
    return world;
}

// Truncated to a 64-bit integer, low 32 bits kept; out-of-range and NaN
// values give 0.
uint32_t ParticleFlags(const ArgReader& args, int index)
{
    double v = std::trunc(args.R(index));
    // Written as a negated "less than" because every comparison with NaN is false, which sends NaN
    // down this path too. The limit lies just below 2^63 (about 9.223e18), so the cast that
    // follows is always in range.
    if (!(std::fabs(v) < 9.2e18))
        return 0;
    // Goes through the signed type first, because converting a negative double directly to an
    // unsigned integer is undefined. -1 becomes 0xFFFFFFFF with all flags set, and 4294967297
    // becomes 1.
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

// A group argument of the getters, truncated towards zero.
int32_t TruncatedIndex(const ArgReader& args, int index)
{
    double v = std::trunc(args.R(index));
    // The range is tested before the cast, since an out-of-range conversion is undefined. 2.9
    // gives 2 and -0.5 gives 0, while NaN and values beyond 32 bits give -1.
    return v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<int32_t>(v) : -1;
}

// The buffer of an index, or null after "Illegal Buffer Index".
IBuffer* ParticleBuffer(int32_t index)
{
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr)
        PhysicsFn_Report("Illegal Buffer Index");
    return buffer;
}

template <int N>
CPhysicsWorld* ReadAll(const char* prefix, int argc, RValue* args)
{
    BuiltinReader<N> a(argc, args);
    for (int i = 0; i < N; ++i)
        a.R(i);
    return ParticleWorld(prefix);
}

// A group getter: -1 without a world, else the world's value.
void GroupGetter(const char* prefix, int argc, RValue* args, RValue* result, CPhysicsWorld::GroupQuery what)
{
    // The group is truncated here, whereas F_PhysicsParticleGroupCount and the other group calls
    // round it. An argument of 2.6 therefore means group 2 in these getters and group 3 there.
    BuiltinReader<1> a(argc, args);
    int32_t group = TruncatedIndex(a, 0);
    result->val = -1;
    if (CPhysicsWorld* world = ParticleWorld(prefix))
        result->val = world->GetParticleGroupValue(group, what);
}

}  // namespace

BUILTIN(F_PhysicsParticleCreate)
{
    // Position and velocity go to the world exactly as the script gave them: no scale is applied
    // at this level. The same holds for the regions and group shapes below, unlike the fixture
    // built-ins, which scale before calling.
    BuiltinReader<8> a(argc, args);
    uint32_t flags = ParticleFlags(a, 0);
    float x = PhysicsFn_Float(a, 1), y = PhysicsFn_Float(a, 2);
    float vx = PhysicsFn_Float(a, 3), vy = PhysicsFn_Float(a, 4);
    int32_t colour = PhysicsFn_Round(a, 5);
    // Alpha stays a double up to the world call, while the coordinates are narrowed to float.
    double alpha = a.R(6);
    int32_t category = PhysicsFn_Round(a, 7);
    // The value returned when there is no world to create the particle in.
    result->val = -1;
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_create"))
        result->val = world->CreateParticle(flags, x, y, vx, vy, colour, alpha, category);
}

BUILTIN(F_PhysicsParticleDelete)
{
    BuiltinReader<1> a(argc, args);
    int32_t index = PhysicsFn_Round(a, 0);
    // No result is written by the delete calls; without a world they only report.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_delete"))
        world->DeleteParticle(index);
}

BUILTIN(F_PhysicsParticleDeleteRegionCircle)
{
    BuiltinReader<3> a(argc, args);
    float x = PhysicsFn_Float(a, 0), y = PhysicsFn_Float(a, 1), r = PhysicsFn_Float(a, 2);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_circle"))
        world->DeleteParticlesInCircle(x, y, r);
}

BUILTIN(F_PhysicsParticleDeleteRegionBox)
{
    BuiltinReader<4> a(argc, args);
    float x = PhysicsFn_Float(a, 0), y = PhysicsFn_Float(a, 1);
    // The third and fourth arguments are passed on separately as hw and hh, after the x and y of
    // the region.
    float hw = PhysicsFn_Float(a, 2), hh = PhysicsFn_Float(a, 3);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_box"))
        world->DeleteParticlesInBox(x, y, hw, hh);
}

BUILTIN(F_PhysicsParticleDeleteRegionPoly)
{
    BuiltinReader<1> a(argc, args);
    int32_t id = PhysicsFn_Round(a, 0);
    // The world is checked before the list, so a missing world is reported even when the list id
    // is bad as well. A missing or empty list ends the call silently.
    CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_poly");
    if (world == nullptr)
        return;
    CDS_List* list = DsList_Lookup(id);
    if (list == nullptr || list->Size() == 0)
        return;
    std::vector<b2Vec2> points;
    // The list holds x and y alternately. The i + 1 test drops a last value that has no partner:
    // five items give the points (0, 1) and (2, 3) by index, and item 4 is ignored. A list with a
    // single item passes an empty polygon on.
    for (int32_t i = 0; i + 1 < list->Size(); i += 2)
        points.emplace_back(static_cast<float>(RValue_ToReal(list->GetItem(i))),
                            static_cast<float>(RValue_ToReal(list->GetItem(i + 1))));
    world->DeleteParticlesInPolygon(points);
}

namespace {

// A setter of (rounded index, flags) on the world.
void IndexAndFlags(const char* prefix, int argc, RValue* args, void (CPhysicsWorld::*set)(int32_t, uint32_t))
{
    // The setter comes in as a member pointer, so the three built-ins below share the argument
    // handling and differ in prefix and method. The first argument is rounded but the flags are
    // truncated: (2.6, 2.6) means index 3 with flags 2.
    BuiltinReader<2> a(argc, args);
    int32_t index = PhysicsFn_Round(a, 0);
    uint32_t flags = ParticleFlags(a, 1);
    if (CPhysicsWorld* world = ParticleWorld(prefix))
        (world->*set)(index, flags);
}

}  // namespace

BUILTIN(F_PhysicsParticleSetFlags)
{
    IndexAndFlags("physics_particle_set_flags", argc, args, &CPhysicsWorld::SetParticleFlags);
}

BUILTIN(F_PhysicsParticleSetCategoryFlags)
{
    IndexAndFlags("physics_particle_set_category_flags", argc, args, &CPhysicsWorld::SetParticleCategoryFlags);
}

BUILTIN(F_PhysicsParticleSetGroupFlags)
{
    // The index names a group here; in the two setters above it names a particle.
    IndexAndFlags("physics_particle_set_group_flags", argc, args, &CPhysicsWorld::SetParticleGroupFlags);
}

BUILTIN(F_PhysicsParticleGetGroupFlags)
{
    BuiltinReader<1> a(argc, args);
    int32_t group = PhysicsFn_Round(a, 0);
    // -1 marks a missing world; otherwise the world's own value replaces it.
    result->val = -1;
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_get_group_flags"))
        result->val = world->GetParticleGroupFlags(group);
}

BUILTIN(F_PhysicsParticleDraw)
{
    BuiltinReader<4> a(argc, args);
    uint32_t flags = ParticleFlags(a, 0);
    int32_t category = PhysicsFn_Round(a, 1);
    int32_t sprite = PhysicsFn_Round(a, 2), frame = PhysicsFn_Round(a, 3);
    // The no-world report carries the prefix "physics_particles_draw" both here and in
    // F_PhysicsParticleDrawExt, so the message alone does not tell the two apart.
    if (CPhysicsWorld* world = ParticleWorld("physics_particles_draw"))
        world->DrawParticles(flags, category, sprite, frame);
}

BUILTIN(F_PhysicsParticleDrawExt)
{
    BuiltinReader<9> a(argc, args);
    uint32_t flags = ParticleFlags(a, 0);
    int32_t category = PhysicsFn_Round(a, 1);
    int32_t sprite = PhysicsFn_Round(a, 2), frame = PhysicsFn_Round(a, 3);
    float xs = PhysicsFn_Float(a, 4), ys = PhysicsFn_Float(a, 5);
    // The script gives degrees and the world call receives radians: 180 becomes about 3.14159.
    float angle = static_cast<float>(a.R(6) * PHYSICS_PI / 180.0);
    int32_t colour = PhysicsFn_Round(a, 7);
    float alpha = PhysicsFn_Float(a, 8);
    if (CPhysicsWorld* world = ParticleWorld("physics_particles_draw"))
        world->DrawParticlesExt(flags, category, sprite, frame, xs, ys, angle, colour, alpha);
}

BUILTIN(F_PhysicsParticleCount)
{
    // Takes no arguments, so no reader is built.
    result->val = -1;
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_count"))
        result->val = world->Particles().Count();
}

BUILTIN(F_PhysicsParticleGetData)
{
    BuiltinReader<2> a(argc, args);
    int32_t buffer = PhysicsFn_Round(a, 0);
    uint32_t flags = ParticleFlags(a, 1);
    result->val = -1;
    // The world is tested before the buffer, so at most one of the two problems is reported per
    // call. The range runs from 0 to the current particle count and so covers all particles.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_data"))
        if (IBuffer* b = ParticleBuffer(buffer))
            world->WriteParticleData(b, flags, 0, world->Particles().Count());
}

BUILTIN(F_PhysicsParticleGetDataParticle)
{
    // Registered with two arguments but reads three: a call with fewer is
    // refused before anything is read.
    result->val = -1;
    if (argc < 3) {
        PhysicsFn_Report("physics_particle_get_data_particle: expects 3 arguments (index, buffer, flags)");
        return;
    }
    BuiltinReader<3> a(argc, args);
    int32_t index = PhysicsFn_Round(a, 0);
    int32_t buffer = PhysicsFn_Round(a, 1);
    uint32_t flags = ParticleFlags(a, 2);
    // Shares WriteParticleData with the call above, with the range cut down to one particle: index
    // 7 asks for 7 up to, but not including, 8.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_get_data_particle"))
        if (IBuffer* b = ParticleBuffer(buffer))
            world->WriteParticleData(b, flags, index, index + 1);
}

BUILTIN(F_PhysicsParticleGroupBegin)
{
    // Opens a group. The world holds the pending description between calls, which is why the shape
    // calls and F_PhysicsParticleGroupEnd take no group id. A script begins the group, sets a
    // circle, box or polygon, and then ends it; nothing in these built-ins checks that order.
    BuiltinReader<12> a(argc, args);
    const ArgReader& v = a;
    uint32_t flags = ParticleFlags(v, 0), groupFlags = ParticleFlags(v, 1);
    // The angle is passed on as read, with no conversion from degrees at this level.
    float x = PhysicsFn_Float(v, 2), y = PhysicsFn_Float(v, 3), angle = PhysicsFn_Float(v, 4);
    float vx = PhysicsFn_Float(v, 5), vy = PhysicsFn_Float(v, 6), angular = PhysicsFn_Float(v, 7);
    int32_t colour = PhysicsFn_Round(v, 8);
    double alpha = v.R(9);
    float strength = PhysicsFn_Float(v, 10);
    int32_t category = PhysicsFn_Round(v, 11);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_begin"))
        world->BeginParticleGroup(flags, groupFlags, x, y, angle, vx, vy, angular, colour, alpha, strength, category);
}

BUILTIN(F_PhysicsParticleGroupCircle)
{
    BuiltinReader<1> a(argc, args);
    float radius = PhysicsFn_Float(a, 0);
    // Acts on the group being described in the world, not on one that already exists.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_circle"))
        world->SetParticleGroupCircle(radius);
}

BUILTIN(F_PhysicsParticleGroupBox)
{
    BuiltinReader<2> a(argc, args);
    float hw = PhysicsFn_Float(a, 0), hh = PhysicsFn_Float(a, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_box"))
        world->SetParticleGroupBox(hw, hh);
}

BUILTIN(F_PhysicsParticleGroupPolygon)
{
    // Needs no arguments: the corners are supplied one at a time through
    // F_PhysicsParticleGroupAddPoint.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_polygon"))
        world->SetParticleGroupPolygon();
}

BUILTIN(F_PhysicsParticleGroupAddPoint)
{
    BuiltinReader<2> a(argc, args);
    float x = PhysicsFn_Float(a, 0), y = PhysicsFn_Float(a, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_add_point"))
        world->AddParticleGroupPoint(x, y);
}

BUILTIN(F_PhysicsParticleGroupEnd)
{
    result->val = -1;
    // Finishes the description built up since the begin call and returns the world's value for it,
    // or -1 without a world.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_end"))
        result->val = world->EndParticleGroup();
}

BUILTIN(F_PhysicsParticleGroupJoin)
{
    BuiltinReader<2> a(argc, args);
    // The order matters: argument 0 is `to` and argument 1 is `from`.
    int32_t to = PhysicsFn_Round(a, 0), from = PhysicsFn_Round(a, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_join"))
        world->JoinParticleGroups(to, from);
}

BUILTIN(F_PhysicsParticleGroupDelete)
{
    BuiltinReader<1> a(argc, args);
    int32_t group = PhysicsFn_Round(a, 0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_delete"))
        world->DeleteParticleGroup(group);
}

BUILTIN(F_PhysicsParticleGroupCount)
{
    BuiltinReader<1> a(argc, args);
    int32_t group = PhysicsFn_Round(a, 0);
    result->val = -1;
    // Does not go through GroupGetter, because the group argument is rounded here instead of
    // truncated.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_count"))
        result->val = world->GetParticleGroupValue(group, CPhysicsWorld::GroupQuery::Count);
}

BUILTIN(F_PhysicsParticleGroupGetData)
{
    BuiltinReader<3> a(argc, args);
    int32_t group = PhysicsFn_Round(a, 0);
    int32_t buffer = PhysicsFn_Round(a, 1);
    uint32_t flags = ParticleFlags(a, 2);
    result->val = -1;
    // Same order as the other data calls: first the world, then the buffer, and the data is
    // requested only when both exist.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_get_data"))
        if (IBuffer* b = ParticleBuffer(buffer))
            world->GetParticleGroupData(group, b, flags);
}

BUILTIN(F_PhysicsParticleGroupGetMass)
{
    // This getter and those below differ only in the query value, which tells the world what to
    // return. The text is used solely as the prefix of the no-world report.
    GroupGetter("physics_particle_group_get_mass", argc, args, result, CPhysicsWorld::GroupQuery::Mass);
}
BUILTIN(F_PhysicsParticleGroupGetInertia)
{
    GroupGetter("physics_particle_group_get_inertia", argc, args, result, CPhysicsWorld::GroupQuery::Inertia);
}
BUILTIN(F_PhysicsParticleGroupGetCentreX)
{
    GroupGetter("physics_particle_group_get_centre_x", argc, args, result, CPhysicsWorld::GroupQuery::CentreX);
}
BUILTIN(F_PhysicsParticleGroupGetCentreY)
{
    GroupGetter("physics_particle_group_get_centre_y", argc, args, result, CPhysicsWorld::GroupQuery::CentreY);
}
BUILTIN(F_PhysicsParticleGroupGetVelX)
{
    GroupGetter("physics_particle_group_get_vel_x", argc, args, result, CPhysicsWorld::GroupQuery::VelX);
}
BUILTIN(F_PhysicsParticleGroupGetVelY)
{
    GroupGetter("physics_particle_group_get_vel_y", argc, args, result, CPhysicsWorld::GroupQuery::VelY);
}
BUILTIN(F_PhysicsParticleGroupGetAngVel)
{
    GroupGetter("physics_particle_group_get_ang_vel", argc, args, result, CPhysicsWorld::GroupQuery::AngVel);
}
BUILTIN(F_PhysicsParticleGroupGetX)
{
    // X and Y are queries of their own, separate from CentreX and CentreY above.
    GroupGetter("physics_particle_group_get_x", argc, args, result, CPhysicsWorld::GroupQuery::X);
}
BUILTIN(F_PhysicsParticleGroupGetY)
{
    GroupGetter("physics_particle_group_get_y", argc, args, result, CPhysicsWorld::GroupQuery::Y);
}
BUILTIN(F_PhysicsParticleGroupGetAngle)
{
    GroupGetter("physics_particle_group_get_angle", argc, args, result, CPhysicsWorld::GroupQuery::Angle);
}

namespace {

// Shared by the getters without arguments. `read` receives the particle definition and the world's
// scale, so a getter of a length can convert it back to pixels and the others can ignore the
// scale.
template <typename Read>
void Setting(const char* prefix, RValue* result, Read read)
{
    result->val = -1;
    if (CPhysicsWorld* world = ParticleWorld(prefix))
        result->val = read(world->Particles().def, world->scale);
}

// The value reaches `write` as a double, so a lambda can check it before narrowing it to float.
// The lambda works on the world's own definition and may leave it untouched, which is how unusable
// values are refused.
template <typename Write>
void Store(const char* prefix, int argc, RValue* args, Write write)
{
    BuiltinReader<1> a(argc, args);
    double value = a.R(0);
    if (CPhysicsWorld* world = ParticleWorld(prefix))
        write(world->Particles().def, value, world->scale);
}

// Settings the solver can run with: finite, the radius above 0, the rest
// not negative; anything else leaves the setting as it was.
bool Usable(double v) { return std::isfinite(v) && v >= 0.0; }

}  // namespace

BUILTIN(F_PhysicsParticleGetMaxCount)
{
    Setting("physics_particle_max_count", result, [](const ParticleSystemDef& d, float) { return double(d.maxCount); });
}
BUILTIN(F_PhysicsParticleGetRadius)
{
    // Undoes the multiplication in F_PhysicsParticleSetRadius. At a scale of 0.1, a radius of 20
    // is stored as 2 and reads back as 20.
    Setting("physics_particle_radius", result, [](const ParticleSystemDef& d, float s) { return double(d.radius / s); });
}
BUILTIN(F_PhysicsParticleGetDensity)
{
    Setting("physics_particle_density", result, [](const ParticleSystemDef& d, float) { return double(d.density); });
}
BUILTIN(F_PhysicsParticleGetDamping)
{
    Setting("physics_particle_damping", result,
            [](const ParticleSystemDef& d, float) { return double(d.dampingStrength); });
}
BUILTIN(F_PhysicsParticleGetGravityScale)
{
    Setting("physics_particle_gravity_scale", result,
            [](const ParticleSystemDef& d, float) { return double(d.gravityScale); });
}
BUILTIN(F_PhysicsParticleSetMaxCount)
{
    Store("physics_particle_set_max_count", argc, args, [](ParticleSystemDef& d, double v, float) {
        int32_t count = BuiltinVar_RoundInt(v);
        // Clamped rather than refused: -5 stores 0, and a count above PARTICLE_COUNT_CAP stores
        // the cap.
        d.maxCount = count < 0 ? 0 : std::min(count, PARTICLE_COUNT_CAP);
    });
}
BUILTIN(F_PhysicsParticleSetRadius)
{
    Store("physics_particle_set_radius", argc, args, [](ParticleSystemDef& d, double v, float s) {
        // Scaled before the check, so the test applies to the very number that would be stored. A
        // positive input that shrinks to 0 in float is refused too.
        float r = static_cast<float>(v) * s;
        if (Usable(r) && r > 0.0f)
            d.radius = r;
    });
}
BUILTIN(F_PhysicsParticleSetDensity)
{
    Store("physics_particle_set_density", argc, args, [](ParticleSystemDef& d, double v, float) {
        // Zero is refused along with negative values, so setting 0 keeps the previous density.
        if (Usable(v) && v > 0.0)
            d.density = static_cast<float>(v);
    });
}
BUILTIN(F_PhysicsParticleSetDamping)
{
    Store("physics_particle_set_damping", argc, args, [](ParticleSystemDef& d, double v, float) {
        // Zero is accepted here, unlike for density and radius.
        if (Usable(v))
            d.dampingStrength = static_cast<float>(v);
    });
}
BUILTIN(F_PhysicsParticleSetGravityScale)
{
    Store("physics_particle_set_gravity_scale", argc, args, [](ParticleSystemDef& d, double v, float) {
        // Tests only for a finite value instead of using Usable, because a negative scale is
        // accepted: -1 is stored as it is.
        if (std::isfinite(v))
            d.gravityScale = static_cast<float>(v);
    });
}
