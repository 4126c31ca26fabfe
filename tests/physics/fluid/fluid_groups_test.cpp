// Particle groups in their world's slots: slot growth and reuse, joins and
// deletes, the pending definition with its unit conversions, and the caps
// on slots and particles.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/fluid/fluid_system.h"
#include "physics/physics_world.h"

namespace {

// Pairs a script colour and alpha with the four bytes a particle should store. The table test
// creates one particle per case; the tests after it drive CPhysicsWorld directly through groups: a
// pending definition is filled in, EndParticleGroup turns it into a group in a free slot and
// returns the slot number, and the definition stays for the next call. Deleting or joining frees a
// slot at once, but deleted particles keep their index and are counted until StepFrame removes
// them and moves the rest down.
struct ColourCase {
    // Red is the low byte and blue the third: 0x332211 is red 0x11, green 0x22, blue 0x33.
    int32_t colour;
    // Multiplied by 255 and truncated, so 0.5 gives 127.5 and then 127. NaN gives 0.
    double alpha;
    uint8_t r, g, b, a;
};

class ParticleColourBytes : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ParticleColourBytes, SplitsScriptColourAndTruncatesAlpha)
{
    const ColourCase& c = GetParam();
    CPhysicsWorld world(0.1f, 30);
    int32_t i = world.CreateParticle(0, 10, 20, 0, 0, c.colour, c.alpha, 0);
    // An assertion that stops the test, because the next line reads element 0, which exists only
    // if the particle was created.
    ASSERT_EQ(i, 0);
    const ParticleColour& got = world.Particles().colours[0];
    EXPECT_EQ(got.r, c.r);
    EXPECT_EQ(got.g, c.g);
    EXPECT_EQ(got.b, c.b);
    EXPECT_EQ(got.a, c.a);
}

INSTANTIATE_TEST_SUITE_P(Table, ParticleColourBytes,
                         ::testing::Values(ColourCase{0x332211, 1.0, 0x11, 0x22, 0x33, 255},
                                           ColourCase{0x0000FF, 0.5, 0xFF, 0, 0, 127},
                                           ColourCase{0xFFFFFF, 0.0, 0xFF, 0xFF, 0xFF, 0},
                                           // 2.0 * 255 = 510 keeps its low byte, 254
                                           ColourCase{0x00FF00, 2.0, 0, 0xFF, 0, 254},
                                           ColourCase{0x123456, NAN, 0x56, 0x34, 0x12, 0}));

TEST(ParticleGroups, SlotsGrowZeroOneThreeSixTen)
{
    CPhysicsWorld world(0.1f, 30);
    world.SetParticleGroupCircle(5);
    // The slot array grows only when it is full. The sizes follow (n + 1) * 3 / 2 rounded down: 0,
    // 1, 3, 6, 10, 16. The fourth group finds 3 slots taken and gets 6.
    const int32_t expectedSizes[] = {1, 3, 3, 6, 6, 6, 10, 10, 10, 10, 16};
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(world.EndParticleGroup(), i);
        EXPECT_EQ(static_cast<int32_t>(world.Particles().Slots().size()), expectedSizes[i]) << "group " << i;
    }
}

TEST(ParticleGroups, DeletedSlotIsReusedFirst)
{
    CPhysicsWorld world(0.1f, 30);
    world.SetParticleGroupCircle(5);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(world.EndParticleGroup(), i);
    world.DeleteParticleGroup(1);
    // The slot reads as empty at once, with no step in between.
    EXPECT_EQ(world.GetParticleGroupValue(1, CPhysicsWorld::GroupQuery::Count), 0.0f);
    EXPECT_EQ(world.EndParticleGroup(), 1);
    // Slots 0 to 2 are taken again, so the next group goes to slot 3.
    EXPECT_EQ(world.EndParticleGroup(), 3);
}

TEST(ParticleGroups, JoinEmptiesTheSecondSlotAndKeepsEveryParticle)
{
    CPhysicsWorld world(0.1f, 30);
    // The three groups differ in category, 7, 8 and 9, which later shows where each particle of
    // the joined group came from.
    world.BeginParticleGroup(0, 0, 100, 100, 0, 0, 0, 0, 0xFF, 1, 1, 7);
    world.SetParticleGroupBox(20, 20);
    int32_t g0 = world.EndParticleGroup();
    world.BeginParticleGroup(0, 0, 300, 100, 0, 0, 0, 0, 0xFF00, 1, 1, 8);
    world.SetParticleGroupCircle(15);
    int32_t g1 = world.EndParticleGroup();
    world.BeginParticleGroup(0, 0, 500, 100, 0, 0, 0, 0, 0xFF0000, 1, 1, 9);
    // No shape was set for this group: it uses the circle left in the definition by the one
    // before.
    int32_t g2 = world.EndParticleGroup();
    using Q = CPhysicsWorld::GroupQuery;
    float c0 = world.GetParticleGroupValue(g0, Q::Count), c1 = world.GetParticleGroupValue(g1, Q::Count);
    float c2 = world.GetParticleGroupValue(g2, Q::Count);
    ASSERT_GT(c0, 0);
    ASSERT_GT(c2, 0);
    int32_t total = world.Particles().Count();
    // Group g1 was created between the two, so the join has to move particles to give g0 one
    // unbroken range, and g1 must come through with its count unchanged.
    world.JoinParticleGroups(g0, g2);
    EXPECT_EQ(world.GetParticleGroupValue(g2, Q::Count), 0.0f);
    EXPECT_EQ(world.Particles().Slot(g2), nullptr);
    EXPECT_EQ(world.GetParticleGroupValue(g0, Q::Count), c0 + c2);
    EXPECT_EQ(world.GetParticleGroupValue(g1, Q::Count), c1);
    EXPECT_EQ(world.Particles().Count(), total);
    // The joined group's particles are contiguous and carry both categories.
    const CParticleGroup* joined = world.Particles().Slot(g0);
    int32_t sevens = 0, nines = 0;
    // A group's range includes first and stops before last.
    for (int32_t i = joined->first; i < joined->last; ++i) {
        EXPECT_EQ(world.Particles().groupOf[i], joined);
        sevens += world.Particles().userData[i] == 7;
        nines += world.Particles().userData[i] == 9;
    }
    EXPECT_EQ(sevens, c0);
    EXPECT_EQ(nines, c2);
    // Joining into itself, or with an empty slot, does nothing.
    world.JoinParticleGroups(g0, g0);
    world.JoinParticleGroups(g0, g2);
    // Slot 17 was never made.
    world.JoinParticleGroups(17, g0);
    EXPECT_EQ(world.GetParticleGroupValue(g0, Q::Count), c0 + c2);
}

TEST(ParticleGroups, DeletingASlotTwiceDoesNothingMore)
{
    CPhysicsWorld world(0.1f, 30);
    world.SetParticleGroupCircle(10);
    int32_t a = world.EndParticleGroup();
    int32_t b = world.EndParticleGroup();
    // Both groups come from the same definition, so one count serves for either.
    int32_t each = static_cast<int32_t>(world.GetParticleGroupValue(a, CPhysicsWorld::GroupQuery::Count));
    world.DeleteParticleGroup(a);
    EXPECT_EQ(world.GetParticleGroupValue(a, CPhysicsWorld::GroupQuery::Count), 0.0f);
    // The slot is already empty here, and the two calls below name slots that do not exist. All
    // three must leave b alone.
    world.DeleteParticleGroup(a);
    world.DeleteParticleGroup(-1);
    world.DeleteParticleGroup(1000);
    EXPECT_EQ(world.Particles().Count(), 2 * each);  // gone at the next step
    world.StepFrame(30);
    EXPECT_EQ(world.Particles().Count(), each);
    // With the particles of a gone, those of b move down to index 0 and its range moves with them.
    EXPECT_EQ(world.Particles().Slot(b)->first, 0);
}

TEST(ParticleGroups, PendingDefinitionConvertsUnitsAndIsKept)
{
    // At 0.05 metres per pixel, 200 pixels are 10 metres.
    CPhysicsWorld world(0.05f, 30);
    world.BeginParticleGroup(3, 2, 200, 100, 90, 40, -20, 180, 0x0000FF, 0.5, 0.75f, 4);
    // A reference to the world's own definition, not a copy, taken after Begin has filled it in.
    const ParticleGroupDef& d = world.PendingGroup();
    EXPECT_EQ(d.flags, 3u);
    EXPECT_EQ(d.groupFlags, 2u);
    EXPECT_FLOAT_EQ(d.position.x, 10.0f);
    EXPECT_FLOAT_EQ(d.position.y, 5.0f);
    EXPECT_NEAR(d.angle, -M_PI / 2, 1e-6);  // negated, in radians
    EXPECT_FLOAT_EQ(d.linearVelocity.x, 2.0f);
    // Velocity is only scaled: -20 * 0.05 = -1, with its sign kept.
    EXPECT_FLOAT_EQ(d.linearVelocity.y, -1.0f);
    EXPECT_NEAR(d.angularVelocity, M_PI, 1e-6);  // not negated
    EXPECT_EQ(d.colour.r, 0xFF);
    EXPECT_EQ(d.colour.a, 127);
    EXPECT_EQ(d.userData, 4);
    world.SetParticleGroupBox(0, 10);
    EXPECT_FLOAT_EQ(world.PendingGroup().shape.halfWidth, 0.05f);  // 0 becomes 1 pixel
    EXPECT_FLOAT_EQ(world.PendingGroup().shape.halfHeight, 0.5f);
    world.SetParticleGroupCircle(-40);
    // The sign of the radius is dropped: 40 * 0.05 = 2.
    EXPECT_FLOAT_EQ(world.PendingGroup().shape.radius, 2.0f);
    world.SetParticleGroupPolygon();
    // Ten different points are offered, and those after the eighth are ignored.
    for (int32_t i = 0; i < 10; ++i)
        world.AddParticleGroupPoint(std::cos(i * 0.6f) * 50, std::sin(i * 0.6f) * 50);
    EXPECT_EQ(world.PendingGroup().shape.points.size(), 8u);
    int32_t g = world.EndParticleGroup();
    // The definition stays for the next group.
    EXPECT_EQ(world.PendingGroup().shape.kind, ParticleGroupShape::ePolygon);
    using Q = CPhysicsWorld::GroupQuery;
    // The getters convert back to pixels and degrees. The angle is not negated again, so the 90
    // passed in reads as -90.
    EXPECT_FLOAT_EQ(world.GetParticleGroupValue(g, Q::X), 200.0f);
    EXPECT_FLOAT_EQ(world.GetParticleGroupValue(g, Q::Y), 100.0f);
    EXPECT_NEAR(world.GetParticleGroupValue(g, Q::Angle), -90.0f, 1e-3);
    EXPECT_EQ(world.GetParticleGroupFlags(g), 2u);
    world.SetParticleGroupFlags(g, 5);
    EXPECT_EQ(world.GetParticleGroupFlags(g), 5u);
}

TEST(ParticleGroups, FilledShapesHoldTheirParticlesAtTheStride)
{
    CPhysicsWorld world(0.1f, 30);
    // The spacing is one and a half times the radius. It must be set before the group is ended,
    // since that is when the shape is filled.
    world.Particles().def.radius = 0.1f;  // stride 0.15 m
    world.SetParticleGroupBox(15, 15);    // 3 m square: 20 x 20 lattice points
    int32_t g = world.EndParticleGroup();
    int32_t n = static_cast<int32_t>(world.GetParticleGroupValue(g, CPhysicsWorld::GroupQuery::Count));
    // 20 x 20 is 400 points. If rounding lets the lattice reach both edges it has 21 a side, or
    // 441.
    EXPECT_GE(n, 400);
    EXPECT_LE(n, 441);
    for (int32_t i = 0; i < n; ++i) {
        b2Vec2 p = world.Particles().positions[i];
        // The group was given no position, so the square lies around the origin and reaches 1.5
        // metres each way, with a little room for float error.
        EXPECT_LE(std::fabs(p.x), 1.5f + 1e-4f);
        EXPECT_LE(std::fabs(p.y), 1.5f + 1e-4f);
    }
    EXPECT_NEAR(world.GetParticleGroupValue(g, CPhysicsWorld::GroupQuery::Mass),
                n * world.Particles().ParticleMass(), 1e-3);
    // A polygon of fewer than 3 distinct points makes an empty group.
    world.SetParticleGroupPolygon();
    world.AddParticleGroupPoint(0, 0);
    // The repeated point leaves only two distinct ones, too few for an area.
    world.AddParticleGroupPoint(0, 0);
    world.AddParticleGroupPoint(10, 0);
    int32_t empty = world.EndParticleGroup();
    EXPECT_EQ(world.GetParticleGroupValue(empty, CPhysicsWorld::GroupQuery::Count), 0.0f);
}

TEST(ParticleGroups, EmptyGroupsGoAtTheNextStepUnlessTheyMayBeEmpty)
{
    CPhysicsWorld world(0.1f, 30);
    // A polygon without points, which both groups use since the next Begin sets no shape.
    world.SetParticleGroupPolygon();
    int32_t plain = world.EndParticleGroup();
    world.BeginParticleGroup(0, eGroup_CanBeEmpty, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0);
    int32_t keep = world.EndParticleGroup();
    // An empty group still gets a slot and keeps it until the step.
    ASSERT_NE(world.Particles().Slot(plain), nullptr);
    world.StepFrame(30);
    EXPECT_EQ(world.Particles().Slot(plain), nullptr);
    EXPECT_NE(world.Particles().Slot(keep), nullptr);
}

TEST(ParticleGroups, SlotsStopAtTheirCap)
{
    CPhysicsWorld world(0.1f, 30);
    world.BeginParticleGroup(0, eGroup_CanBeEmpty, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0);
    // Stops at the first wrong slot number instead of reporting a failure for each one after it.
    for (int32_t i = 0; i < PARTICLE_GROUP_SLOTS_CAP; ++i)
        ASSERT_EQ(world.EndParticleGroup(), i);
    EXPECT_EQ(world.EndParticleGroup(), -1);
    EXPECT_EQ(static_cast<int32_t>(world.Particles().Slots().size()), PARTICLE_GROUP_SLOTS_CAP);
    // Freeing one slot in the full array is enough for the next group to succeed, in that slot.
    world.DeleteParticleGroup(500);
    EXPECT_EQ(world.EndParticleGroup(), 500);
}

TEST(ParticleGroups, MaximumCountRefusesParticlesPastIt)
{
    CPhysicsWorld world(0.1f, 30);
    world.Particles().def.maxCount = 5;
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(world.CreateParticle(0, i * 10.0f, 0, 0, 0, 0, 1, 0), i);
    // The sixth particle is refused with -1 instead of an index.
    EXPECT_EQ(world.CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), -1);
    world.SetParticleGroupCircle(100);
    int32_t g = world.EndParticleGroup();
    // The group is still made, but it holds no particles because all 5 places are taken.
    EXPECT_EQ(world.GetParticleGroupValue(g, CPhysicsWorld::GroupQuery::Count), 0.0f);
    world.Particles().def.maxCount = 0;  // no limit of its own: the cap
    EXPECT_EQ(world.Particles().Capacity(), PARTICLE_COUNT_CAP);
    // A shape far larger than the cap allows fills nothing rather than
    // walking its whole lattice.
    world.SetParticleGroupBox(1e9f, 1e9f);
    int32_t huge = world.EndParticleGroup();
    EXPECT_EQ(world.GetParticleGroupValue(huge, CPhysicsWorld::GroupQuery::Count), 0.0f);
}

TEST(ParticleGroups, FlagsByIndexAndCategory)
{
    CPhysicsWorld world(0.1f, 30);
    // The categories run 1, 2, 1, 2, so category 2 means the particles at index 1 and 3.
    for (int32_t i = 0; i < 4; ++i)
        world.CreateParticle(0, i * 10.0f, 0, 0, 0, 0, 1, i % 2 + 1);
    world.SetParticleFlags(0, eParticle_Wall);
    world.SetParticleFlags(4, eParticle_Wall);   // out of range: nothing
    world.SetParticleFlags(-1, eParticle_Wall);
    EXPECT_EQ(world.Particles().flags[0], static_cast<uint32_t>(eParticle_Wall));
    world.SetParticleCategoryFlags(2, eParticle_Powder);
    EXPECT_EQ(world.Particles().flags[1], static_cast<uint32_t>(eParticle_Powder));
    EXPECT_EQ(world.Particles().flags[2], 0u);
    EXPECT_EQ(world.Particles().flags[3], static_cast<uint32_t>(eParticle_Powder));
    // Category 0 stands for all particles, though none here was created with it. The new flags
    // replace the old ones: particle 0 loses its wall flag.
    world.SetParticleCategoryFlags(0, eParticle_Viscous);
    for (uint32_t f : world.Particles().flags)
        EXPECT_EQ(f, static_cast<uint32_t>(eParticle_Viscous));
}

TEST(ParticleGroups, DeletingByIndexCompactsIndicesAndGroupRanges)
{
    CPhysicsWorld world(0.1f, 30);
    world.CreateParticle(0, 0, 0, 0, 0, 0, 1, 1);
    // The group lies between two single particles, so deletes in front of it and inside it both
    // have to correct its range.
    world.SetParticleGroupCircle(40);
    int32_t g = world.EndParticleGroup();
    world.CreateParticle(0, 0, 0, 0, 0, 0, 1, 3);
    // The test keeps this pointer across steps: the group object stays in place while its range
    // changes.
    const CParticleGroup* group = world.Particles().Slot(g);
    int32_t count = group->Count();
    ASSERT_GT(count, 2);
    ASSERT_EQ(group->first, 1);
    // A deleted particle keeps its index and counts until the next step.
    world.DeleteParticle(0);
    EXPECT_EQ(world.Particles().Count(), count + 2);
    EXPECT_EQ(group->first, 1);
    world.StepFrame(30);
    EXPECT_EQ(world.Particles().Count(), count + 1);
    EXPECT_EQ(group->first, 0);
    EXPECT_EQ(group->Count(), count);
    // The last particle is still last, so compaction keeps the order.
    EXPECT_EQ(world.Particles().userData.back(), 3);
    world.DeleteParticle(group->first);
    world.DeleteParticle(world.Particles().Count());  // out of range: nothing
    world.StepFrame(30);
    EXPECT_EQ(group->Count(), count - 1);
    // One of the group's particles went, which leaves count - 1 in the group and the single
    // particle behind it.
    EXPECT_EQ(world.Particles().Count(), count);
}

}  // namespace
