// Region deletes remove exactly the particles inside the region and keep the
// rest in order; regions that are not regions delete nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "physics/fluid/fluid_system.h"
#include "physics/physics_world.h"

namespace {

// Metres per pixel for the worlds here. Region functions take pixels while stored positions are in
// metres, so the tests divide by this before comparing. Each valid region is checked against a
// separate inside test written out by hand, first by the number the delete returns and then, after
// a step, by the list of categories left. Invalid regions must return 0.
constexpr float kScale = 0.1f;

// 500 particles at seeded positions in a 400 x 400 pixel square; each one's
// category is its creation order.
void Scatter(CPhysicsWorld& world)
{
    // The seed is fixed, but the standard library may turn it into other positions elsewhere, so
    // the tests work out the expected particles from the positions themselves.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> at(0.0f, 400.0f);
    for (int32_t i = 0; i < 500; ++i) {
        // Separate initialisers draw x before y. Two calls inside the argument list below could
        // run in either order.
        float x = at(random), y = at(random);
        world.CreateParticle(0, x, y, 0, 0, 0, 1, i + 1);
    }
}

// remove and inside must describe the same region, one through the world and the other by plain
// arithmetic.
struct RegionCase {
    const char* name;
    // Deletes the region and returns how many particles were in it.
    std::function<int32_t(CPhysicsWorld&)> remove;
    std::function<bool(float x, float y)> inside;  // pixels
};

class ParticleRegions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(ParticleRegions, RemovesExactlyTheParticlesInside)
{
    CPhysicsWorld world(kScale, 30);
    Scatter(world);
    const CFluidSystem& s = world.Particles();
    std::vector<int32_t> survivors;
    int32_t inside = 0;
    for (int32_t i = 0; i < s.Count(); ++i) {
        // This has to run before the delete, while all particles are in place.
        if (GetParam().inside(s.positions[i].x / kScale, s.positions[i].y / kScale))
            ++inside;
        else
            survivors.push_back(s.userData[i]);
    }
    // Makes sure the region really covers some particles, so that a delete that does nothing
    // cannot pass.
    ASSERT_GT(inside, 10);
    EXPECT_EQ(GetParam().remove(world), inside);
    // The deleted particles keep their places until the next step.
    EXPECT_EQ(s.Count(), 500);
    world.StepFrame(30);
    EXPECT_EQ(s.Count(), 500 - inside);
    // Comparing the whole list checks the order of the survivors as well as which ones they are.
    EXPECT_EQ(s.userData, survivors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParticleRegions,
    ::testing::Values(
        RegionCase{"circle", [](CPhysicsWorld& w) { return w.DeleteParticlesInCircle(150, 220, 90); },
                   [](float x, float y) { return (x - 150) * (x - 150) + (y - 220) * (y - 220) < 90 * 90; }},
        RegionCase{"box", [](CPhysicsWorld& w) { return w.DeleteParticlesInBox(300, 100, 60, 35); },
                   [](float x, float y) { return std::fabs(x - 300) < 60 && std::fabs(y - 100) < 35; }},
        // A triangle given twice over with a point inside it: its hull is the triangle.
        RegionCase{"polygon",
                   [](CPhysicsWorld& w) {
                       return w.DeleteParticlesInPolygon({{20, 20}, {380, 60}, {100, 300}, {120, 100}, {20, 20}});
                   },
                   [](float x, float y) {
                       // A cross product, positive when the point lies on the inner side of the
                       // edge from a to b. This needs the corners in the order given below. For
                       // (120, 100) the first edge gives 360 * 80 - 40 * 100 = 24800.
                       auto side = [&](float ax, float ay, float bx, float by) {
                           return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
                       };
                       return side(20, 20, 380, 60) > 0 && side(380, 60, 100, 300) > 0 && side(100, 300, 20, 20) > 0;
                   }},
        // Only the first eight points count: the ninth would take in everything.
        RegionCase{"ninth point ignored",
                   [](CPhysicsWorld& w) {
                       std::vector<b2Vec2> p;
                       // Eight corners an eighth of a turn apart, 0.785398 being a quarter of pi.
                       for (int32_t i = 0; i < 8; ++i)
                           p.emplace_back(200 + 100 * std::cos(i * 0.785398f), 200 + 100 * std::sin(i * 0.785398f));
                       p.emplace_back(-5000, -5000);
                       return w.DeleteParticlesInPolygon(p);
                   },
                   [](float x, float y) {
                       // inside the regular octagon of circumradius 100
                       for (int32_t i = 0; i < 8; ++i) {
                           // The direction to the middle of edge i, halfway between two corners.
                           // Each edge is 100 * cos(22.5 degrees), about 92.4 pixels, from the
                           // centre, and a point farther out than that along any of the eight
                           // directions is outside.
                           float a = (i + 0.5f) * 0.785398f;
                           if ((x - 200) * std::cos(a) + (y - 200) * std::sin(a) > 100 * std::cos(0.392699f))
                               return false;
                       }
                       return true;
                   }}),
    [](const ::testing::TestParamInfo<RegionCase>& info) {
        // Spaces are not allowed in googletest names, so "ninth point ignored" becomes
        // ninth_point_ignored.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(ParticleRegionsInvalid, DeleteNothing)
{
    CPhysicsWorld world(kScale, 30);
    Scatter(world);
    const float inf = INFINITY;
    EXPECT_EQ(world.DeleteParticlesInCircle(200, 200, 0), 0);
    EXPECT_EQ(world.DeleteParticlesInCircle(200, 200, -50), 0);
    EXPECT_EQ(world.DeleteParticlesInCircle(NAN, 200, 50), 0);
    // An infinite radius counts as invalid and does not mean everything.
    EXPECT_EQ(world.DeleteParticlesInCircle(200, 200, inf), 0);
    EXPECT_EQ(world.DeleteParticlesInBox(200, 200, 0, 50), 0);
    EXPECT_EQ(world.DeleteParticlesInBox(200, 200, 50, -1), 0);
    EXPECT_EQ(world.DeleteParticlesInBox(200, inf, 50, 50), 0);
    EXPECT_EQ(world.DeleteParticlesInBox(200, 200, NAN, 50), 0);
    EXPECT_EQ(world.DeleteParticlesInPolygon({}), 0);
    EXPECT_EQ(world.DeleteParticlesInPolygon({{0, 0}, {400, 400}}), 0);
    // Four points, but only two distinct ones.
    EXPECT_EQ(world.DeleteParticlesInPolygon({{0, 0}, {400, 0}, {0, 0}, {400, 0}}), 0);
    EXPECT_EQ(world.DeleteParticlesInPolygon({{0, 0}, {200, 200}, {400, 400}}), 0);  // no area
    // One coordinate that is not finite rejects the whole polygon; the point is not just left out.
    EXPECT_EQ(world.DeleteParticlesInPolygon({{0, 0}, {400, 0}, {NAN, 400}}), 0);
    EXPECT_EQ(world.DeleteParticlesInPolygon({{0, 0}, {400, 0}, {0, inf}}), 0);
    EXPECT_EQ(world.Particles().Count(), 500);
}

}  // namespace
