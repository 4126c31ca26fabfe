// Invariants of the particle solver, each on a seeded scene stepped at a
// fixed 1/60 s: conservation, settling water inside its container, rigid and
// elastic groups keeping their shape, powder piling and water levelling,
// buoyancy, and wall particles that stay put.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "physics/fluid/fluid_system.h"
#include "physics/physics_world.h"

namespace {

constexpr float kRadius = 0.05f;  // metres
constexpr int32_t kRate = 60;

// A world at 1 pixel = 1 metre (so the built-in units are metres), gravity
// 10 down, particles of kRadius, and a static open box: floor at y = 0,
// walls at x = 0 and x = width, all 0.5 m thick and 6 m high.
struct Tank {
    explicit Tank(float width) : world(1.0f, kRate), width(width)
    {
        world.Particles().def.radius = kRadius;
        b2BodyDef def;
        b2Body* ground = world.World()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(width / 2 + 0.5f, 0.25f, b2Vec2(width / 2, 0.25f), 0);
        ground->CreateFixture(&box, 0);
        box.SetAsBox(0.25f, 3.0f, b2Vec2(-0.25f, -3.0f), 0);
        ground->CreateFixture(&box, 0);
        box.SetAsBox(0.25f, 3.0f, b2Vec2(width + 0.25f, -3.0f), 0);
        ground->CreateFixture(&box, 0);
        // y grows downwards: the floor's top is y = 0, the tank rises to -6.
    }
    int32_t Fill(float x0, float x1, float y0, float y1, uint32_t flags = 0, uint32_t groupFlags = 0)
    {
        world.BeginParticleGroup(flags, groupFlags, (x0 + x1) / 2, (y0 + y1) / 2, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
        world.SetParticleGroupBox((x1 - x0) / 2, (y1 - y0) / 2);
        return world.EndParticleGroup();
    }
    void Run(int32_t steps)
    {
        for (int32_t i = 0; i < steps; ++i)
            world.StepFrame(kRate);
    }
    float KineticEnergy() const
    {
        const CFluidSystem& s = world.Particles();
        float e = 0.0f;
        for (const b2Vec2& v : s.velocities)
            e += 0.5f * s.ParticleMass() * b2Dot(v, v);
        return e;
    }
    bool AllInside() const
    {
        for (const b2Vec2& p : world.Particles().positions)
            if (!(p.x > 0.0f && p.x < width && p.y < 0.0f && p.y > -6.0f))
                return false;
        return true;
    }
    // Highest surface (smallest y) in each of `columns` strips, minus the
    // lowest, in metres.
    float SurfaceSpread(int32_t columns, float from, float to) const
    {
        std::vector<float> top(columns, 0.0f);
        for (const b2Vec2& p : world.Particles().positions) {
            int32_t c = static_cast<int32_t>((p.x - from) / (to - from) * columns);
            if (c >= 0 && c < columns)
                top[c] = std::min(top[c], p.y);
        }
        auto [lo, hi] = std::minmax_element(top.begin(), top.end());
        return *hi - *lo;
    }
    CPhysicsWorld world;
    float width;
};

TEST(ParticleSolver, CountAndMassConservedWhileNothingIsDeleted)
{
    Tank tank(3.0f);
    int32_t g = tank.Fill(0.5f, 2.0f, -3.0f, -1.5f);
    int32_t count = tank.world.Particles().Count();
    float mass = tank.world.GetParticleGroupValue(g, CPhysicsWorld::GroupQuery::Mass);
    for (int32_t i = 0; i < 6; ++i) {
        tank.Run(30);
        EXPECT_EQ(tank.world.Particles().Count(), count);
        EXPECT_FLOAT_EQ(tank.world.GetParticleGroupValue(g, CPhysicsWorld::GroupQuery::Mass), mass);
    }
}

TEST(ParticleSolver, WaterSettlesInsideItsContainerAndLevelsOut)
{
    Tank tank(3.0f);
    tank.Fill(0.1f, 1.3f, -3.0f, -0.8f);  // a column at the left, dropped
    tank.Run(600);
    EXPECT_TRUE(tank.AllInside());
    // Root-mean-square speed below 0.1 m/s, after a fall of about 1 m.
    float perParticle = tank.KineticEnergy() / tank.world.Particles().Count();
    EXPECT_LT(perParticle, 0.5f * tank.world.Particles().ParticleMass() * 0.1f * 0.1f);
    EXPECT_LT(tank.SurfaceSpread(6, 0.3f, 2.7f), 2 * kRadius);
}

TEST(ParticleSolver, PowderStaysInItsContainer)
{
    Tank tank(4.0f);
    tank.Fill(1.7f, 2.3f, -3.0f, -0.05f, eParticle_Powder);
    tank.Run(300);
    EXPECT_TRUE(tank.AllInside());
}

// Largest relative change of the distance between any two particles of a
// group since `before`.
float ShapeChange(const CFluidSystem& s, const std::vector<b2Vec2>& before, int32_t first, int32_t last)
{
    float worst = 0.0f;
    for (int32_t i = first; i < last; ++i)
        for (int32_t j = i + 1; j < last; ++j) {
            float d0 = b2Distance(before[i - first], before[j - first]);
            float d1 = b2Distance(s.positions[i], s.positions[j]);
            worst = std::max(worst, std::fabs(d1 - d0) / d0);
        }
    return worst;
}

// How far a group is from its shape in `before`: after the best rigid fit
// (centres together, best rotation), the root-mean-square displacement as
// a share of the group's root-mean-square radius.
float ShapeError(const CFluidSystem& s, const std::vector<b2Vec2>& before, int32_t first, int32_t last)
{
    int32_t n = last - first;
    b2Vec2 c0(0, 0), c1(0, 0);
    for (int32_t i = 0; i < n; ++i) {
        c0 += before[i];
        c1 += s.positions[first + i];
    }
    c0 *= 1.0f / n;
    c1 *= 1.0f / n;
    float cross = 0, dot = 0, radius = 0;
    for (int32_t i = 0; i < n; ++i) {
        b2Vec2 a = before[i] - c0, b = s.positions[first + i] - c1;
        cross += b2Cross(a, b);
        dot += b2Dot(a, b);
        radius += b2Dot(a, a);
    }
    b2Rot r(std::atan2(cross, dot));
    float error = 0;
    for (int32_t i = 0; i < n; ++i) {
        b2Vec2 d = b2Mul(r, before[i] - c0) - (s.positions[first + i] - c1);
        error += b2Dot(d, d);
    }
    return std::sqrt(error / radius);
}

TEST(ParticleSolver, RigidGroupKeepsItsDistancesWhileItFallsAndLands)
{
    Tank tank(3.0f);
    tank.world.BeginParticleGroup(0, eGroup_Rigid, 1.5f, -2.0f, 30, 0, 0, 90, 0xFFFFFF, 1, 1, 0);
    tank.world.SetParticleGroupBox(0.3f, 0.2f);
    int32_t g = tank.world.EndParticleGroup();
    const CParticleGroup* group = tank.world.Particles().Slot(g);
    std::vector<b2Vec2> before(tank.world.Particles().positions.begin() + group->first,
                               tank.world.Particles().positions.begin() + group->last);
    tank.Run(240);
    EXPECT_GT(tank.world.GetParticleGroupValue(g, CPhysicsWorld::GroupQuery::CentreY), -0.6f) << "did not land";
    EXPECT_LT(ShapeChange(tank.world.Particles(), before, group->first, group->last), 0.01f);
}

TEST(ParticleSolver, ElasticGroupReturnsToItsShapeAfterAPush)
{
    CPhysicsWorld world(1.0f, kRate);
    world.SetGravity(0, 0);
    world.Particles().def.radius = kRadius;
    world.BeginParticleGroup(eParticle_Elastic, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
    world.SetParticleGroupBox(0.4f, 0.2f);
    int32_t g = world.EndParticleGroup();
    const CFluidSystem& s = world.Particles();
    const CParticleGroup* group = s.Slot(g);
    std::vector<b2Vec2> before(s.positions.begin() + group->first, s.positions.begin() + group->last);
    // Push the right half up and the left half down.
    for (int32_t i = group->first; i < group->last; ++i)
        world.Particles().velocities[i] = b2Vec2(0.0f, s.positions[i].x > 0 ? -1.0f : 1.0f);
    world.StepFrame(kRate);
    world.StepFrame(kRate);
    EXPECT_GT(ShapeError(s, before, group->first, group->last), 0.05f);
    for (int32_t i = 0; i < 480; ++i)
        world.StepFrame(kRate);
    EXPECT_LT(ShapeError(s, before, group->first, group->last), 0.05f);
}

// A 0.4 m box of the given density dropped onto a pool: where its centre
// ends up, in metres above the floor.
float BoxRestingHeight(float density)
{
    Tank tank(2.0f);
    tank.Fill(0.05f, 1.95f, -1.0f, -0.05f);
    tank.Run(180);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(1.0f, -1.6f);
    b2Body* box = tank.world.World()->CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(0.2f, 0.2f);
    box->CreateFixture(&shape, density);
    tank.Run(480);
    return -box->GetPosition().y;
}

TEST(ParticleSolver, LightBoxFloatsAndDenseBoxSinks)
{
    float light = BoxRestingHeight(0.4f);
    float dense = BoxRestingHeight(3.0f);
    EXPECT_GT(light, 0.85f) << "should float near the surface at 1 m";
    EXPECT_LT(dense, 0.45f) << "should rest near the floor";
}

TEST(ParticleSolver, WallParticlesNeverMove)
{
    Tank tank(3.0f);
    tank.Fill(0.02f, 2.98f, -0.5f, -0.2f, eParticle_Wall);  // a shelf across the tank
    int32_t walls = tank.world.Particles().Count();
    std::vector<b2Vec2> before = tank.world.Particles().positions;
    tank.Fill(1.0f, 2.0f, -2.0f, -1.0f);  // water poured on it
    tank.Run(200);
    for (int32_t i = 0; i < walls; ++i)
        EXPECT_EQ(tank.world.Particles().positions[i], before[i]);
    // The water rests on the shelf: most of it stays above.
    int32_t above = 0;
    for (int32_t i = walls; i < tank.world.Particles().Count(); ++i)
        above += tank.world.Particles().positions[i].y < -0.4f;
    EXPECT_GT(above, (tank.world.Particles().Count() - walls) / 2);
}

}  // namespace

namespace {

// A particle made at a non-finite place neither crashes the step nor keeps
// the others from meeting the floor.
TEST(ParticleSolver, NonFiniteParticleLeavesTheOthersAlone)
{
    Tank tank(3.0f);
    tank.world.CreateParticle(0, NAN, -1.0f, 0, 0, 0, 1, 0);
    tank.world.CreateParticle(0, INFINITY, -1.0f, NAN, 0, 0, 1, 0);
    tank.Fill(1.0f, 2.0f, -1.5f, -0.5f);
    tank.Run(120);
    int32_t inside = 0;
    for (const b2Vec2& p : tank.world.Particles().positions)
        inside += p.x > 0.0f && p.x < 3.0f && p.y < 0.0f && p.y > -6.0f;
    EXPECT_EQ(inside, tank.world.Particles().Count() - 2);
}

}  // namespace

namespace {

// The same column of particles dropped in the middle of a wide tank: the
// surface height difference between the heap's middle and the tank's sides.
float DroppedColumnSpread(uint32_t flags)
{
    Tank tank(4.0f);
    tank.Fill(1.7f, 2.3f, -3.0f, -0.05f, flags);
    tank.Run(600);
    EXPECT_TRUE(tank.AllInside());
    return tank.SurfaceSpread(8, 0.2f, 3.8f);
}

TEST(ParticleSolver, PowderPilesWithASlopeWhereWaterLevelsOut)
{
    float water = DroppedColumnSpread(0);
    float powder = DroppedColumnSpread(eParticle_Powder);
    EXPECT_LT(water, 2 * kRadius);
    EXPECT_GT(powder, 6 * kRadius);
}

}  // namespace
