// Layer order and instances on layers, as a table: each case acts on a room
// of instances a..d and compares the room's layer list, written as
// "depth(m for managed)[instances]" from first to last.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/layers/layer.h"
#include "world/layers/layer_order.h"
#include "world/layers/room_layers.h"

namespace {

// Runs depth placements, depth changes, moves and removals on a real room and compares the
// resulting layer list as one string. Each OrderCase pairs an action with the expected text; the
// parameterized test builds a new OrderRoom, runs the action, renders the list with Layout and
// also checks that the list is sorted. The layer switch must be on and the instances registered
// before an action runs. Layer ids are left out of the text because they are handed out at run
// time, so a separate test compares them with one another.
struct OrderRoom {
    CRoom room;
    CInstance* inst[4];

    OrderRoom()
    {
        // The switch is not part of the room and outlives this object, so the destructor has to
        // turn it off again.
        Layers_SetOn(true);
        for (int i = 0; i < 4; ++i) {
            inst[i] = new CInstance(0, 0, 900001 + i, -1, false);
            InstanceMap_Add(inst[i]);
        }
    }
    ~OrderRoom()
    {
        // Layers are cleared while the instances named by their elements still exist; deleting the
        // instances first would leave those elements with dangling pointers.
        Room_ClearLayers(&room);
        for (CInstance* i : inst) {
            // Taken out of the map before the delete, so the map does not hold a freed instance.
            InstanceMap_DeleteInstance(i);
            delete i;
        }
        Layers_SetOn(false);
    }
    // Takes 'a' to 'd' only: 'c' - 'a' is 2, the third instance, and another letter would index
    // outside the array.
    CInstance* I(char name) { return inst[name - 'a']; }
    void Place(char name, float depth)
    {
        // The depth is written first because an instance that names no layer gets its managed
        // layer from it.
        I(name)->depth = depth;
        Layer_AddInstance(&room, I(name));
    }
    void Depth(char name, float depth)
    {
        I(name)->depth = depth;
        Layer_UpdateInstanceDepth(&room, I(name));
    }
    std::string Layout()
    {
        std::string s;
        for (CLayer* l = room.layers.first; l != nullptr; l = l->next) {
            // Layers are separated by one space and a room without layers gives the empty string,
            // which one case expects.
            if (!s.empty())
                s += ' ';
            s += std::to_string(l->depth) + (l->managed ? "m" : "") + "[";
            // The kind is tested before the cast, so elements of other kinds are passed over and
            // do not show in the text.
            for (CLayerElement* e = l->elements.first; e != nullptr; e = e->next)
                if (e->kind == LAYER_ELEMENT_INSTANCE)
                    for (int i = 0; i < 4; ++i)
                        if (static_cast<CLayerInstanceElement*>(e)->instance == inst[i])
                            s += static_cast<char>('a' + i);
            s += "]";
        }
        return s;
    }
};

struct OrderCase {
    const char* name;
    std::function<void(OrderRoom&)> act;
    const char* layout;
};

class LayerOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LayerOrder, GivesTheLayerList)
{
    OrderRoom r;
    GetParam().act(r);
    EXPECT_EQ(r.Layout(), GetParam().layout);
    EXPECT_TRUE(Room_LayersSorted(&r.room));
}

const OrderCase kCases[] = {
    {"depths_truncate_toward_zero",
     [](OrderRoom& r) {
         // 10.2 and 10.9 both become 10 and share a layer, while -0.5 becomes 0; rounding down
         // would have given -1.
         r.Place('a', 10.2f);
         r.Place('b', 10.9f);
         r.Place('c', -0.5f);
     },
     "0m[c] 10m[ab]"},
    // past the integer range a depth keeps its side: the deepest instance
    // stays behind the others instead of wrapping to the front
    {"depths_past_the_integer_range_keep_their_side",
     [](OrderRoom& r) {
         r.Place('a', 3e9f);
         r.Place('b', -3e9f);
         r.Place('c', 0);
     },
     "-2147483648m[b] 0m[c] 2147483647m[a]"},
    {"a_package_layer_never_takes_instances_by_depth",
     [](OrderRoom& r) {
         Room_CreateLayer(&r.room, 10);
         r.Place('a', 10);
     },
     "10[] 10m[a]"},
    {"a_lone_instance_moving_deeper_merges_its_managed_layer",
     [](OrderRoom& r) {
         r.Place('a', 5);
         r.Place('b', 20);
         // Instance a joins the managed layer already at 20, behind b, and its own emptied layer
         // at 5 goes away.
         r.Depth('a', 20);
     },
     "20m[ba]"},
    {"a_lone_instance_moving_nearer_keeps_two_equal_managed_layers",
     [](OrderRoom& r) {
         r.Place('a', 20);
         r.Place('b', 5);
         // Here the layer itself travels from 20 to 5 with a on it and stops in front of the equal
         // layer of b, so nothing is merged.
         r.Depth('a', 5);
     },
     "5m[a] 5m[b]"},
    {"one_of_two_instances_moves_to_another_managed_layer",
     [](OrderRoom& r) {
         r.Place('a', 5);
         r.Place('b', 5);
         // Instance a still needs the layer at 5, so b gets a new managed one at 30.
         r.Depth('b', 30);
     },
     "5m[a] 30m[b]"},
    {"a_lone_instance_carries_an_unmanaged_layer_with_it",
     [](OrderRoom& r) {
         CLayer* l = Room_CreateLayer(&r.room, 0);
         Layer_AddInstanceElement(&r.room, l, r.I('a'));
         r.Place('b', 10);
         r.Depth('a', 50);
     },
     "10m[b] 50[a]"},
    {"removing_the_last_instance_destroys_only_a_managed_layer",
     [](OrderRoom& r) {
         CLayer* l = Room_CreateLayer(&r.room, 3);
         Layer_AddInstanceElement(&r.room, l, r.I('a'));
         r.Place('b', 7);
         Layer_RemoveInstance(&r.room, r.I('a'));
         Layer_RemoveInstance(&r.room, r.I('b'));
     },
     "3[]"},
    {"an_instance_naming_a_missing_layer_stays_off_every_layer",
     [](OrderRoom& r) {
         // No layer has this id, and the instance is not given a managed layer by depth instead.
         r.I('a')->layerId = 424242;
         r.Place('a', 0);
     },
     ""},
    {"a_layer_moved_nearer_goes_before_its_equals",
     [](OrderRoom& r) {
         Room_CreateLayer(&r.room, 10);
         CLayer* l = Room_CreateLayer(&r.room, 40);
         Layer_AddInstanceElement(&r.room, l, r.I('a'));
         Room_MoveLayer(&r.room, l, 10, true);
     },
     "10[a] 10[]"},
    {"a_layer_moved_deeper_goes_after_its_equals",
     [](OrderRoom& r) {
         CLayer* l = Room_CreateLayer(&r.room, -5);
         Layer_AddInstanceElement(&r.room, l, r.I('a'));
         Room_CreateLayer(&r.room, 10);
         Room_CreateLayer(&r.room, 20);
         Room_MoveLayer(&r.room, l, 10, true);
     },
     "10[] 10[a] 20[]"},
    {"moving_onto_its_own_lone_managed_layer_keeps_the_layer",
     [](OrderRoom& r) {
         r.Place('a', 5);
         int32_t id = r.I('a')->layerId;
         // The target is the very layer that the move empties, so destroying it before the
         // instance is back on it would lose the target.
         EXPECT_EQ(Layer_MoveInstanceToLayer(&r.room, id, r.I('a')), id);
         EXPECT_EQ(Room_GetLayer(&r.room, id)->elements.count, 1);
     },
     "5m[a]"},
    {"moving_to_another_layer_destroys_the_emptied_managed_one",
     [](OrderRoom& r) {
         r.Place('a', 5);
         r.Place('b', 5);
         CLayer* l = Room_CreateLayer(&r.room, 9);
         // The first move leaves b on the managed layer; the second empties that layer and so
         // destroys it.
         Layer_MoveInstanceToLayer(&r.room, l->id, r.I('a'));
         Layer_MoveInstanceToLayer(&r.room, l->id, r.I('b'));
         EXPECT_EQ(Layer_MoveInstanceToLayer(&r.room, l->id, r.I('a')), l->id);  // to the end of its own layer
     },
     "9[ba]"},
};

// The case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, LayerOrder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayerOrderIds, ManagedLayersGetNewIdsAndTheLayerVariableHidesThem)
{
    OrderRoom r;
    r.Place('a', 1);
    CLayer* l = Room_GetLayer(&r.room, r.I('a')->layerId);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->managed);
    EXPECT_GT(l->id, Layer_HighestPackageId());
    EXPECT_TRUE(r.I('a')->onLayer);
    // leaving keeps the id; placing again returns to that layer when it exists
    CLayer* keep = Room_CreateLayer(&r.room, 2);
    Layer_MoveInstanceToLayer(&r.room, keep->id, r.I('a'));
    Layer_RemoveInstance(&r.room, r.I('a'));
    EXPECT_FALSE(r.I('a')->onLayer);
    EXPECT_EQ(r.I('a')->layerId, keep->id);
    // The instance still has depth 1 while this layer lies at 2, so the return goes by the kept id
    // and not by depth.
    Layer_AddInstance(&r.room, r.I('a'));
    EXPECT_EQ(keep->elements.count, 1);
}

}  // namespace
