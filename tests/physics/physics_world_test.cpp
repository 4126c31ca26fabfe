// The world's step against a plain Box2D program stepping the same bodies
// with the hand-computed sub-step schedule, bit for bit; the write-back to
// instances; gravity, pause and copies.
#include <cmath>
#include <cstring>

#include "physics_test_support.h"

using physics_test::Scene;

namespace {

struct Schedule {
    const char* name;
    int32_t updateSpeed;
    int32_t frameRate;
    // The sub-steps must be float expressions with the same rounding as the world's own
    // arithmetic, because the results are compared bit for bit.
    std::vector<float> steps;  // one frame's sub-steps, worked out by hand
};

// A ground box and a stack of boxes, two of them turned, bound through the
// physics layer; the same bodies made directly in a plain Box2D world.
struct Body {
    // Positions and half sizes are in pixels and are multiplied by kScale for Box2D. A density of
    // 0 marks a static body.
    float x, y, angleDegrees, halfWidth, halfHeight, density;
};
// The ground's centre is at 470 with half height 10, so its top is at y 460. Box 1 starts with its
// lower edge at 416 and falls 44 pixels.
const Body kBodies[] = {
    {320, 470, 0, 320, 10, 0},    {300, 400, 0, 16, 16, 1},  {310, 360, 15, 16, 16, 1},
    {290, 320, -30, 12, 20, 2},   {330, 280, 0, 20, 8, 0.5f}, {200, 100, 45, 10, 10, 1},
};
constexpr float kScale = 0.05f;

// Stricter than ==, which takes 0.0 and -0.0 as equal.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class StepSchedule : public ::testing::TestWithParam<Schedule> {};

TEST_P(StepSchedule, PositionsMatchPlainBox2DBitForBit)
{
    const Schedule& s = GetParam();
    Scene scene(kScale, s.updateSpeed);
    scene.pairs = {{0, 0}};
    std::vector<CInstanceBase*> instances;
    for (const Body& b : kBodies) {
        CInstanceBase* instance = scene.Add(0, b.x, b.y, b.angleDegrees);
        CPhysicsFixture* f = scene.Box(b.halfWidth, b.halfHeight, b.density);
        ASSERT_EQ(scene.world->BindFixture(f, instance, 0, 0), 0);
        instances.push_back(instance);
    }

    b2World plain(b2Vec2(0.0f, 10.0f));
    std::vector<b2Body*> bodies;
    // The bodies are made in the order the instances were bound. Box2D's contact and solver order
    // follows creation order, so another order could change the last bits.
    for (const Body& b : kBodies) {
        b2BodyDef def;
        def.type = b.density > 0 ? b2_dynamicBody : b2_staticBody;
        def.position.Set(b.x * kScale, b.y * kScale);
        // The angle is computed in double and rounded to float once; 15 degrees becomes about
        // -0.2618. Negating 0 degrees gives -0.0, and adding 0.0f turns that into +0.0, without
        // which the bit comparison could fail for an unturned body.
        def.angle = static_cast<float>(-static_cast<double>(b.angleDegrees) * 3.1415927410125732 / 180.0) + 0.0f;
        b2Body* body = plain.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(b.halfWidth * kScale, b.halfHeight * kScale);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = b.density;
        fd.friction = 0.2f;
        body->CreateFixture(&fd);
        bodies.push_back(body);
    }

    // The sub-steps of each schedule add up to 1/30 s, so 90 frames are three seconds, time enough
    // for the stack to fall.
    for (int frame = 0; frame < 90; ++frame) {
        scene.world->Update(s.frameRate, false);
        for (float step : s.steps)
            plain.Step(step, 10, 10);
        plain.ClearForces();
        for (size_t i = 0; i < bodies.size(); ++i) {
            b2Body* ours = static_cast<CPhysicsObject*>(instances[i]->physicsObject)->body;
            // ASSERT stops at the first frame and body that differ, since an error would carry
            // into the frames after it.
            ASSERT_TRUE(SameBits(ours->GetPosition().x, bodies[i]->GetPosition().x)) << s.name << " frame " << frame << " body " << i;
            ASSERT_TRUE(SameBits(ours->GetPosition().y, bodies[i]->GetPosition().y)) << s.name << " frame " << frame << " body " << i;
            ASSERT_TRUE(SameBits(ours->GetAngle(), bodies[i]->GetAngle())) << s.name << " frame " << frame << " body " << i;
            // The write-back: metres times 1 / scale, the angle negated in degrees.
            const double inverse = 1.0f / kScale;
            EXPECT_TRUE(SameBits(instances[i]->x, static_cast<float>(bodies[i]->GetPosition().x * inverse)));
            EXPECT_TRUE(SameBits(instances[i]->y, static_cast<float>(bodies[i]->GetPosition().y * inverse)));
            // Compared with == and not by bits: the negation turns an angle of 0 into -0.0, which
            // counts as equal here.
            EXPECT_EQ(instances[i]->imageAngle, static_cast<float>(-bodies[i]->GetAngle() * 180.0 / 3.1415927410125732));
        }
    }
    // The stack has fallen onto the ground and came to rest on it.
    EXPECT_GT(instances[1]->y, 400.0f);
    // Lying flat on the ground, box 1 has its centre near 460 - 16 = 444, inside both bounds.
    EXPECT_LT(instances[1]->y, 460.0f);
}

// A frame holds updateSpeed / frameRate updates: whole ones as full steps, then one shortened step
// for the rest. 45 / 30 = 1.5 gives 1/45 and half of 1/45; 20 / 30 gives a single step of two
// thirds of 1/20.
INSTANTIATE_TEST_SUITE_P(
    Schedules, StepSchedule,
    ::testing::Values(Schedule{"speed60_room30", 60, 30, {1.0f / 60.0f, 1.0f / 60.0f}},
                      Schedule{"speed45_room30", 45, 30, {1.0f / 45.0f, 0.5f * (1.0f / 45.0f)}},
                      Schedule{"speed20_room30", 20, 30, {(20.0f / 30.0f) * (1.0f / 20.0f)}},
                      Schedule{"speed30_room30", 30, 30, {1.0f / 30.0f}}),
    [](const ::testing::TestParamInfo<Schedule>& info) { return std::string(info.param.name); });

// One falling box bound in a fresh world; the world keeps update speed 30
// unless given.
struct OneBox {
    Scene scene;
    CInstanceBase* instance;
    // EXPECT is used because googletest's ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit OneBox(int32_t updateSpeed = 30) : scene(0.1f, updateSpeed)
    {
        // At scale 0.1, pixel 50 is 5.0 in the Box2D world, the value the tests below compare
        // with.
        instance = scene.Add(0, 50, 50);
        EXPECT_EQ(scene.world->BindFixture(scene.Box(4, 4, 1), instance, 0, 0), 0);
    }
    b2Body* Body() { return Physics_ObjectOf(instance)->body; }
};

TEST(PhysicsWorld, OffsetBodyTurnedAQuarterPutsItsInstanceBelowTheOrigin)
{
    Scene scene(0.1f, 30);
    CInstanceBase* instance = scene.Add(0, 100, 100);
    // Density 0 keeps the body static, so Update writes back the turned transform without gravity
    // moving it.
    CPhysicsFixture* f = scene.Box(4, 4, 0);
    ASSERT_EQ(scene.world->BindFixture(f, instance, 16, 0), 0);
    b2Body* body = Physics_ObjectOf(instance)->body;
    EXPECT_FLOAT_EQ(body->GetPosition().x, (100 - 16) * 0.1f);
    // The instance sits 16 pixels along the body's own x axis. A quarter turn swings that offset
    // onto +y, which points down, so the instance lands at (84, 100 + 16).
    body->SetTransform(body->GetPosition(), static_cast<float>(PHYSICS_PI / 2));
    scene.world->Update(30, false);
    EXPECT_NEAR(instance->x, 84.0f, 1e-4);
    EXPECT_NEAR(instance->y, 116.0f, 1e-4);
    EXPECT_NEAR(instance->imageAngle, -90.0f, 1e-4);
}

TEST(PhysicsWorld, UpdateSpeedZeroStepsNothingButStillWritesBack)
{
    OneBox box(0);
    box.instance->x = 0;  // the write-back puts it back on its body
    box.scene.world->Update(30, false);
    EXPECT_FLOAT_EQ(box.instance->x, 50.0f);
    // Any step would have let gravity pull the box below 50.
    EXPECT_FLOAT_EQ(box.instance->y, 50.0f);
}

TEST(PhysicsWorld, PausedWorldNeitherStepsNorWritesBackAndRateZeroSkipsAll)
{
    OneBox box;
    CPhysicsWorld* world = box.scene.world;
    world->paused = true;
    world->Update(30, false);
    EXPECT_FLOAT_EQ(box.Body()->GetPosition().y, 5.0f);
    world->paused = false;
    world->Update(0, false);
    EXPECT_FLOAT_EQ(box.Body()->GetPosition().y, 5.0f);
    // The same body does move once nothing holds it back, so the two checks above did not pass
    // merely because it was stuck.
    world->Update(30, false);
    EXPECT_GT(box.Body()->GetPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(Physics_ObjectOf(box.instance)->previousY, 5.0f);
}

TEST(PhysicsWorld, GravityWakesSleepingDynamicBodiesAndCopiesKeepOnlySettings)
{
    OneBox box;
    Scene& scene = box.scene;
    b2Body* body = box.Body();
    body->SetAwake(false);
    // Zero gravity has to come first: it leaves the body asleep, so the waking below can only come
    // from the non-zero vector.
    scene.world->SetGravity(0, 0);
    EXPECT_FALSE(body->IsAwake());
    scene.world->SetGravity(1, 2);
    EXPECT_TRUE(body->IsAwake());
    scene.world->iterations = 4;
    std::unique_ptr<CPhysicsWorld> copy(CPhysicsWorld::CopyConstruct(*scene.world));
    // The source world holds one body, and the copy starts with none.
    EXPECT_EQ(copy->World()->GetBodyCount(), 0);
    EXPECT_EQ(copy->World()->GetGravity().x, 1.0f);
    EXPECT_EQ(copy->World()->GetGravity().y, 2.0f);
    EXPECT_EQ(copy->iterations, 4);
    EXPECT_EQ(copy->scale, 0.1f);
}

TEST(PhysicsWorld, DeletingTheWorldClearsItsInstancesBodies)
{
    OneBox box;
    delete box.scene.world;
    // Cleared at once, so that the scene is not left holding a deleted world when the test ends.
    box.scene.world = nullptr;
    EXPECT_EQ(box.instance->physicsObject, nullptr);
}

}  // namespace
