// Layer records: the id map's Robin Hood scheme and growth, the pools'
// refill and reuse order, the id counters, lookups and list operations.
#include <gtest/gtest.h>

#include <vector>

#include "world/layers/layer.h"
#include "world/layers/room_layers.h"
#include "world/layers/tilemap.h"

namespace {

// Checks the records beneath the room layers from the bottom up: the id map, the record pools, the
// id counters, then lookups and list operations on a room. The map tests store pointers to plain
// ints and compare only the addresses. Pools and id counters are shared by the tests of one run,
// so those tests compare readings with each other or with a lower bound instead of fixed totals.
// The room tests build layers by hand with chosen ids and depths through AddLayer.
TEST(IntHashMap, GrowsBeforeTheInsertionPastFourFifths)
{
    IntHashMap<int> map(128);
    // Four fifths of 128 is 102.4, cut to 102.
    EXPECT_EQ(map.Threshold(), 102);
    std::vector<int> values(300);
    // These are 103 insertions. The last one finds 102 entries, which is not past the threshold,
    // so the capacity stays.
    for (int k = 0; k < 103; ++k)
        map.Insert(k, &values[k]);
    EXPECT_EQ(map.Capacity(), 128);
    // Now 103 entries are found, one past 102, so the map doubles before it stores the key; the
    // new threshold is 204.8 cut to 204.
    map.Insert(103, &values[103]);
    EXPECT_EQ(map.Capacity(), 256);
    EXPECT_EQ(map.Threshold(), 204);
    EXPECT_EQ(map.Count(), 104);
    // Growth gives keys new home slots, so the old entries are looked up again and not just the
    // new one.
    for (int k = 0; k < 104; ++k)
        EXPECT_EQ(map.Get(k), &values[k]) << k;
    EXPECT_EQ(map.Get(104), nullptr);
}

TEST(IntHashMap, RemovalInsideARunOfCollisionsKeepsTheOthers)
{
    IntHashMap<int> map(16);
    int v[6];
    // keys 3, 19, 35, 51 share a home slot; 4 and 5 live behind them
    const int keys[6] = {3, 19, 35, 51, 4, 5};
    // All four colliding keys leave 3 when divided by 16, so the run also covers the home slots of
    // 4 and 5 and pushes those two further on. Six entries stay below the threshold of 12, so no
    // growth breaks up the run.
    for (int i = 0; i < 6; ++i)
        map.Insert(keys[i], &v[i]);
    // The removal is in the middle of the run; a gap left there could end the search for 35, 51, 4
    // or 5 too early.
    map.Remove(19);
    EXPECT_EQ(map.Get(19), nullptr);
    for (int i = 0; i < 6; ++i) {
        if (keys[i] != 19) {
            EXPECT_EQ(map.Get(keys[i]), &v[i]) << keys[i];
        }
    }
    map.Remove(3);
    map.Remove(77);  // absent: nothing
    EXPECT_EQ(map.Count(), 4);
    EXPECT_EQ(map.Get(51), &v[3]);
    EXPECT_EQ(map.Get(5), &v[5]);
}

TEST(IntHashMap, ReplacingAValueKeepsTheCountAndUnstorableKeysAreRefused)
{
    IntHashMap<int> map(8);
    int a = 0, b = 0;
    map.Insert(2, &a);
    map.Insert(2, &b);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Get(2), &b);
    // Neither -1 nor the largest int can be stored as a key: the insertion does nothing, so the
    // count stays at 1.
    map.Insert(-1, &a);
    map.Insert(2147483647, &a);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Get(-1), nullptr);
}

// Every operation that can change what a key maps to moves the change
// count (the layer walk trusts its snapshot while it stands); look-ups and
// refused keys leave it.
TEST(IntHashMap, ChangeCountMovesWithEveryChangeOfAMapping)
{
    IntHashMap<int> map(8);
    int a = 0, b = 0;
    uint64_t before = map.Changes();
    // Takes a new reading on each call, so an expectation covers only what happened since the one
    // before it.
    auto moved = [&] {
        bool m = map.Changes() != before;
        before = map.Changes();
        return m;
    };
    map.Insert(2, &a);
    EXPECT_TRUE(moved()) << "insert";
    map.Insert(2, &b);
    EXPECT_TRUE(moved()) << "replace";
    for (int k = 10; k < 30; ++k)
        map.Insert(k, &a);  // grows on the way
    EXPECT_TRUE(moved()) << "inserts and growth";
    // This lookup stands before the next reading on purpose, so that the expectation below covers
    // it together with the refused key.
    EXPECT_EQ(map.Get(2), &b);
    map.Insert(-1, &a);
    EXPECT_FALSE(moved()) << "lookup and refused key";
    map.Remove(77);
    EXPECT_FALSE(moved()) << "absent key";
    map.Remove(2);
    EXPECT_TRUE(moved()) << "remove";
    map.Reset();
    EXPECT_TRUE(moved()) << "reset";
}

TEST(LayerPools, EmptyPoolRefillsWithADoublingBatch)
{
    LayerPools_Init();
    std::vector<CLayer*> taken;
    // Empties whatever the pool holds at this point, so that the next allocation has to refill it.
    while (LayerPools_FreeCount(0) > 0)
        taken.push_back(Layer_Alloc());
    taken.push_back(Layer_Alloc());
    // The added one is the record just taken out of the new batch; a batch of 32 shows 31 free
    // here.
    int32_t first = LayerPools_FreeCount(0) + 1;
    while (LayerPools_FreeCount(0) > 0)
        taken.push_back(Layer_Alloc());
    taken.push_back(Layer_Alloc());
    int32_t second = LayerPools_FreeCount(0) + 1;
    EXPECT_GE(first, 32);
    EXPECT_EQ(second, 2 * first);
    // the most recently released record is taken first, with fresh values
    CLayer* last = taken.back();
    // Both fields are changed before the release, so values left over from this use would show
    // when the record is taken again.
    last->depth = 7;
    last->id = 9;
    for (CLayer* l : taken)
        Layer_Free(l);
    CLayer* fresh = Layer_Alloc();
    EXPECT_EQ(fresh, last);
    EXPECT_EQ(fresh->id, -1);
    EXPECT_EQ(fresh->depth, 0);
    Layer_Free(fresh);
}

TEST(LayerPools, FreshElementsCarryTheirDefaults)
{
    CLayerSpriteElement* s = Layer_AllocSpriteElement();
    EXPECT_EQ(s->kind, LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(s->id, -1);
    EXPECT_EQ(s->blend, 0xFFFFFFFFu);
    EXPECT_EQ(s->imageSpeed, 1);
    CLayerTilemapElement* t = Layer_AllocTilemapElement();
    EXPECT_EQ(t->mask, 0x7FFFFFFFu);
    EXPECT_EQ(t->tileset, -1);
    CLayer* l = Layer_Alloc();
    EXPECT_TRUE(l->visible);
    EXPECT_EQ(l->beginScript, -1);
    Layer_ReleaseSpriteElement(s);
    Layer_ReleaseTilemapElement(t);
    Layer_Free(l);
}

TEST(LayerIds, ARunTimeLayerIdLiesAboveEveryPackageId)
{
    Layer_NotePackageId(5000);
    // A lower id noted later must not bring the highest one down again.
    Layer_NotePackageId(12);
    int32_t a = Layer_NewLayerId();
    int32_t b = Layer_NewLayerId();
    EXPECT_GT(a, 5000);
    EXPECT_EQ(b, a + 1);
    int32_t e = Layer_NewElementId();
    EXPECT_EQ(Layer_NewElementId(), e + 1);
}

class RoomLayers : public ::testing::Test {
protected:
    // Id and depth are set before the layer is added, because the room files it under its id and
    // sorts it in by its depth.
    CLayer* AddLayer(int32_t id, int32_t depth, const char* name)
    {
        CLayer* l = Layer_Alloc();
        l->id = id;
        l->depth = depth;
        l->name = name;
        Room_AddLayer(&room, l);
        return l;
    }
    CRoom room;
};

TEST_F(RoomLayers, LookupsByIdNameAndElement)
{
    CLayer* a = AddLayer(1, 10, "Background");
    // A layer without a name, so the name search has to cope with null names as well.
    CLayer* b = AddLayer(2, 0, nullptr);
    CLayerSpriteElement* s = Layer_AllocSpriteElement();
    s->name = "Tree";
    Layer_AddElement(&room, b, s, true);
    EXPECT_TRUE(s->bound);
    EXPECT_EQ(Room_GetLayer(&room, 1), a);
    EXPECT_EQ(Room_GetLayer(nullptr, 1), nullptr);
    EXPECT_EQ(Room_FindLayerByName(&room, "bACKGROUND"), a);
    EXPECT_EQ(Room_FindLayerByName(&room, nullptr), nullptr);
    CLayer* where = nullptr;
    EXPECT_EQ(Layer_FindElement(&room, s->id, &where), s);
    EXPECT_EQ(where, b);
    EXPECT_EQ(Layer_FindElement(&room, s->id, nullptr), s);
    EXPECT_EQ(Layer_FindElementByName(b, "tree"), s);
    // This lookup stays within the layer it is given, unlike Layer_FindElement, which searches the
    // room.
    EXPECT_EQ(Layer_FindElementById(a, s->id), nullptr);
    Layer_DestroyElement(&room, s->id);
    EXPECT_EQ(Layer_FindElement(&room, s->id, nullptr), nullptr);
    EXPECT_EQ(b->elements.count, 0);
}

TEST_F(RoomLayers, SortedInsertionPutsANewLayerAfterItsEquals)
{
    AddLayer(1, 10, nullptr);
    AddLayer(2, 0, nullptr);
    AddLayer(3, 10, nullptr);
    AddLayer(4, -5, nullptr);
    AddLayer(5, 100, nullptr);
    std::vector<int32_t> ids;
    for (CLayer* l = room.layers.first; l != nullptr; l = l->next)
        ids.push_back(l->id);
    // In depths this reads -5, 0, 10, 10, 100; layer 3 was added after layer 1 and so follows it
    // at 10.
    EXPECT_EQ(ids, (std::vector<int32_t>{4, 2, 1, 3, 5}));
    EXPECT_EQ(room.layers.count, 5);
    Room_ClearLayers(&room);
    EXPECT_EQ(room.layers.count, 0);
    EXPECT_EQ(room.layerMap.Count(), 0);
    EXPECT_EQ(Room_GetLayer(&room, 3), nullptr);
}

TEST_F(RoomLayers, SpliceMovesEveryElementAndEmptiesTheOther)
{
    CLayer* a = AddLayer(1, 0, nullptr);
    CLayer* b = AddLayer(2, 0, nullptr);
    CLayerSpriteElement* s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = Layer_AllocSpriteElement();
        // One element goes on a and two on b, so the splice joins two lists that both hold
        // something.
        Layer_AddElement(&room, i == 0 ? a : b, s[i], false);
    }
    Layer_SpliceElements(a, b);
    EXPECT_EQ(a->elements.count, 3);
    EXPECT_EQ(b->elements.count, 0);
    EXPECT_EQ(b->elements.first, nullptr);
    EXPECT_EQ(a->elements.last, s[2]);
    // The joint between the two old lists must be linked backwards too.
    EXPECT_EQ(s[1]->prev, s[0]);
}

TEST_F(RoomLayers, FreeingPackageCellsLeavesThePackage)
{
    std::vector<uint32_t> package = {0, 1, 2, 3, 4, 5, 6, 7};
    Package_SetRange(reinterpret_cast<const uint8_t*>(package.data()), package.size() * 4);
    CLayer* l = AddLayer(1, 0, nullptr);
    CLayerTilemapElement* t = Layer_AllocTilemapElement();
    t->width = 2;
    t->height = 2;
    // The cells start inside the registered range: a map of 2 by 2 covers words 2 to 5 of the
    // vector.
    t->cells = package.data() + 2;
    Layer_AddElement(&room, l, t, true);
    // The pointer was not allocated by itself, so releasing it as heap memory would corrupt the
    // heap; the range is what marks it as the package's.
    Layer_FreeElement(&room, l, t);
    EXPECT_EQ(package, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The range is dropped before the vector goes, so it does not keep naming freed memory.
    Package_SetRange(nullptr, 0);
}

}  // namespace
