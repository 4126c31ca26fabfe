// Instances on layers across the room's own operations: creation places
// them, removal of marked instances and clearing the room take them off
// first, and a draw event that moves instances between layers while the
// layers are being walked neither skips nor revisits what it should not.
#include <gtest/gtest.h>

#include <vector>

#include "world/draw/room_draw.h"
#include "world/layers/layer.h"
#include "world/layers/layer_draw.h"
#include "world/layers/layer_hooks.h"
#include "world/layers/layer_order.h"
#include "world/layers/room_layers.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/world_test_support.h"

namespace {

class LayerInstances : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Layers_SetOn(true);
        Layers_InstallHooks();
        object = MakeObject(0);
        Run_SetCurrentRoom(&room, 0);
    }
    void TearDown() override
    {
        Run_SetCurrentRoom(nullptr, -1);
        room.Clear();
        Layers_SetOn(false);
        WorldTest::TearDown();
    }
    CInstance* Create(float depth)
    {
        CInstance* i = Room_CreateInstance(&room, 0, 0, 0);
        i->SetDepth(depth);
        return i;
    }
    CObject* object = nullptr;
    CRoom room;
};

TEST_F(LayerInstances, RemovedAndClearedInstancesLeaveTheirLayersFirst)
{
    CInstance* a = Create(10);
    CInstance* b = Create(20);
    CInstance* c = Create(20);
    ASSERT_TRUE(a->onLayer);
    EXPECT_EQ(room.layers.count, 2);
    int32_t aLayer = a->layerId;
    a->markedForDestruction = true;
    Room_RemoveMarkedInstances(&room);
    EXPECT_EQ(Room_GetLayer(&room, aLayer), nullptr);  // its managed layer went with it
    EXPECT_EQ(room.layers.count, 1);
    EXPECT_EQ(Room_GetLayer(&room, b->layerId)->elements.count, 2);
    (void)c;
    room.Clear();
    EXPECT_EQ(room.layers.count, 0);
    EXPECT_EQ(room.elementMap.Count(), 0);
}

TEST_F(LayerInstances, TheLayerVariableHidesManagedLayersAndPlacesOnlyOnExistingOnes)
{
    CInstance* a = Create(4);
    int32_t managed = a->layerId;
    EXPECT_EQ(a->GetLayer(), -1);
    CLayer* named = Room_CreateLayer(&room, 50);
    a->SetLayer(named->id);
    EXPECT_EQ(a->GetLayer(), named->id);
    EXPECT_EQ(Room_GetLayer(&room, managed), nullptr);  // its emptied managed layer went
    a->SetLayer(999999);
    EXPECT_FALSE(a->onLayer);
    EXPECT_EQ(a->layerId, 999999);
    EXPECT_EQ(a->GetLayer(), -1);
    EXPECT_EQ(named->elements.count, 0);
}

TEST_F(LayerInstances, AnInstanceDeletedOutsideTheRoomsRemovalLeavesItsLayer)
{
    // e.g. the temporary instance a room creation code runs with, moved onto a layer
    CLayer* named = Room_CreateLayer(&room, 0);
    auto* temporary = new CInstance(0, 0, 0, -1, false);
    temporary->SetLayer(named->id);
    ASSERT_EQ(named->elements.count, 1);
    delete temporary;
    EXPECT_EQ(named->elements.count, 0);
    EXPECT_EQ(room.elementMap.Count(), 0);
}

TEST_F(LayerInstances, ADrawEventMovingInstancesKeepsTheWalkSound)
{
    AddHandler(object, EVENT_DRAW, DRAW_NORMAL);
    CInstance* deep = Create(30);
    CInstance* a = Create(10);
    CInstance* b = Create(10);
    std::vector<CInstance*> order;
    worldtest::HandlerBody() = [&](CInstance* self, CInstance*) {
        order.push_back(self);
        if (self == deep) {
            b->SetDepth(-5);    // b leaves the layer about to be walked for a new one
            deep->SetDepth(10); // deep's lone layer moves to the depth of a's
        }
    };
    Room_DrawLayers(&room, ViewRect{0, 0, 640, 480});
    // deep, then a; b's element was released before its turn; deep's moved
    // element is not visited twice; the new layer of b was not in the walk
    EXPECT_EQ(order, (std::vector<CInstance*>{deep, a}));
    order.clear();
    worldtest::HandlerBody() = [&](CInstance* self, CInstance*) { order.push_back(self); };
    Room_RunDrawEvent(ViewRect{0, 0, 640, 480}, EVENT_DRAW, DRAW_NORMAL);
    EXPECT_EQ(order, (std::vector<CInstance*>{a, deep, b}));
}

TEST_F(LayerInstances, ADrawEventChangingItsOwnLayerSkipsWhatLeftAndWhatIsNew)
{
    AddHandler(object, EVENT_DRAW, DRAW_NORMAL);
    CInstance* a = Create(10);
    CInstance* b = Create(10);
    CInstance* c = Create(10);
    CInstance* d = nullptr;
    std::vector<CInstance*> order;
    worldtest::HandlerBody() = [&](CInstance* self, CInstance*) {
        order.push_back(self);
        if (self == a) {
            b->SetDepth(-5);  // b's element leaves the layer being walked
            d = Create(10);   // d's element joins it after the walk began
        }
    };
    Room_DrawLayers(&room, ViewRect{0, 0, 640, 480});
    EXPECT_EQ(order, (std::vector<CInstance*>{a, c}));
    order.clear();
    worldtest::HandlerBody() = [&](CInstance* self, CInstance*) { order.push_back(self); };
    Room_DrawLayers(&room, ViewRect{0, 0, 640, 480});
    EXPECT_EQ(order, (std::vector<CInstance*>{a, c, d, b}));
}

}  // namespace
