// Instance construction and bindings, the depth-ordered lists, the id map,
// pass serials and the pending change lists.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "core/hook_table.h"
#include "world_test_support.h"

using namespace worldtest;

namespace {

class InstanceTest : public WorldTest {};

struct SpriteInfo {
    int32_t frames, width, height, xorigin, yorigin;
};
SpriteInfo s_sprites[] = {{3, 32, 16, 4, 8}, {1, 10, 10, 0, 0}, {5, 64, 48, 32, 24}};
int32_t s_moved = 0;

void InstallSprites()
{
    for (int32_t i = 0; i < 3; ++i)
        PutSprite(i, s_sprites[i].frames, s_sprites[i].width, s_sprites[i].height, s_sprites[i].xorigin,
                  s_sprites[i].yorigin);
    Hooks_Set(g_InstanceHooks, &InstanceHooks::markMoved, [](CInstance*) { ++s_moved; }, "world");
}

TEST_F(InstanceTest, NewInstanceTakesItsObjectsDefaults)
{
    InstallSprites();
    CObject* o = MakeObject(3);
    o->spriteIndex = 2;
    o->maskIndex = 1;
    o->depth = -7;
    o->flags = OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT;
    g_EventPassCounter = 41;
    s_moved = 0;
    CInstance* inst = MakeInstance(100005, 3, 12.5f, -4);
    EXPECT_EQ(inst->i_object, o);
    EXPECT_EQ(inst->objectIndex, 3);
    EXPECT_EQ(inst->spriteIndex, 2);
    EXPECT_EQ(inst->maskIndex, 1);
    EXPECT_EQ(inst->depth, -7.0f);
    EXPECT_TRUE(inst->solid);
    EXPECT_FALSE(inst->visible);
    EXPECT_TRUE(inst->persistent);
    EXPECT_TRUE(inst->bboxDirty);
    EXPECT_GT(s_moved, 0);
    EXPECT_EQ(inst->i_serial, 41u);
    EXPECT_EQ(g_EventPassCounter, 41u);  // construction does not advance it
    EXPECT_EQ(inst->x, 12.5f);
    EXPECT_EQ(inst->xstart, 12.5f);
    EXPECT_EQ(inst->yprevious, -4.0f);
    for (int32_t a : inst->alarms)
        EXPECT_EQ(a, -1);
    EXPECT_EQ(inst->gravityDirection, 270.0f);
    EXPECT_EQ(inst->imageBlend, 0xFFFFFFu);
    EXPECT_EQ(inst->pathIndex, -1);
    EXPECT_EQ(inst->timelineIndex, -1);
    EXPECT_EQ(inst->i_mouseover, 2);
    EXPECT_EQ(inst->GetLayer(), -1);
    EXPECT_EQ(inst->objectKind, 1);
    EXPECT_GE(inst->poolIndex, 0);
    EXPECT_EQ(ObjectSlotTable::Get(inst->poolIndex), inst);
    EXPECT_EQ(o->instances.Instances(), std::vector<CInstance*>{inst});
    EXPECT_EQ(inst->GetImageNumber(), 5.0);
    EXPECT_EQ(inst->SpriteWidth(), 64.0);
    inst->imageXScale = -2;
    EXPECT_EQ(inst->SpriteWidth(), -128.0);
    EXPECT_EQ(inst->SpriteYOffset(), 24.0);
    g_EventPassCounter = 0;
}

// Instances made, freed and made again across several storage chunks: each
// block is distinct, aligned at least as the heap's, and a reused block starts with
// the defaults, not what the freed instance left in it.
TEST_F(InstanceTest, StorageBlocksAreDistinctAndReusedOnesStartFresh)
{
    std::vector<CInstance*> made;
    for (int i = 0; i < 600; ++i)
        made.push_back(new CInstance(static_cast<float>(i), 0, 0, -1, false));
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(made[i]) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(made[i]->x, static_cast<float>(i));
        made[i]->visible = false;
        made[i]->imageSpeed = 7;
    }
    for (int i = 0; i < 300; ++i)
        delete made[i];
    for (int i = 0; i < 300; ++i) {
        made[i] = new CInstance(static_cast<float>(1000 + i), 0, 0, -1, false);
        EXPECT_TRUE(made[i]->visible);
        EXPECT_EQ(made[i]->imageSpeed, 1);
        EXPECT_EQ(made[i]->i_next, nullptr);
    }
    std::set<CInstance*> distinct(made.begin(), made.end());
    EXPECT_EQ(distinct.size(), made.size());
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(made[i]->x, static_cast<float>(i < 300 ? 1000 + i : i));
    for (CInstance* i : made)
        delete i;
}

// Instances freed in any order leave the storage as it was: the next ones
// take the same blocks in the same order, so a room made again after a mass
// destruction is laid out in order, not over the blocks in freeing order.
TEST_F(InstanceTest, StorageHandsOutFreedBlocksInOrderAgain)
{
    std::vector<CInstance*> first;
    for (int i = 0; i < 600; ++i)
        first.push_back(new CInstance(0, 0, 0, -1, false));
    std::vector<CInstance*> scrambled = first;
    std::mt19937 rng(7);
    std::shuffle(scrambled.begin(), scrambled.end(), rng);
    for (CInstance* i : scrambled)
        delete i;
    std::vector<CInstance*> again;
    for (int i = 0; i < 600; ++i)
        again.push_back(new CInstance(0, 0, 0, -1, false));
    EXPECT_EQ(again, first);
    for (CInstance* i : again)
        delete i;
}

// Chunks are carved one after another from large regions: instances made in
// a row lie one block after the other, across chunk boundaries too, so a walk
// over them runs through few pages. Only the step into a new region may jump.
TEST_F(InstanceTest, StorageLaysChunksOneAfterAnotherInItsRegions)
{
    constexpr uintptr_t kBlock = (sizeof(CInstance) + 63) / 64 * 64;
    std::vector<CInstance*> made;
    for (int i = 0; i < 5000; ++i)
        made.push_back(new CInstance(0, 0, 0, -1, false));
    int jumps = 0;
    for (size_t i = 1; i < made.size(); ++i)
        jumps += reinterpret_cast<uintptr_t>(made[i]) - reinterpret_cast<uintptr_t>(made[i - 1]) != kBlock;
    // 5,000 blocks are far less than a region: at most one step into the next
    EXPECT_LE(jumps, 1);
    for (CInstance* i : made)
        delete i;
}

#if defined(KINET_SANITIZED)
// The storage keeps freed blocks for reuse; the address sanitizer must still
// catch a read of an instance after it was freed.
TEST_F(InstanceTest, ReadingAFreedInstanceIsCaughtBySanitizer)
{
    auto* gone = new CInstance(5, 0, 0, -1, false);
    delete gone;
    volatile float* x = &gone->x;
    EXPECT_DEATH((void)*x, "use-after-poison");
}
#endif

TEST_F(InstanceTest, MissingObjectBindsNothing)
{
    CInstance* a = MakeInstance(100001, -1);
    EXPECT_EQ(a->objectIndex, 0);  // -1 is stored as 0 ...
    EXPECT_EQ(a->i_object, nullptr);  // ... but -1 was looked up
    EXPECT_FALSE(a->bboxDirty);
    EXPECT_EQ(a->spriteIndex, -1);
    EXPECT_EQ(a->SpriteWidth(), 0.0);
    EXPECT_EQ(a->GetImageNumber(), 0.0);
}

TEST_F(InstanceTest, SpriteChangeKeepsTheImageIndexOnlyWhenItFits)
{
    InstallSprites();
    struct Case {
        float index;
        int32_t sprite;
        float expected;
    } cases[] = {{2.9f, 0, 2.9f}, {3.0f, 0, 0.0f}, {0.5f, 1, 0.5f}, {1.0f, 1, 0.0f}, {4.0f, 7, 0.0f}, {-0.5f, 7, 0.0f}, {-1.5f, 0, -1.5f}};
    CInstance* inst = MakeInstance(100001, -1);
    for (const Case& c : cases) {
        inst->imageIndex = c.index;
        inst->SetSpriteIndex(c.sprite);
        EXPECT_EQ(inst->imageIndex, c.expected) << c.index << " on sprite " << c.sprite;
        EXPECT_EQ(inst->spriteIndex, c.sprite);
    }
}

TEST_F(InstanceTest, ObjectChangeIsAppliedLaterAndRemembersTheFirstObject)
{
    CObject* a = MakeObject(0);
    CObject* b = MakeObject(1);
    CObject* c = MakeObject(2);
    c->depth = 9;
    CInstance* inst = MakeInstance(100001, 0);
    inst->ChangeObject(1);
    inst->ChangeObject(2);
    EXPECT_EQ(inst->i_previousobject, a);
    EXPECT_EQ(inst->objectIndex, 2);
    EXPECT_EQ(inst->depth, 9.0f);
    EXPECT_EQ(Instance_PendingObjectChangeCount(), 1);
    EXPECT_EQ(Instance_PendingDepthChangeCount(), 1);
    EXPECT_EQ(a->instances.size(), 1u);  // lists are unchanged until applied
    Instance_ApplyObjectChanges();
    EXPECT_TRUE(a->instances.empty());
    EXPECT_TRUE(b->instances.empty());
    EXPECT_EQ(c->instances.Instances(), std::vector<CInstance*>{inst});
    EXPECT_EQ(inst->i_previousobject, nullptr);
    EXPECT_EQ(Instance_PendingObjectChangeCount(), 0);
}

TEST_F(InstanceTest, DepthAssignmentsQueueTheInstanceOnce)
{
    CInstance* inst = MakeInstance(100001, -1);
    inst->SetDepth(0.0f);  // unchanged: not queued
    EXPECT_EQ(Instance_PendingDepthChangeCount(), 0);
    inst->SetDepth(5.0f);
    inst->SetDepth(6.0f);
    inst->SetDepth(6.0f);
    EXPECT_EQ(Instance_PendingDepthChangeCount(), 1);
    EXPECT_EQ(Instance_TakeDepthChanges(), std::vector<CInstance*>{inst});
    EXPECT_EQ(Instance_PendingDepthChangeCount(), 0);
    inst->SetDepth(std::nanf(""));
    inst->SetDepth(std::nanf(""));  // a NaN never equals the stored depth
    EXPECT_EQ(Instance_PendingDepthChangeCount(), 1);
}

TEST_F(InstanceTest, ChildInstancesJoinEveryAncestorsList)
{
    CObject* a = MakeObject(0);
    CObject* b = MakeObject(1, 0);
    CObject* c = MakeObject(2, 1);
    CInstance* ic = MakeInstance(100001, 2);
    CInstance* ib = MakeInstance(100002, 1);
    EXPECT_EQ(a->instancesWithChildren.Instances(), (std::vector<CInstance*>{ic, ib}));
    EXPECT_EQ(b->instancesWithChildren.Instances(), (std::vector<CInstance*>{ic, ib}));
    EXPECT_EQ(c->instancesWithChildren.Instances(), std::vector<CInstance*>{ic});
    EXPECT_TRUE(a->instances.empty());
    EXPECT_TRUE(InstanceMap_Remove(ic->id));  // deleting leaves every list
    EXPECT_EQ(a->instancesWithChildren.Instances(), std::vector<CInstance*>{ib});
    EXPECT_TRUE(c->instancesWithChildren.empty());
    EXPECT_TRUE(c->HasAncestor(0));
    EXPECT_FALSE(c->HasAncestor(2));
}

// ---- Registry -------------------------------------------------------------------------

TEST_F(InstanceTest, DepthListKeepsAscendingDepthAndInsertionOrder)
{
    ActiveInstanceList list;
    struct Case {
        int32_t id;
        float depth;
    } made[] = {{1, 10}, {2, 5}, {3, 10}, {4, 0}, {5, std::nanf("")}, {6, -3}, {7, 5}};
    std::vector<CInstance*> all;
    for (const Case& c : made) {
        all.push_back(MakeInstance(100000 + c.id, -1));
        all.back()->depth = c.depth;
        list.Insert(all.back());
    }
    std::vector<int32_t> ids;
    for (CInstance* at = list.head; at != nullptr; at = at->i_next)
        ids.push_back(at->id - 100000);
    EXPECT_EQ(ids, (std::vector<int32_t>{6, 5, 4, 2, 7, 1, 3}));
    EXPECT_EQ(list.count, 7);
    // backwards links agree
    std::vector<int32_t> back;
    for (CInstance* at = list.tail; at != nullptr; at = at->i_prev)
        back.insert(back.begin(), at->id - 100000);
    EXPECT_EQ(back, ids);
    // a depth change is seen only after remove and insert
    CInstance* first = all[0];
    first->depth = -100;
    EXPECT_EQ(list.tail->id, 100003);
    list.Remove(first);
    list.Insert(first);
    EXPECT_EQ(list.head, first);
    EXPECT_EQ(list.count, 7);
    for (CInstance* inst : all)
        list.Remove(inst);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST_F(InstanceTest, IdLookupFollowsCreationAndDestruction)
{
    struct Case {
        int32_t id;
        bool present;
    } cases[] = {{-4, false}, {100001, true}, {100513, true}, {100002, false}, {0, false}};
    MakeInstance(100001, -1);
    MakeInstance(100513, -1);  // same bucket as 100001
    for (const Case& c : cases)
        EXPECT_EQ(Instance_Find(c.id) != nullptr, c.present) << c.id;
    EXPECT_EQ(InstanceMap_Count(), 2);
    EXPECT_TRUE(InstanceMap_Remove(100001));
    EXPECT_FALSE(InstanceMap_Remove(100001));
    EXPECT_EQ(Instance_Find(100001), nullptr);
    EXPECT_NE(Instance_Find(100513), nullptr);
    CInstance* moved = Instance_Find(100513);
    moved->ChangeId(100777, true);
    EXPECT_EQ(Instance_Find(100513), nullptr);
    EXPECT_EQ(Instance_Find(100777), moved);
}

TEST_F(InstanceTest, PassesSkipInstancesMadeDuringThemAndDispatchSurvivesDestruction)
{
    // A step handler that creates one instance and destroys another while the
    // pass walks the room list.
    AddHandler(MakeObject(0), EVENT_STEP, 0);
    ActiveInstanceList list;
    for (int32_t i = 0; i < 4; ++i) {
        CInstance* inst = MakeInstance(100001 + i, 0);
        inst->depth = static_cast<float>(i);
        list.Insert(inst);
    }
    const uint64_t pass = EventPass_Begin();
    std::vector<int32_t> visited;
    int32_t nextId = 100100;
    HandlerBody() = [&](CInstance* self, CInstance*) {
        visited.push_back(self->id);
        CInstance* made = MakeInstance(nextId++, 0);
        made->depth = -1;  // lands at the head, or behind: either way unvisited
        list.Insert(made);
        if (self->id == 100002) {
            CInstance* victim = Instance_Find(100003);
            victim->markedForDestruction = true;
        }
    };
    CInstance* next;
    for (CInstance* at = list.head; at != nullptr; at = next) {
        next = at->i_next;
        if (!at->IsLive() || !EventPass_Visits(at, pass))
            continue;
        PerformInstanceEvent(at, at, EVENT_STEP, 0);
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{100001, 100002, 100004}));
    EXPECT_EQ(list.count, 7);
    // removal of the marked instance keeps map and list consistent
    CInstance* victim = Instance_Find(100003);
    list.Remove(victim);
    InstanceMap_Remove(victim->id);
    EXPECT_EQ(Instance_Find(100003), nullptr);
    int32_t n = 0;
    for (CInstance* at = list.head; at != nullptr; at = at->i_next, ++n)
        EXPECT_EQ(Instance_Find(at->id), at);
    EXPECT_EQ(n, 6);
    while (list.head != nullptr)
        list.Remove(list.head);
    g_EventPassCounter = 0;
}

}  // namespace
