// Contacts turned into collision events: records per fixture pair and frame,
// the dispatch order, sensors, the contact queries and fixtures removed
// while events are raised.
#include "physics_test_support.h"

using physics_test::Scene;

namespace {

// Two boxes dropped onto a static ground; update speed twice the frame rate.
struct RestingStack {
    Scene scene{0.1f, 60};
    CInstanceBase* ground;
    CInstanceBase* box;
    RestingStack()
    {
        scene.pairs = {{0, 1}};
        ground = scene.Add(0, 100, 200);
        box = scene.Add(1, 100, 189);
        scene.world->BindFixture(scene.Box(100, 10, 0), ground, 0, 0);
        scene.world->BindFixture(scene.Box(1, 1, 1), box, 0, 0);
    }
};

TEST(Contacts, RestingPairGivesOneRecordWithAManifoldPerSubStepAndOneEventEach)
{
    RestingStack s;
    // Let the box settle on the ground first.
    for (int i = 0; i < 5; ++i)
        s.scene.Update(30);
    s.scene.events.clear();
    static int32_t points;
    points = -1;
    s.scene.onEvent = [](CInstanceBase* self, CInstanceBase*) {
        if (self->objectIndex == 1)
            points = Scene::s_current->world->GetCollisionPointCount(self);
    };
    s.scene.world->StorePreviousPositions();
    s.scene.world->StepFrame(30);
    ASSERT_EQ(s.scene.world->ContactCount(), 1);
    const ContactRecord* record = s.scene.world->ContactAt(0);
    EXPECT_EQ(record->manifoldCount, 2);
    EXPECT_EQ(record->pointCount, 4);
    int32_t first = Physics_BodyInstance(record->fixtureA->GetBody())->id;
    s.scene.RaiseEvents();
    ASSERT_EQ(s.scene.events.size(), 2u);
    // Fixture A's instance first, then fixture B's with the roles swapped.
    EXPECT_EQ(s.scene.events[0].first, first);
    EXPECT_EQ(s.scene.events[0].second, s.scene.events[1].first);
    EXPECT_EQ(s.scene.events[1].second, first);
    EXPECT_EQ(points, 4);
    EXPECT_EQ(s.scene.world->ContactCount(), 0);
    // Outside the events there is no current contact.
    EXPECT_EQ(s.scene.world->GetCollisionPointCount(s.box), 0);
}

TEST(Contacts, PairsAreDispatchedMostRecentFirst)
{
    Scene scene{0.1f, 30};
    scene.pairs = {{0, 1}};
    // Three boxes resting on three separate grounds: three pairs a frame.
    for (int i = 0; i < 3; ++i) {
        CInstanceBase* ground = scene.Add(0, 100.0f + 200 * i, 200);
        scene.world->BindFixture(scene.Box(50, 10, 0), ground, 0, 0);
        CInstanceBase* box = scene.Add(1, 100.0f + 200 * i, 184);
        scene.world->BindFixture(scene.Box(5, 5, 1), box, 0, 0);
    }
    for (int frame = 0; frame < 5; ++frame)
        scene.Update(30);
    scene.events.clear();
    scene.world->StepFrame(30);
    ASSERT_EQ(scene.world->ContactCount(), 3);
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t i = 2; i >= 0; --i) {
        const ContactRecord* r = scene.world->ContactAt(i);
        int32_t a = Physics_BodyInstance(r->fixtureA->GetBody())->id;
        int32_t b = Physics_BodyInstance(r->fixtureB->GetBody())->id;
        expected.emplace_back(a, b);
        expected.emplace_back(b, a);
    }
    scene.RaiseEvents();
    EXPECT_EQ(scene.events, expected);
}

TEST(Contacts, SensorOverlapRaisesOneEventPairWhenItBegins)
{
    Scene scene{0.1f, 30};
    scene.pairs = {{0, 1}};
    CInstanceBase* sensor = scene.Add(0, 100, 100);
    CPhysicsFixture* f = scene.Box(50, 50, 0);
    f->def.isSensor = true;
    scene.world->BindFixture(f, sensor, 0, 0);
    CInstanceBase* box = scene.Add(1, 100, 100);
    scene.world->BindFixture(scene.Box(5, 5, 1), box, 0, 0);
    scene.world->SetGravity(0, 0);
    scene.Update(30);
    EXPECT_EQ(scene.events.size(), 2u);
    for (int i = 0; i < 5; ++i)
        scene.Update(30);
    EXPECT_EQ(scene.events.size(), 2u);
}

TEST(Contacts, PointsAndNormalsAnswerOnlyForTheRecordsInstances)
{
    RestingStack s;
    for (int i = 0; i < 5; ++i)
        s.scene.Update(30);
    static std::vector<std::string> seen;
    seen.clear();
    s.scene.onEvent = [](CInstanceBase* self, CInstanceBase*) {
        CPhysicsWorld* w = Scene::s_current->world;
        float x = 0, y = 0;
        int32_t n = w->GetCollisionPointCount(self);
        seen.push_back("points " + std::to_string(n));
        seen.push_back(w->GetCollisionPoint(self, n - 1, &x, &y) ? "last ok" : "last missing");
        seen.push_back(w->GetCollisionPoint(self, n, &x, &y) ? "past ok" : "past missing");
        seen.push_back(w->GetCollisionPoint(self, -1, &x, &y) ? "negative ok" : "negative missing");
        seen.push_back(w->GetCollisionNormal(self, 0, &x, &y) && std::fabs(std::hypot(x, y) - 1.0f) < 1e-5f ? "unit normal"
                                                                                                               : "no normal");
        CInstanceBase stranger;
        seen.push_back(w->GetCollisionPointCount(&stranger) == 0 ? "stranger 0" : "stranger answered");
    };
    s.scene.Update(30);
    std::vector<std::string> one = {"points 4", "last ok", "past missing", "negative missing", "unit normal", "stranger 0"};
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 6), one);
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 6, seen.end()), one);
}

// The first event of a pair removes its own fixture or its partner's: the
// partner still gets its event of the pair, and both read no contact once
// the fixture is gone.
TEST(Contacts, RemovingAFixtureInsideAnEventSkipsTheRestOfItsRecords)
{
    for (bool removeOwn : {true, false}) {
        SCOPED_TRACE(removeOwn);
        RestingStack s;
        for (int i = 0; i < 5; ++i)
            s.scene.Update(30);
        s.scene.events.clear();
        static bool s_removeOwn;
        static std::vector<int32_t> s_points;
        static CInstanceBase* s_removed;
        s_removeOwn = removeOwn;
        s_points.clear();
        s.scene.onEvent = [](CInstanceBase* self, CInstanceBase* other) {
            if (Scene::s_current->events.size() == 1) {
                s_removed = s_removeOwn ? self : other;
                EXPECT_TRUE(Physics_ObjectOf(s_removed)->RemoveFixture(0));
            }
            s_points.push_back(Scene::s_current->world->GetCollisionPointCount(self));
        };
        s.scene.Update(30);
        ASSERT_EQ(s.scene.events.size(), 2u);
        EXPECT_EQ(s.scene.events[1].first, s.scene.events[0].second);
        EXPECT_EQ(s.scene.events[1].second, s.scene.events[0].first);
        EXPECT_EQ(s_points, (std::vector<int32_t>{0, 0}));
        s.scene.events.clear();
        s.scene.Update(30);
        EXPECT_TRUE(s.scene.events.empty());
        EXPECT_EQ(Physics_ObjectOf(s_removed)->body->GetFixtureList(), nullptr);
    }
}

TEST(Contacts, DestroyingABodyDuringDispatchClearsItsRecords)
{
    Scene scene{0.1f, 30};
    scene.pairs = {{0, 1}};
    CInstanceBase* ground = scene.Add(0, 100, 200);
    scene.world->BindFixture(scene.Box(100, 10, 0), ground, 0, 0);
    for (int i = 0; i < 2; ++i) {
        CInstanceBase* box = scene.Add(1, 60.0f + 80 * i, 189);
        scene.world->BindFixture(scene.Box(1, 1, 1), box, 0, 0);
    }
    for (int i = 0; i < 3; ++i)
        scene.Update(30);
    scene.events.clear();
    // The first event destroys the ground's body: its partner still gets the
    // second event of that pair, and the other record, which names the
    // ground too, is skipped.
    scene.onEvent = [](CInstanceBase* self, CInstanceBase* other) {
        CInstanceBase* groundInstance = self->objectIndex == 0 ? self : other;
        Physics_DestroyInstanceBody(groundInstance);
    };
    scene.Update(30);
    ASSERT_EQ(scene.events.size(), 2u);
    EXPECT_EQ(scene.events[1].first, scene.events[0].second);
    EXPECT_EQ(scene.events[1].second, scene.events[0].first);
    EXPECT_EQ(ground->physicsObject, nullptr);
}

// Nine sub-steps in a frame solve a resting pair nine times: its record
// keeps eight manifolds, and the points of the last kept one answer.
TEST(Contacts, NinthManifoldIsDroppedWithAWarning)
{
    Scene scene{0.1f, 270};
    scene.pairs = {{0, 1}};
    CInstanceBase* ground = scene.Add(0, 100, 200);
    scene.world->BindFixture(scene.Box(100, 10, 0), ground, 0, 0);
    CInstanceBase* box = scene.Add(1, 100, 189);
    scene.world->BindFixture(scene.Box(1, 1, 1), box, 0, 0);
    for (int i = 0; i < 5; ++i)
        scene.Update(30);
    scene.world->StepFrame(30);
    ASSERT_EQ(scene.world->ContactCount(), 1);
    EXPECT_EQ(scene.world->ContactAt(0)->manifoldCount, CONTACT_MANIFOLDS_MAX);
    EXPECT_EQ(scene.world->ContactAt(0)->pointCount, 2 * CONTACT_MANIFOLDS_MAX);
    static std::vector<bool> found;
    found.clear();
    scene.onEvent = [](CInstanceBase* self, CInstanceBase*) {
        float x = 0, y = 0;
        CPhysicsWorld* w = Scene::s_current->world;
        found.push_back(w->GetCollisionPoint(self, 2 * CONTACT_MANIFOLDS_MAX - 1, &x, &y));
        found.push_back(w->GetCollisionPoint(self, 2 * CONTACT_MANIFOLDS_MAX, &x, &y));
    };
    scene.RaiseEvents();
    EXPECT_EQ(found, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
