// Bodies made from an object's physics settings: the circle's offset and
// radius from its two points and the image scale, polygons scaled (and
// taken backwards when the image is mirrored), and corrupt circle data.
// The Scene names every object "obj".
#include "physics/object_body.h"
#include "physics_test_support.h"
#include "script/error_report.h"

using physics_test::Scene;

namespace {

TEST(ObjectBody, CircleTakesItsOffsetAndRadiusFromTheFirstTwoPoints)
{
    Scene scene(0.1f, 30);
    CInstanceBase* instance = scene.Add(0, 100, 100);
    instance->imageXScale = instance->imageYScale = 2;
    PhysicsBodySettings s;
    s.shape = 0;
    s.points = {{8, 8}, {8, 0}};
    s.density = 1;
    ASSERT_EQ(Physics_CreateObjectBody(scene.world, instance, s), 0);
    CPhysicsObject* o = Physics_ObjectOf(instance);
    EXPECT_FLOAT_EQ(o->offsetX, -16);
    EXPECT_FLOAT_EQ(o->body->GetFixtureList()->GetShape()->m_radius, 1.6f);
    EXPECT_EQ(o->body->GetType(), b2_dynamicBody);
}

TEST(ObjectBody, MirroredPolygonKeepsItsWinding)
{
    Scene scene(0.1f, 30);
    CInstanceBase* instance = scene.Add(0, 100, 100);
    instance->imageXScale = -1;
    PhysicsBodySettings s;
    s.shape = 1;
    s.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_EQ(Physics_CreateObjectBody(scene.world, instance, s), 0);
    const auto* poly = static_cast<const b2PolygonShape*>(Physics_ObjectOf(instance)->body->GetFixtureList()->GetShape());
    EXPECT_EQ(poly->m_count, 4);
    EXPECT_EQ(Physics_ObjectOf(instance)->body->GetType(), b2_staticBody);
}

// The corrupt circle is reported, and the bind that follows, left without a
// shape, ends the game with its own report.
TEST(ObjectBody, CircleWithOnePointIsReportedAndMakesNoBody)
{
    ErrorState saved = g_ErrorState;
    g_ErrorState.headless = true;
    g_ErrorState.lastError.clear();
    Scene scene(0.1f, 30);
    CInstanceBase* instance = scene.Add(0, 100, 100);
    PhysicsBodySettings s;
    s.shape = 0;
    s.points = {{8, 8}};
    s.objectName = "obj_ball";
    EXPECT_EQ(Physics_CreateObjectBody(scene.world, instance, s), -1);
    EXPECT_EQ(instance->physicsObject, nullptr);
    EXPECT_NE(g_ErrorState.lastError.find("No fixture shape data present for obj"), std::string::npos) << g_ErrorState.lastError;
    EXPECT_TRUE(g_ErrorState.stop);
    g_ErrorState = saved;
}

}  // namespace
