// Layer built-ins in a current room: lookup by id and by name, creation and
// destruction, offsets, scripts and shaders, instances on layers, and the
// messages of missing layers and instances.
#include "layer_builtin_fixture.h"

#include "world/layers/layer_order.h"
#include "world/room.h"

namespace {

using layertest::CallCase;

// Adds nothing to LayerWorld beyond a suite name for these tests. The room they work on, and the
// helpers Call, RunTable, Spawn and TakeError, come from that base.
class LayerBuiltins : public layertest::LayerWorld {};

// One layer goes through its whole life in a single table, from creation to destruction. Later
// rows read what earlier rows wrote, so the order of the rows is part of the test.
TEST_F(LayerBuiltins, LayersByIdAndByName)
{
    // The fraction is deliberate: the depth row expects 100, so the depth is cut to an integer and
    // not rounded to 101.
    double id = Call(F_LayerCreate, {R(100.7)});
    ASSERT_GE(id, 0);
    CLayer* layer = Room_GetLayer(room, static_cast<int32_t>(id));
    ASSERT_NE(layer, nullptr);
    // layer_create takes just a depth, so the name is written straight into the record. The mixed
    // case lets the lookups by "backdrop_far" and "BACKDROP_FAR" show that case is ignored.
    layer->name = "Backdrop_Far";
    // Ids grow with each creation, so one this far above the newest belongs to no layer.
    double missing = id + 1000;
    // Messages for wrong types and counts stand in the fifth field. Messages for a missing layer
    // end in a newline and stand in the sixth, after an empty fifth. A missing layer also answers
    // differently by getter: -1 for the depth, but 0 for x and for visible, the same as a real
    // layer at 0 or a hidden one.
    RunTable({
        {"depth is the integer depth", F_LayerGetDepth, {R(id)}, 100},
        {"depth by name ignores case", F_LayerGetDepth, {S("backdrop_far")}, 100},
        {"id by name", F_LayerGetId, {S("BACKDROP_FAR")}, id},
        {"no such name", F_LayerGetId, {S("nothing")}, -1},
        {"id needs a string", F_LayerGetId, {R(id)}, -1, "layer_get_id() - parameter wrong type"},
        {"create needs a real", F_LayerCreate, {S("5")}, -1, "layer_create() - parameter wrong type"},
        {"create counts", F_LayerCreate, {}, -1, "layer_create() - wrong number of arguments"},
        {"exists", F_LayerExists, {R(id)}, 1},
        {"missing does not exist", F_LayerExists, {R(missing)}, 0},
        {"missing depth", F_LayerGetDepth, {R(missing)}, -1, "",
         "layer_get_depth() - layer not found in current room\n"},
        {"set x", F_LayerX, {R(id), R(12.5)}, -1},
        {"set y by name", F_LayerY, {S("Backdrop_Far"), R(-3)}, -1},
        {"get x", F_LayerGetX, {R(id)}, 12.5},
        {"get y", F_LayerGetY, {R(id)}, -3},
        {"missing x is 0", F_LayerGetX, {R(missing)}, 0},
        {"visible at first", F_LayerGetVisible, {R(id)}, 1},
        {"hide", F_LayerSetVisible, {R(id), R(0)}, -1},
        {"hidden", F_LayerGetVisible, {R(id)}, 0},
        {"missing visible is 0", F_LayerGetVisible, {R(missing)}, 0, "",
         "layer_get_visible() - could not find specified layer in current room\n"},
        {"set visible of missing", F_LayerSetVisible, {R(missing), R(1)}, -1, "",
         "layer_set_visible() - could not find specified layer in current room\n"},
        {"no begin script", F_LayerGetScriptBegin, {R(id)}, -1},
        {"begin script", F_LayerScriptBegin, {R(id), R(4)}, -1},
        {"end script", F_LayerScriptEnd, {R(id), R(5)}, -1},
        {"shader", F_LayerShader, {R(id), R(6)}, -1},
        {"begin read back", F_LayerGetScriptBegin, {R(id)}, 4},
        {"end read back", F_LayerGetScriptEnd, {R(id)}, 5},
        {"shader read back", F_LayerGetShader, {R(id)}, 6},
        {"destroy of missing", F_LayerDestroy, {R(missing)}, -1, "",
         "layer_destroy() - layer not found in current room\n"},
        {"destroy by name", F_LayerDestroy, {S("backdrop_far")}, -1},
        {"gone", F_LayerExists, {R(id)}, 0},
    });
}

// Ids follow the order of creation while the list follows depth, so the two orders must differ
// here. With depths 10, -5 and 10 the ids rise as a, b, c, but the list reads b, a, c.
TEST_F(LayerBuiltins, NewLayersGetIncreasingIdsAndKeepDepthOrder)
{
    double a = Call(F_LayerCreate, {R(10)});
    double b = Call(F_LayerCreate, {R(-5)});
    // Repeats the depth of a to create a tie, which has to put c behind a and not before it.
    double c = Call(F_LayerCreate, {R(10)});
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // Checks the room's own idea of sorted order; the three checks after it pin the exact places,
    // including the tie.
    EXPECT_TRUE(Room_LayersSorted(room));
    // equal depths keep the order they were made in
    EXPECT_EQ(room->layers.first->id, b);
    EXPECT_EQ(room->layers.first->next->id, a);
    EXPECT_EQ(room->layers.last->id, c);
}

// Covers the state in which no room is current. Lookups and creation must answer their usual
// failure values instead of reaching through a null room, and in this table the depth row alone
// expects a message.
TEST_F(LayerBuiltins, WithoutARoomNothingIsFound)
{
    // A null room goes together with index -1; the fixture still holds its own room in the room
    // member.
    Run_SetCurrentRoom(nullptr, -1);
    RunTable({
        {"create", F_LayerCreate, {R(0)}, -1},
        {"id", F_LayerGetId, {S("a")}, -1},
        {"exists", F_LayerExists, {R(0)}, 0},
        {"depth", F_LayerGetDepth, {R(0)}, -1, "", "layer_get_depth() - layer not found in current room\n"},
    });
    // Makes the fixture's room current again, undoing the null set above before the base teardown
    // runs.
    Run_SetCurrentRoom(room, 0);
}

// Follows instance a from no layer to the first layer, on to the second, and off again, with
// refused calls in between. Those refusals must not change where a is, since the later rows depend
// on it.
TEST_F(LayerBuiltins, InstancesOnLayers)
{
    CInstance* a = Spawn(0, 0, 0);
    // This one is never put on a layer, which gives the rows for "has not" and "not on any layer"
    // their subject.
    CInstance* b = Spawn(0, 0, 0);
    double layer = Call(F_LayerCreate, {R(0)});
    double other = Call(F_LayerCreate, {R(5)});
    double missing = other + 1000;
    // Adding reports a missing layer or instance in the fifth field, while asking and removing
    // report it in the sixth. Id 999 relies on no spawned instance having that id. The move row
    // adds a to the second layer without removing it first, and the next row checks that it has
    // left the first.
    RunTable({
        {"add", F_LayerAddInstance, {R(layer), R(a->id)}, -1},
        {"has", F_LayerHasInstance, {R(layer), R(a->id)}, 1},
        {"has not: never 0", F_LayerHasInstance, {R(layer), R(b->id)}, -1},
        {"other layer has not", F_LayerHasInstance, {R(other), R(a->id)}, -1},
        {"add to missing layer", F_LayerAddInstance, {R(missing), R(a->id)}, -1,
         "layer_add_instance() - could not find specified layer in current room"},
        {"add missing instance", F_LayerAddInstance, {R(layer), R(999)}, -1,
         "layer_add_instance() - could not find specified instance"},
        {"self is not resolved", F_LayerAddInstance, {R(layer), R(-1)}, -1,
         "layer_add_instance() - could not find specified instance"},
        {"has of missing layer", F_LayerHasInstance, {R(missing), R(a->id)}, -1, "",
         "layer_has_instance() - could not find specified layer in current room\n"},
        {"has of missing instance", F_LayerHasInstance, {R(layer), R(999)}, -1, "",
         "layer_has_instance() - could not find specified instance\n"},
        {"remove from another layer", F_LayerRemoveInstance, {R(other), R(a->id)}, -1, "",
         "layer_remove_instance() - instance not on specified layer\n"},
        {"remove one on no layer", F_LayerRemoveInstance, {R(layer), R(b->id)}, -1, "",
         "layer_remove_instance() - instance not on any layer\n"},
        {"move to the other layer", F_LayerAddInstance, {R(other), R(a->id)}, -1},
        {"left the first", F_LayerHasInstance, {R(layer), R(a->id)}, -1},
        {"on the second", F_LayerHasInstance, {R(other), R(a->id)}, 1},
        {"remove", F_LayerRemoveInstance, {R(other), R(a->id)}, -1},
        {"removed", F_LayerHasInstance, {R(other), R(a->id)}, -1},
        {"remove with the wrong count", F_LayerRemoveInstance, {R(other)}, -1,
         "layer_remove_instance() - wrong number of arguments"},
    });
    // a layer made by a script stays when its last instance leaves
    EXPECT_EQ(Call(F_LayerExists, {R(other)}), 1);
}

// Adding an instance again must neither duplicate it nor be ignored: it is taken off and put at
// the end, so a, b becomes b, a.
TEST_F(LayerBuiltins, AddingToItsOwnLayerMovesTheInstanceLast)
{
    CInstance* a = Spawn(0, 0, 0);
    CInstance* b = Spawn(0, 0, 0);
    double layer = Call(F_LayerCreate, {R(0)});
    Call(F_LayerAddInstance, {R(layer), R(a->id)});
    Call(F_LayerAddInstance, {R(layer), R(b->id)});
    // The repeated add under test; without it the list would stay a, b.
    Call(F_LayerAddInstance, {R(layer), R(a->id)});
    CLayer* l = Room_GetLayer(room, static_cast<int32_t>(layer));
    // A count of 3 would mean that a is listed twice. The assertion also stops the test before
    // first and last are read from a list of the wrong size.
    ASSERT_EQ(l->elements.count, 2);
    // The cast holds because instances are all that was put on this layer.
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(l->elements.first)->instance, b);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(l->elements.last)->instance, a);
}

// The only instance of a managed layer added to that same layer: taking it
// off releases the layer, and the instance must end on a live layer of the
// room rather than on the released record.
TEST_F(LayerBuiltins, AddingTheOnlyInstanceToItsManagedLayerKeepsItOnALiveLayer)
{
    // The last argument is a depth of 7.5, which ends up on a layer of depth 7, as checked below.
    CInstance* a = Spawn(0, 0, 0, -1, 7.5f);
    // Goes past the built-in and names no layer, so the instance is placed by its depth on a
    // managed layer.
    ASSERT_NE(Layer_AddInstance(room, a), nullptr);
    // Kept in a local because a->layerId may change once the instance is added again.
    int32_t managed = a->layerId;
    ASSERT_NE(Room_GetLayer(room, managed), nullptr);
    // The test depends on this: a layer created by a script stays when it empties, so the release
    // would not take place.
    ASSERT_TRUE(Room_GetLayer(room, managed)->managed);
    Call(F_LayerAddInstance, {R(managed), R(a->id)});
    EXPECT_EQ(TakeError(), "");
    ASSERT_TRUE(a->onLayer);
    // Looked up through the instance's present id and not through the saved one, since the layer
    // with the saved id may be gone.
    CLayer* now = Room_GetLayer(room, a->layerId);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->depth, 7);
    // Exactly one element means the instance was neither lost nor entered twice on the way.
    EXPECT_EQ(now->elements.count, 1);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(now->elements.first)->instance, a);
    // every layer of the room is reachable from its list and map alike
    int32_t listed = 0;
    // A released record still linked in the list would show here, because the lookup by its id
    // would give null or another layer.
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next) {
        EXPECT_EQ(Room_GetLayer(room, l->id), l);
        ++listed;
    }
    // The stored count has to follow both the release and any new layer; a missed update on either
    // side makes it differ from the walk.
    EXPECT_EQ(listed, room->layers.count);
    EXPECT_EQ(Call(F_LayerHasInstance, {R(a->layerId), R(a->id)}), 1);
}

}  // namespace
