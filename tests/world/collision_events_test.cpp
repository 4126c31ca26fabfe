// Collision events and queries with both mechanisms: random moving and
// destroyed instances give the events a brute-force overlap test predicts,
// with the tree and with the list walk; queries answer alike and only over
// live instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "base/profiler.h"
#include "motion_test_support.h"
#include "world/activation.h"
#include "world/instance_commands.h"
#include "world/collision_queries.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance_work.h"
#include "world/object_event_lists.h"

namespace {

using motiontest::MotionWorld;
using Events = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t kSprite = 1, kSize = 16;

class CollisionEvents : public MotionWorld {
protected:
    // obj0 has a collision event with obj1; obj2 is a child of obj1, so obj0
    // meets it through the same handler.
    void MakeObjects(bool tree)
    {
        Collision_SetTreeOption(tree);
        DefineSprite(kSprite, kSize, kSize);
        CObject* a = MakeObject(0);
        MakeObject(1);
        MakeObject(2, 1);
        AddHandler(a, 4, 1);
        ObjectLists_Build(tree);
        worldtest::HandlerBody() = [this](CInstance* self, CInstance* other) { events.emplace_back(self->id, other->id); };
    }
    // With the tree: an obj0 instance at (0, 0) and a solid obj1 wall at
    // (wallX, 0), their boxes taken by a first collision pass.
    std::pair<CInstance*, CInstance*> MoverAndSolidWall(float wallX)
    {
        MakeObjects(true);
        CInstance* mover = Spawn(0, 0, 0, kSprite);
        CInstance* wall = Spawn(1, wallX, 0, kSprite);
        wall->solid = true;
        HandleCollisions(room);
        return {mover, wall};
    }
    Events Sorted()
    {
        Events e = events;
        std::sort(e.begin(), e.end());
        return e;
    }
    // Every live obj0 instance against every live obj1/obj2 instance.
    Events BruteForce()
    {
        Events e;
        for (CInstance* a = room->active.head; a != nullptr; a = a->i_next)
            for (CInstance* b = room->active.head; b != nullptr; b = b->i_next) {
                if (!a->IsLive() || !b->IsLive() || a->objectIndex != 0 || b->objectIndex == 0)
                    continue;
                int32_t ax = static_cast<int32_t>(a->x), ay = static_cast<int32_t>(a->y);
                int32_t bx = static_cast<int32_t>(b->x), by = static_cast<int32_t>(b->y);
                if (std::abs(ax - bx) < kSize && std::abs(ay - by) < kSize)
                    e.emplace_back(a->id, b->id);
            }
        std::sort(e.begin(), e.end());
        return e;
    }
    // Runs rounds of random moves and destructions; returns the events per round.
    std::vector<Events> RunRounds(bool tree, uint32_t seed, std::vector<Events>* expected);
    Events events;
};

std::vector<Events> CollisionEvents::RunRounds(bool tree, uint32_t seed, std::vector<Events>* expected)
{
    CollisionEvents* t = this;
    t->MakeObjects(tree);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> pos(0, 200);
    std::vector<CInstance*> all;
    for (int k = 0; k < 90; ++k)
        all.push_back(t->Spawn(k % 3, static_cast<float>(pos(rng)), static_cast<float>(pos(rng)), kSprite,
                               static_cast<float>(k)));
    std::vector<Events> rounds;
    for (int round = 0; round < 8; ++round) {
        for (CInstance* i : all) {
            if (i->markedForDestruction)
                continue;
            if (rng() % 12 == 0) {
                Command_DestroyInstance(i);
                continue;
            }
            i->SetPosition(static_cast<float>(pos(rng)), static_cast<float>(pos(rng)));
        }
        t->events.clear();
        expected->push_back(t->BruteForce());
        HandleCollisions(t->room);
        rounds.push_back(t->Sorted());
    }
    return rounds;
}

TEST_F(CollisionEvents, TreeGivesTheBruteForceEventsOfMovingAndDestroyedInstances)
{
    std::vector<Events> expected;
    std::vector<Events> got = RunRounds(true, 11, &expected);
    ASSERT_EQ(got.size(), expected.size());
    size_t total = 0;
    for (size_t r = 0; r < got.size(); ++r) {
        EXPECT_EQ(got[r], expected[r]) << "round " << r;
        total += expected[r].size();
    }
    EXPECT_GT(total, 20u);  // the rooms are crowded enough to test something
}

TEST_F(CollisionEvents, ListWalkGivesTheSameEvents)
{
    std::vector<Events> expected;
    std::vector<Events> got = RunRounds(false, 11, &expected);
    for (size_t r = 0; r < got.size(); ++r)
        EXPECT_EQ(got[r], expected[r]) << "round " << r;
}

// The list walk finds its candidate pairs from a grid of boxes; the events
// and their order must be those of the plain walk of every instance against
// every instance, also when the handlers move, destroy and deactivate
// instances so that later pairs of the same phase meet the changes. A
// self-colliding object takes part, and rooms with few and with many
// collisions per phase are tried.
TEST_F(CollisionEvents, ListWalkKeepsThePlainWalksOrderWhileHandlersChangeTheRoom)
{
    struct Case {
        const char* label;
        int32_t instances;
        int32_t spread;
    } cases[] = {
        {"sparse room", 400, 900},
        {"crowded room", 160, 150},
    };
    // Walks as the plain mechanism does (no solid instances here).
    auto plainWalk = [] {
        for (const CollisionPair& pair : ObjectLists_Pairs()) {
            if (!pair.active || pair.objectA->instances.empty())
                continue;
            uint64_t pass = EventPass_Begin();
            auto eligible = [&](CInstance* i) { return i != nullptr && i->IsLive() && i->i_serial <= pass; };
            const CInstanceList& la = pair.objectA->instances;
            const CInstanceList& lb = pair.objectB->instances;
            for (size_t i = 0; i < la.SlotCount(); ++i) {
                CInstance* a = la.Slot(i);
                if (!eligible(a))
                    continue;
                for (size_t j = 0; j < lb.SlotCount(); ++j) {
                    CInstance* b = lb.Slot(j);
                    if (!eligible(b) || !eligible(a) || !a->CollisionInstance(b, true))
                        continue;
                    PerformInstanceEvent(a, b, EVENT_COLLISION, b->objectIndex);
                    PerformInstanceEvent(b, a, EVENT_COLLISION, a->objectIndex);
                }
            }
        }
    };
    for (const Case& c : cases) {
        std::vector<Events> runs;
        for (bool plain : {true, false}) {
            Collision_SetTreeOption(false);
            DefineSprite(kSprite, kSize, kSize);
            CObject* a = MakeObject(0);
            MakeObject(1);
            AddHandler(a, 4, 1);
            AddHandler(a, 4, 0);  // self collision
            ObjectLists_Build(false);
            std::mt19937 rng(7);
            std::uniform_int_distribution<int32_t> pos(0, c.spread);
            std::vector<CInstance*> all;
            for (int k = 0; k < c.instances; ++k)
                all.push_back(Spawn(k % 3 == 0 ? 1 : 0, static_cast<float>(pos(rng)), static_cast<float>(pos(rng)), kSprite));
            const int32_t base = all[0]->id;
            events.clear();
            worldtest::HandlerBody() = [&](CInstance* self, CInstance* other) {
                events.emplace_back(self->id - base, other->id - base);
                const int32_t n = static_cast<int32_t>(events.size());
                if (n % 3 == 0)  // jump somewhere else, maybe onto others
                    self->SetPosition(static_cast<float>((n * 37) % c.spread), static_cast<float>((n * 53) % c.spread));
                if (n % 7 == 0)
                    Command_DestroyInstance(other);
                if (n % 11 == 0)
                    Instance_Deactivate(self);
                if (n % 13 == 0)
                    all[static_cast<size_t>(n) % all.size()]->SetPosition(self->x + 3, self->y + 3);
            };
            for (int frame = 0; frame < 3; ++frame) {
                if (plain)
                    plainWalk();
                else
                    HandleCollisions(room);
                events.emplace_back(-1, frame);
            }
            runs.push_back(events);
            worldtest::HandlerBody() = nullptr;
            room->active = ActiveInstanceList();
            Instance_FreeAll();
            Object_FreeAll();
            Object_Init();
            Collision_Reset();
        }
        EXPECT_GT(runs[0].size(), 40u) << c.label;
        EXPECT_EQ(runs[1], runs[0]) << c.label;
    }
}

TEST_F(CollisionEvents, SelfCollisionIsOnePairWithTheTreeAndTwoWithTheList)
{
    for (bool tree : {true, false}) {
        Collision_SetTreeOption(tree);
        DefineSprite(kSprite, kSize, kSize);
        CObject* a = MakeObject(0);
        AddHandler(a, 4, 0);
        ObjectLists_Build(tree);
        events.clear();
        worldtest::HandlerBody() = [this](CInstance* self, CInstance* other) { events.emplace_back(self->id, other->id); };
        CInstance* p = Spawn(0, 0, 0, kSprite);
        CInstance* q = Spawn(0, 5, 5, kSprite);
        HandleCollisions(room);
        // Each of the pair's events runs on both instances; the list walk
        // handles the ordered pair in both directions.
        EXPECT_EQ(events.size(), tree ? 2u : 4u) << "tree " << tree;
        EXPECT_EQ(std::count(events.begin(), events.end(), std::make_pair(p->id, q->id)), tree ? 1 : 2);
        // Reset for the other mechanism.
        room->active = ActiveInstanceList();
        Instance_FreeAll();
        Object_FreeAll();
        Object_Init();
        Collision_Reset();
    }
}

// With profiling on, the collision tests and the bounding boxes they need
// are timed under their own engine-phase markers.
TEST_F(CollisionEvents, CollisionTestsAndBoundingBoxesAreProfiled)
{
    MakeObjects(false);
    Spawn(0, 0, 0, kSprite);
    CInstance* q = Spawn(1, 5, 5, kSprite);
    Profiler& profiler = Profiler_Get();
    profiler.Init("unused_profile.txt", 0);
    profiler.BeginFrame();
    q->SetPosition(6, 6);  // its box is computed again when next tested
    HandleCollisions(room);
    profiler.EndFrame();
    auto calls = [&](int32_t phase) {
        for (const ProfileRow& r : profiler.FoldedRows())
            if (r.key == ((static_cast<uint32_t>(PROFILE_PHASE) << 28) | static_cast<uint32_t>(phase)))
                return r.calls;
        return uint64_t{0};
    };
    EXPECT_GE(calls(PROFILE_COLLISION_INSTANCE), 1u);
    EXPECT_GE(calls(PROFILE_COMPUTE_BOUNDING_BOX), 1u);
    profiler.Shutdown();
    EXPECT_EQ(events.size(), 1u);  // obj0's handler, once
}

TEST_F(CollisionEvents, SolidPairStaysApartAndRestingContactKeepsRaisingEventsWithTheTree)
{
    auto [mover, wall] = MoverAndSolidWall(20);
    mover->xprevious = 0;
    mover->SetHSpeed(10);
    mover->SetPosition(10, 0);
    events.clear();
    HandleCollisions(room);
    EXPECT_EQ(events.size(), 1u);
    // Back to the previous place, tried again with the speed, still blocked: stays back.
    EXPECT_EQ(mover->x, 0);
    // The wall stayed on the moved list, so the next frame finds the pair again
    // only while they overlap; apart, nothing.
    events.clear();
    HandleCollisions(room);
    EXPECT_TRUE(events.empty());
}

// A solid pair steps back to the previous positions the game sees: the wall
// moved before the last frame start and stood since, so its previous
// position is where it stands even while the frame start's copy is owed.
TEST_F(CollisionEvents, SolidPairStepsBackToThePreviousPositionsTheGameSees)
{
    auto [mover, wall] = MoverAndSolidWall(30);
    wall->SetPosition(20, 0);
    InstanceWork_OwePrevious(room->active);  // a frame start
    mover->SetPosition(10, 0);
    events.clear();
    HandleCollisions(room);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(mover->x, 0);
    EXPECT_EQ(wall->x, 20);
    EXPECT_EQ(wall->xprevious, 20);
}

TEST_F(CollisionEvents, QueriesAgreeBetweenTreeAndListAndSkipDeactivatedInstances)
{
    for (bool tree : {false, true}) {
        MakeObjects(tree);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int32_t> pos(0, 300);
        std::vector<CInstance*> all;
        for (int k = 0; k < 120; ++k)
            all.push_back(Spawn(k % 3, static_cast<float>(pos(rng)), static_cast<float>(pos(rng)), kSprite,
                                static_cast<float>(k)));
        CInstance* caller = all[0];
        std::vector<int32_t> answers;
        for (int q = 0; q < 60; ++q) {
            float x = static_cast<float>(pos(rng)), y = static_cast<float>(pos(rng));
            CInstance* r = Command_CollisionRectangle(caller, x, y, x + 25, y + 25, TARGET_ALL, true, true);
            CInstance* l = Command_CollisionLine(caller, x, y, x + 60, y + 30, TARGET_ALL, true, true);
            CInstance* p = Command_InstancePlace(caller, x, y, TARGET_ALL);
            // Ids relative to the first instance: each mechanism gets new ones.
            const int32_t base = caller->id;
            answers.push_back(r != nullptr ? r->id - base : -4);
            answers.push_back(l != nullptr ? l->id - base : -4);
            answers.push_back(p != nullptr ? p->id - base : -4);
            answers.push_back(Command_PlaceEmpty(caller, x, y) ? 1 : 0);
        }
        static std::vector<int32_t> listAnswers;
        if (!tree)
            listAnswers = answers;
        else
            EXPECT_EQ(answers, listAnswers);

        // A deactivated instance is invisible to every query.
        CInstance* hidden = Spawn(2, 1000, 1000, kSprite, -50);
        EXPECT_EQ(Command_CollisionPoint(caller, 1005, 1005, 2, false, false), hidden);
        int32_t before = Command_InstanceNumber(2);
        Instance_Deactivate(hidden);
        EXPECT_EQ(Command_CollisionPoint(caller, 1005, 1005, 2, false, false), nullptr);
        EXPECT_EQ(Command_CollisionRectangle(caller, 990, 990, 1020, 1020, TARGET_ALL, false, false), nullptr);
        EXPECT_EQ(Command_InstancePlace(caller, 1000, 1000, TARGET_ALL), nullptr);
        EXPECT_EQ(Command_InstanceNumber(2), before - 1);
        EXPECT_FALSE(Instance_Exists(nullptr, nullptr, hidden->id));
        EXPECT_NE(Command_InstanceNearest(1000, 1000, TARGET_ALL), hidden);
        Instance_Activate(hidden);
        EXPECT_EQ(Command_InstancePlace(caller, 1000, 1000, TARGET_ALL), hidden);
        EXPECT_TRUE(Instance_Exists(nullptr, nullptr, hidden->id));

        room->active = ActiveInstanceList();
        Instance_FreeAll();
        Object_FreeAll();
        Object_Init();
        Collision_Reset();
        Activation_ClearQueue();
    }
}

TEST_F(CollisionEvents, StatedQueryCases)
{
    MakeObjects(true);
    CInstance* deep = Spawn(1, 10, 10, kSprite, 10);
    CInstance* near = Spawn(1, 12, 12, kSprite, -5);
    // Lowest depth wins with the tree; not-self and an own-id target give none.
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 30, 30, TARGET_ALL, false, false), near);
    EXPECT_EQ(Command_CollisionRectangle(near, 0, 0, 30, 30, near->id, false, true), nullptr);
    EXPECT_EQ(Command_InstanceNearest(0, 0, near->id), nullptr);
    EXPECT_EQ(Command_InstanceNearest(0, 0, TARGET_ALL), deep);
    EXPECT_EQ(Command_InstanceFind(1, 2), nullptr);
    EXPECT_EQ(Command_InstanceFind(1, 1), near);
    // place_free ignores a non-solid overlap that place_empty sees.
    CInstance* probe = Spawn(0, 100, 100, kSprite);
    EXPECT_TRUE(Command_PlaceFree(probe, 11, 11));
    EXPECT_FALSE(Command_PlaceEmpty(probe, 11, 11));
    near->solid = true;
    EXPECT_FALSE(Command_PlaceFree(probe, 11, 11));
    EXPECT_EQ(probe->x, 100);  // the place test always moves the caller back
    // move_contact_solid with maxdist 2.5 moves at most 2 pixels.
    Command_MoveContact(probe, 0, 2.5f, false);
    EXPECT_EQ(probe->x, 102);
    // distance_to_object measures between boxes.
    EXPECT_FLOAT_EQ(Instance_DistanceToObject(deep, probe), std::sqrt(static_cast<float>(77 * 77 + 75 * 75)));
}

}  // namespace
