// Fixture definitions and binding: convexity, body kinds, bound-fixture ids,
// and the shapes Box2D would stop on refused before they reach it.
#include "physics_test_support.h"
#include "script/error_report.h"

using physics_test::Scene;

namespace {

// Saves the global error state, and puts it back when the test leaves its scope, even through a
// failed ASSERT. The member initialiser copies the state before the constructor body changes it.
struct ErrorCapture {
    ErrorState saved = g_ErrorState;
    ErrorCapture()
    {
        g_ErrorState.headless = true;
        g_ErrorState.lastError.clear();
    }
    ~ErrorCapture() { g_ErrorState = saved; }
    // Hands over the last message and resets both it and the stop flag, so that a reported error
    // neither carries into the next check nor leaves the state stopped.
    std::string Take()
    {
        std::string t = g_ErrorState.lastError;
        g_ErrorState.lastError.clear();
        g_ErrorState.stop = false;
        return t;
    }
};

// The turn at the third point decides. From (0,0) through (10,0) to (10,10) the cross product of
// the edges is 10*10 = 100 and is accepted; from (0,10) through (10,10) to (10,0) it is 10*-10 =
// -100 and is refused. Two points alone make no turn, so they pass.
TEST(Fixtures, ClockwiseSquareIsAcceptedAndTheReverseFailsAtItsThirdPoint)
{
    ErrorCapture errors;
    Scene scene;
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetPolygonShape();
    const float pts[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (auto& p : pts)
        EXPECT_TRUE(f->AddPoint(p[0], p[1]));
    CPhysicsFixture* r = PhysicsFixture_Create();
    r->SetPolygonShape();
    EXPECT_TRUE(r->AddPoint(0, 10));
    EXPECT_TRUE(r->AddPoint(10, 10));
    EXPECT_FALSE(r->AddPoint(10, 0));
    EXPECT_NE(errors.Take().find("concave or ordered anti-clockwise"), std::string::npos);
    EXPECT_EQ(r->PointCount(), 3);  // the refused point stays stored
    // A ninth point, a point on a circle.
    for (int i = 0; i < 4; ++i)
        f->AddPoint(0, 0);
    // The square's four corners and the four points just added make eight, Box2D's limit for a
    // polygon.
    EXPECT_FALSE(f->AddPoint(1, 1));
    f->SetCircleShape(1);
    EXPECT_FALSE(f->AddPoint(1, 1));
    PhysicsFixture_Delete(f->id);
    PhysicsFixture_Delete(r->id);
}

struct KindCase {
    const char* name;
    float density;
    bool kinematic;
    b2BodyType type;
};

class FixtureBodyKinds : public ::testing::TestWithParam<KindCase> {};

// A density above 0 gives a dynamic body whatever the flag says. The flag only chooses between
// kinematic and static when the density is 0.
TEST_P(FixtureBodyKinds, DensityThenKinematicFlagChooseTheBodyType)
{
    const KindCase& c = GetParam();
    Scene scene;
    CInstanceBase* instance = scene.Add(0, 10, 10);
    CPhysicsFixture* f = scene.Box(4, 4, c.density);
    // Set before the bind, because the instance's first bind is what creates the body and settles
    // its type.
    f->kinematic = c.kinematic;
    ASSERT_EQ(scene.world->BindFixture(f, instance, 0, 0), 0);
    EXPECT_EQ(Physics_ObjectOf(instance)->body->GetType(), c.type);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixtureBodyKinds,
                         ::testing::Values(KindCase{"kinematic", 0, true, b2_kinematicBody},
                                           KindCase{"static", 0, false, b2_staticBody},
                                           KindCase{"dynamic_despite_flag", 0.5f, true, b2_dynamicBody}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(Fixtures, SecondBindAddsToTheBodyAndDeletingTheDefinitionKeepsIt)
{
    Scene scene;
    CInstanceBase* a = scene.Add(0, 10, 10);
    CInstanceBase* b = scene.Add(0, 50, 10);
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetCircleShape(0.5f);
    // The result is the fixture's id on that one body, not in the world: a and b both get 0, and
    // the second bind to a gets 1.
    EXPECT_EQ(scene.world->BindFixture(f, a, 0, 0), 0);
    EXPECT_EQ(scene.world->BindFixture(f, b, 0, 0), 0);
    EXPECT_EQ(scene.world->BindFixture(f, a, 0, 0), 1);
    EXPECT_NE(Physics_ObjectOf(a)->body, Physics_ObjectOf(b)->body);
    // Box2D clones the shape when a fixture is created, so bound fixtures outlive their
    // definition. The update that follows steps the world with the definition gone.
    EXPECT_TRUE(PhysicsFixture_Delete(f->id));
    scene.world->Update(30, false);
    EXPECT_NE(Physics_ObjectOf(a)->body->GetFixtureList(), nullptr);
}

struct RefusedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and work only on the
    // definition handed to them.
    void (*build)(CPhysicsFixture* f);
    const char* message;
};

class FixtureRefusals : public ::testing::TestWithParam<RefusedCase> {};

// Shapes Box2D stops on: nothing is bound, a message says why, no crash.
TEST_P(FixtureRefusals, RefusedBeforeBox2D)
{
    const RefusedCase& c = GetParam();
    ErrorCapture errors;
    Scene scene;
    CInstanceBase* instance = scene.Add(0, 10, 10);
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->def.density = 1;
    c.build(f);
    EXPECT_EQ(scene.world->BindFixture(f, instance, 0, 0), -1);
    // A refused first bind must not leave an empty body behind on the instance.
    EXPECT_EQ(instance->physicsObject, nullptr);
    EXPECT_NE(errors.Take().find(c.message), std::string::npos) << c.name;
    // Steps the world once more to show that the refusal left it in a usable state.
    scene.world->Update(30, false);
    PhysicsFixture_Delete(f->id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixtureRefusals,
    ::testing::Values(
        RefusedCase{"polygon_two_points",
                    [](CPhysicsFixture* f) {
                        f->SetPolygonShape();
                        f->AddPoint(0, 0);
                        f->AddPoint(1, 0);
                    },
                    "Too few vertices in polygon shape fixture for obj"},
        RefusedCase{"polygon_no_points", [](CPhysicsFixture* f) { f->SetPolygonShape(); }, "Too few vertices"},
        RefusedCase{"polygon_points_welded",
                    [](CPhysicsFixture* f) {
                        f->SetPolygonShape();
                        f->AddPoint(0, 0);
                        // The points lie about 0.001 apart, under half of Box2D's linear slop of
                        // 0.005, the distance within which it merges polygon vertices. Three
                        // points are stored, but fewer than three would remain.
                        f->AddPoint(0.001f, 0);
                        f->AddPoint(0.001f, 0.001f);
                    },
                    "points too close together"},
        RefusedCase{"collinear_after_refusal",
                    [](CPhysicsFixture* f) {
                        f->SetPolygonShape();
                        f->AddPoint(0, 0);
                        f->AddPoint(1, 0);
                        // All three points are on one line and enclose no area. Being three, they
                        // get past the check for too few vertices, so the bind has to catch them
                        // by their geometry.
                        f->AddPoint(2, 0);
                    },
                    "points too close together"},
        RefusedCase{"box_without_area", [](CPhysicsFixture* f) { f->SetBoxShape(0, 0); }, "has no area"},
        RefusedCase{"chain_one_point",
                    [](CPhysicsFixture* f) {
                        f->SetChainShape(false);
                        f->AddPoint(0, 0);
                    },
                    "needs 2 or more points"},
        RefusedCase{"loop_two_points",
                    [](CPhysicsFixture* f) {
                        // True asks for a closed loop, which needs a third point. The same two
                        // points would be enough for an open chain.
                        f->SetChainShape(true);
                        f->AddPoint(0, 0);
                        f->AddPoint(1, 0);
                    },
                    "needs 3 or more points"},
        RefusedCase{"no_shape", [](CPhysicsFixture*) {}, "No fixture shape data present for obj"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The definition is used three times here, so a bind must not use up or alter its stored points.
TEST(Fixtures, ChainBoundTwiceGivesEachBodyTheWholeChain)
{
    Scene scene;
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetChainShape(true);
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {5.0f, 0.0f}, {5.0f, 5.0f}, {0.0f, 5.0f}})
        f->AddPoint(x, y);
    CInstanceBase* a = scene.Add(0, 10, 10);
    CInstanceBase* b = scene.Add(0, 90, 10);
    EXPECT_EQ(scene.world->BindFixture(f, a, 0, 0), 0);
    EXPECT_EQ(scene.world->BindFixture(f, b, 0, 0), 0);
    EXPECT_EQ(scene.world->BindFixture(f, a, 0, 0), 1);
    for (CInstanceBase* i : {a, b}) {
        // Box2D puts the newest fixture first, so for a this is the shape from its second bind,
        // the third use of the definition.
        const b2Shape* shape = Physics_ObjectOf(i)->body->GetFixtureList()->GetShape();
        // An ASSERT, since the cast below is only valid for a chain shape.
        ASSERT_EQ(shape->GetType(), b2Shape::e_chain);
        EXPECT_EQ(static_cast<const b2ChainShape*>(shape)->m_count, 5);  // a loop repeats its first point
    }
    PhysicsFixture_Delete(f->id);
}

TEST(Fixtures, RemovedFixtureIdsAreNotReused)
{
    Scene scene;
    CInstanceBase* a = scene.Add(0, 10, 10);
    CPhysicsFixture* f = scene.Box(2, 2, 1);
    scene.world->BindFixture(f, a, 0, 0);
    scene.world->BindFixture(f, a, 0, 0);
    CPhysicsObject* o = Physics_ObjectOf(a);
    EXPECT_TRUE(o->RemoveFixture(0));
    EXPECT_FALSE(o->RemoveFixture(0));
    // A removed id reads as density 0, while id 1 keeps its number and its density of 1.
    EXPECT_EQ(o->GetDensity(0), 0.0f);
    EXPECT_EQ(o->GetDensity(1), 1.0f);
    // Ids 0 and 1 were handed out, so the next is 2 even though 0 is free. A script holding a
    // removed id can't reach a newer fixture by mistake.
    EXPECT_EQ(scene.world->BindFixture(f, a, 0, 0), 2);
}

}  // namespace
