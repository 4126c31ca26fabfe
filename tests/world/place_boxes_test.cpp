// Place and shape queries over an object's list against the full tests: the
// walks pass over candidates by boxes kept from earlier queries, so every
// change that can move a box between two queries (a move, a scale, a
// rotation, a mask or sprite, a destruction, a deactivation, a creation, an
// object change, a sprite's new origin, the list packing its slots) must
// leave them answering as the plain walk over the live instances does.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "motion_test_support.h"
#include "world/activation.h"
#include "world/collision.h"
#include "world/collision_queries.h"
#include "world/instance_commands.h"
#include "world/object_event_lists.h"
#include "world/room.h"

namespace {

using motiontest::MotionWorld;

constexpr int32_t kSmall = 1, kWide = 2;

class PlaceBoxes : public MotionWorld {
protected:
    void SetUp() override
    {
        MotionWorld::SetUp();
        DefineSprite(kSmall, 16, 16);
        DefineSprite(kWide, 48, 8, 16, 0);
        MakeObject(0);
        MakeObject(1);
        MakeObject(2, 1);
        ObjectLists_Build(false);
    }
    // The first live instance of the object's list (not the caller) that the
    // caller at (x, y) meets by the full instance test.
    static CInstance* PlainWalk(CInstance* caller, float x, float y, int32_t object)
    {
        const float ox = caller->x, oy = caller->y;
        caller->SetPosition(x, y);
        CInstance* found = nullptr;
        for (CInstance* at : Object_Lookup(object)->instancesWithChildren)
            if (at->IsLive() && at != caller && caller->CollisionInstance(at, true)) {
                found = at;
                break;
            }
        caller->SetPosition(ox, oy);
        return found;
    }
    // The first live instance of the object's list (not self when notme)
    // whose shape test hits.
    template <typename Test>
    static CInstance* PlainShapeWalk(CInstance* self, int32_t object, bool notme, Test test)
    {
        for (CInstance* at : Object_Lookup(object)->instancesWithChildren)
            if (at->IsLive() && !(notme && at == self) && test(at))
                return at;
        return nullptr;
    }
    // Applies the pending object changes and deletes the destroyed
    // instances of the active list, as the end of a step does; the test
    // forgets every destroyed instance.
    void Sweep()
    {
        Instance_ApplyObjectChanges();
        std::vector<CInstance*> kept;
        for (CInstance* at : all)
            if (!at->markedForDestruction)
                kept.push_back(at);
        all.swap(kept);
        Room_RemoveMarkedInstances(room);
    }
    std::vector<CInstance*> all;
};

// Random changes of every kind between queries from random callers at
// random places; the walk asks first, so that the plain walk's own box
// updates cannot hide an entry the change left stale.
TEST_F(PlaceBoxes, AnswersAsThePlainWalkThroughEveryChange)
{
    std::mt19937 rng(11);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
    auto coord = [&] { return static_cast<float>(pick(240)); };
    for (int k = 0; k < 60; ++k)
        all.push_back(Spawn(k % 3, coord(), coord(), kSmall));
    auto any = [&] { return all[static_cast<size_t>(pick(static_cast<int32_t>(all.size())))]; };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"move", [&] { any()->SetPosition(coord(), coord()); }},
        {"scale", [&] { any()->SetImageXScale(pick(2) == 0 ? 3.0f : -0.5f); }},
        {"rotate", [&] { any()->SetImageAngle(static_cast<float>(pick(4) * 35)); }},
        {"mask", [&] { any()->SetMaskIndex(pick(2) == 0 ? kWide : -1); }},
        {"sprite", [&] { any()->SetSpriteIndex(pick(3) == 0 ? -1 : kSmall + pick(2)); }},
        {"destroy", [&] { Command_DestroyInstance(any()); }},
        {"deactivate", [&] { Instance_Deactivate(any()); }},
        {"activate", [&] { Instance_Activate(any()); }},
        {"create", [&] { all.push_back(Spawn(pick(3), coord(), coord(), kSmall)); }},
        {"change object", [&] {
             Command_ChangeInstance(any(), pick(3), false);
             if (pick(2) == 0)
                 Instance_ApplyObjectChanges();
         }},
        {"sweep", [&] { Sweep(); }},
        {"sprite origin", [&] {
             // as the sprite built-ins do: the instances drawing it recompute
             Sprite_Get(kWide)->xOrigin = pick(40) - 20;
             for (CInstance* at = room->active.head; at != nullptr; at = at->i_next)
                 if (at->spriteIndex == kWide) {
                     at->bboxDirty = true;
                     Collision_MarkMoved(at);
                 }
         }},
    };
    int queries = 0, hits = 0;
    for (int step = 0; step < 3000; ++step) {
        const auto& [name, change] = changes[static_cast<size_t>(pick(static_cast<int32_t>(changes.size())))];
        change();
        for (int q = 0; q < 3; ++q) {
            CInstance* caller = any();
            const float x = coord(), y = coord();
            const int32_t object = pick(3);
            const float w = static_cast<float>(pick(40)) - 10.5f, h = static_cast<float>(pick(30)) - 5.25f;
            const bool notme = pick(2) == 0;
            // the walk first, then the plain answer (whose own box updates
            // could otherwise hide an entry the change left stale)
            std::vector<std::pair<const char*, CInstance*>> walked = {
                {"instance_place", Command_InstancePlace(caller, x, y, object)},
                {"collision_rectangle", Command_CollisionRectangle(caller, x, y, x + w, y + h, object, false, notme)},
                {"collision_line", Command_CollisionLine(caller, x, y, x + w, y + h, object, false, notme)},
                {"collision_ellipse", Command_CollisionEllipse(caller, x, y, x + w, y + h, object, false, notme)},
                {"collision_point", Command_CollisionPoint(caller, x, y, object, false, notme)},
                {"instance_position", Command_InstancePosition(x + 0.5f, y + 0.5f, object)},
            };
            const CInstance* plain[] = {
                PlainWalk(caller, x, y, object),
                PlainShapeWalk(caller, object, notme,
                               [&](CInstance* at) { return at->CollisionRectangle(x, y, x + w, y + h, false); }),
                PlainShapeWalk(caller, object, notme,
                               [&](CInstance* at) { return at->CollisionLine(x, y, x + w, y + h, false); }),
                PlainShapeWalk(caller, object, notme,
                               [&](CInstance* at) { return at->CollisionEllipse(x, y, x + w, y + h, false); }),
                PlainShapeWalk(caller, object, notme, [&](CInstance* at) { return at->CollisionPoint(x, y, false); }),
                PlainShapeWalk(nullptr, object, false,
                               [&](CInstance* at) { return at->CollisionPoint(x + 0.5f, y + 0.5f, true); }),
            };
            for (size_t k = 0; k < walked.size(); ++k) {
                ASSERT_EQ(walked[k].second, plain[k])
                    << walked[k].first << " after a " << name << " at step " << step << ": caller " << caller->id
                    << " at (" << x << ", " << y << ") size " << w << " x " << h << " over object " << object;
                ++queries;
                hits += plain[k] != nullptr ? 1 : 0;
            }
        }
    }
    // Both answers occur often, so that a wrong one in either direction shows.
    EXPECT_GT(hits, queries / 10);
    EXPECT_LT(hits, queries * 9 / 10);
}

// Many creations and destructions pack the lists' slots: the walk's entries
// follow the slots to their new places.
TEST_F(PlaceBoxes, ListsThatPackTheirSlotsKeepAnswering)
{
    CInstance* caller = Spawn(0, 0, 400, kSmall);
    for (int k = 0; k < 300; ++k)
        all.push_back(Spawn(1 + k % 2, static_cast<float>(k * 4), 0, kSmall));
    EXPECT_EQ(Command_InstancePlace(caller, 600, 0, 1), all[147]);
    for (size_t k = 0; k < 290; ++k)
        Command_DestroyInstance(all[k]);
    std::vector<CInstance*> left(all.begin() + 290, all.end());
    Sweep();
    ASSERT_EQ(all, left);
    for (float x : {0.0f, 600.0f, 1150.0f, 1170.0f, 1196.0f}) {
        SCOPED_TRACE(x);
        for (int32_t object : {1, 2})
            EXPECT_EQ(Command_InstancePlace(caller, x, 0, object), PlainWalk(caller, x, 0, object));
    }
    EXPECT_EQ(Command_InstancePlace(caller, 1150, 0, 1), all[0]);
    CInstance* made = Spawn(2, 1150, 0, kSmall);
    all[0]->SetPosition(-100, 0);
    EXPECT_EQ(Command_InstancePlace(caller, 1150, 0, 1), all[1]);
    EXPECT_EQ(Command_InstancePlace(caller, 1140, 0, 2), made);
}

}  // namespace
